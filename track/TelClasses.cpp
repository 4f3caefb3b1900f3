#include "track/TelClasses.h"

// Every class passes the row's values to its base. All classes but the loops, half and quarter
// loops, screws, spirals, vertical pieces, heartline pieces and the reverser have one support
// point, halfway along the piece.
#define QV_TEL_DEFINE(name, base, body)                                                       \
  name::name(std::uint8_t type, std::int8_t forward, std::int8_t lateral,                     \
             std::int8_t heightChange, std::int8_t startPitch, std::int8_t endPitch,          \
             std::uint8_t segmentCount, std::uint32_t flags, std::uint8_t sequence)           \
      : base(type, forward, lateral, heightChange, startPitch, endPitch, segmentCount, flags, \
             sequence) {                                                                      \
    body                                                                                      \
  }

QV_TEL_DEFINE(CTelFlat, CTel, SetFractions({0.5f});)
QV_TEL_DEFINE(CTelStation, CTelFlat, SetFractions({0.5f});)
QV_TEL_DEFINE(CTelPhoto, CTelFlat, SetFractions({0.5f});)
QV_TEL_DEFINE(CTelBrake, CTelFlat, SetFractions({0.5f});)
QV_TEL_DEFINE(CTelSplash, CTelFlat, SetFractions({0.5f});)
QV_TEL_DEFINE(CTelWaterFall, CTelFlat, SetFractions({0.5f});)
QV_TEL_DEFINE(CTelRapids, CTelFlat, SetFractions({0.5f});)
QV_TEL_DEFINE(CTelWhirlPool, CTelFlat, SetFractions({0.5f});)
QV_TEL_DEFINE(CTelSlope, CTel, SetFractions({0.5f});)
QV_TEL_DEFINE(CTelBoost, CTelSlope, SetFractions({0.5f});)
QV_TEL_DEFINE(CTelFToS, CTel, SetFractions({0.5f});)
QV_TEL_DEFINE(CTelDropBrake, CTelFToS, SetFractions({0.5f});)
QV_TEL_DEFINE(CTelFToSLong, CTel, SetFractions({0.5f});)
QV_TEL_DEFINE(CTelCableLift, CTel, SetFractions({0.5f});)
QV_TEL_DEFINE(CTelSToS, CTel, SetFractions({0.5f});)
QV_TEL_DEFINE(CTelCurve, CTel, SetFractions({0.5f});)
QV_TEL_DEFINE(CTelCurveS, CTelCurve, SetFractions({0.5f});)
QV_TEL_DEFINE(CTelSBend, CTel, SetFractions({0.5f});)
QV_TEL_DEFINE(CTelLoop, CTel, )
QV_TEL_DEFINE(CTelHalfLoop, CTelLoop, )
QV_TEL_DEFINE(CTelLHalfLoop, CTelHalfLoop, )
QV_TEL_DEFINE(CTelQuarterLoop, CTel, )
QV_TEL_DEFINE(CTelScrew, CTel, )
QV_TEL_DEFINE(CTelTwist, CTel, SetFractions({0.5f});)
QV_TEL_DEFINE(CTelBarrel, CTelTwist, SetFractions({0.5f});)
QV_TEL_DEFINE(CTelSpiral, CTel, )
QV_TEL_DEFINE(CTelSpiral90, CTel, )
QV_TEL_DEFINE(CTelWhoaS, CTel, )
QV_TEL_DEFINE(CTelWhoaV, CTel, )
QV_TEL_DEFINE(CTelDiag, CTel, SetFractions({0.5f});)
QV_TEL_DEFINE(CTelFToSCurve, CTel, SetFractions({0.5f});)
QV_TEL_DEFINE(CTelHTransfer, CTel, )
QV_TEL_DEFINE(CTelHRoll, CTel, )
QV_TEL_DEFINE(CTelReverser, CTel, )

#undef QV_TEL_DEFINE

// Unbanked straights and slopes are one segment whatever their stored count; banked ones use it.
static int BankedSegmentCount(const CTel& tel) {
  return (tel.m_flags & TF_ROLL_MASK) ? tel.m_segmentCount : 1;
}

int CTelFlat::SegmentCount() const { return BankedSegmentCount(*this); }
int CTelSlope::SegmentCount() const { return BankedSegmentCount(*this); }

// The water pieces keep their stored count although they are level and unbanked.
int CTelWaterFall::SegmentCount() const { return m_segmentCount; }
int CTelRapids::SegmentCount() const { return m_segmentCount; }
int CTelWhirlPool::SegmentCount() const { return m_segmentCount; }
