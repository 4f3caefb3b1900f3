// Where a piece's ends lie relative to its stored height, and which way it leaves.

#include "track/TelClasses.h"

int CTel::HeightOffset(const MapElement*, bool atEntry) const {
  const int dh = m_heightChange;
  if (m_flags & TF_DESCENDING_CURVE) {
    // A descending sloped curve stores its height between its two ends.
    if (dh >= -8) return dh / 2;
    return atEntry ? dh / 4 : 3 * dh / 4;
  }
  if (atEntry) return dh;
  return dh > 0 ? dh : 0;
}

int CTelFToSLong::HeightOffset(const MapElement*, bool atEntry) const {
  switch (m_type) {
    case 121: return atEntry ? -12 : -10;
    case 122: return atEntry ? -2 : -20;
    default: return 22;  // 118 and 119
  }
}

int CTelCableLift::HeightOffset(const MapElement*, bool atEntry) const {
  return atEntry ? 0 : -24;
}

int CTelTwist::HeightOffset(const MapElement*, bool atEntry) const {
  const int dh = m_heightChange;
  if (!atEntry) return dh;
  return dh > 0 ? 0 : -dh;
}

int CTelFToSCurve::HeightOffset(const MapElement*, bool atEntry) const {
  const int dh = m_heightChange;
  if (dh > 0) return dh;
  return atEntry ? -2 : -4;
}

static int ScrewHeightOffset(int dh, bool atEntry) {
  if (!atEntry) return dh;
  return dh >= 0 ? dh : 0;
}

int CTelScrew::HeightOffset(const MapElement*, bool atEntry) const {
  return ScrewHeightOffset(m_heightChange, atEntry);
}

int CTelHTransfer::HeightOffset(const MapElement*, bool atEntry) const {
  return ScrewHeightOffset(m_heightChange, atEntry);
}

int CTelHalfLoop::HeightOffset(const MapElement*, bool atEntry) const {
  const int dh = m_heightChange;
  if (!atEntry) return dh;
  return dh > 0 ? dh : 0;
}

int CTelQuarterLoop::HeightOffset(const MapElement*, bool atEntry) const {
  const int dh = m_heightChange;
  if (!atEntry) return dh;
  if (dh > 0) return dh;
  return m_type == 254 ? -8 : 0;
}

bool CTel::TurnDirection(std::uint8_t*) const { return false; }

// Quarter turns leave a quarter turn to the side of their lateral displacement, U-turns reverse.
static bool CurveTurn(const CTel& tel, std::uint8_t* direction) {
  int turn;
  if (tel.m_flags & TF_U_TURN)
    turn = 2;
  else
    turn = tel.m_lateral > 0 ? 3 : 1;
  *direction = static_cast<std::uint8_t>((*direction + turn) & 3);
  return true;
}

bool CTelCurve::TurnDirection(std::uint8_t* d) const { return CurveTurn(*this, d); }
bool CTelHalfLoop::TurnDirection(std::uint8_t* d) const { return CurveTurn(*this, d); }
bool CTelQuarterLoop::TurnDirection(std::uint8_t* d) const { return CurveTurn(*this, d); }
bool CTelScrew::TurnDirection(std::uint8_t* d) const { return CurveTurn(*this, d); }
bool CTelSpiral::TurnDirection(std::uint8_t* d) const { return CurveTurn(*this, d); }
bool CTelFToSCurve::TurnDirection(std::uint8_t* d) const { return CurveTurn(*this, d); }
bool CTelHTransfer::TurnDirection(std::uint8_t* d) const { return CurveTurn(*this, d); }

// A diagonal heading d lies between the orthogonal headings d and d + 1, so a turn onto the
// diagonal toward d + 1 keeps d and the others step by one.
bool CTelDiag::TurnDirection(std::uint8_t* direction) const {
  const bool endDiagonal = (m_flags & TF_END_DIAGONAL) != 0;
  const bool odd = (m_type & 1) != 0;
  int turn;
  if (endDiagonal && odd)
    turn = 3;
  else if (!endDiagonal && !odd)
    turn = 1;
  else
    return false;
  *direction = static_cast<std::uint8_t>((*direction + turn) & 3);
  return true;
}

bool CTelSpiral90::TurnDirection(std::uint8_t* direction) const {
  const int turn = (m_flags & TF_MIRROR) ? 1 : 3;
  *direction = static_cast<std::uint8_t>((*direction + turn) & 3);
  return true;
}
