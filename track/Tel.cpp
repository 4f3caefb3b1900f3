/*
 * Supplies what a track piece type does when its class overrides nothing: no path, no extra speed
 * and no supports of its own. The constructor stores the given values and converts the nominal
 * pitches to real angles. SetFractions then records where supports stand along the path and marks
 * them pending until a built path turns them into points.
 */
#include "track/Tel.h"

CTel::CTel(std::uint8_t type, std::int8_t forward, std::int8_t lateral, std::int8_t heightChange,
           std::int8_t startPitch, std::int8_t endPitch, std::uint8_t segmentCount,
           std::uint32_t flags, std::uint8_t sequence)
    : m_type(type),
      m_forward(forward),
      m_lateral(lateral),
      m_heightChange(heightChange),
      m_startPitch(startPitch),
      m_endPitch(endPitch),
      m_startAngle(PitchAngle(startPitch)),
      m_endAngle(PitchAngle(endPitch)),
      m_flags(flags),
      m_segmentCount(segmentCount),
      m_lastSequence(sequence) {}

CTel::~CTel() = default;

float CTel::PitchAngle(int nominalPitch) {
  // The shallow and steep gradients climb 1 in 2 and 2 in 1: atan(1/2) and atan(2) in degrees.
  switch (nominalPitch) {
    case -90: return -90.0f;
    case -60: return -63.4349f;
    case -25: return -26.5651f;
    case 25: return 26.5651f;
    case 60: return 63.4349f;
    case 90: return 90.0f;
    // Level pieces and any unlisted nominal value give 0 degrees.
    default: return 0.0f;
  }
}

double CTel::ExtraAcceleration(float&, float, float, int, float) const { return 0.0; }

PathNode* CTel::BuildAltPath(int*, float, bool, bool) { return nullptr; }

bool CTel::PlaceOwnSupports(CD3DView*, void*, TrackSegment*, CRide*) { return false; }

void CTel::AddSegmentExtras(CD3DView*, void*, TrackSegment*, CRide*) {}

PathNode* CTel::BuildPath(int* count, float, bool, bool) {
  if (count) *count = 0;
  return nullptr;
}

int CTel::SegmentCount() const { return m_segmentCount; }

void CTel::SetFractions(std::initializer_list<float> fractions) {
  // Grow the records when more fractions come than the list holds, so that no write runs past it.
  if (m_fractions.size() < fractions.size()) m_fractions.resize(fractions.size());
  // The count, not the size of the list, tells how many records are valid, because the list never
  // shrinks: setting two fractions and then one leaves two records but a count of 1.
  m_fractionCount = static_cast<std::uint32_t>(fractions.size());
  std::size_t i = 0;
  for (float f : fractions) m_fractions[i++].x = f;
  m_fractionsPending = true;
}
