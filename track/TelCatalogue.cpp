/*
 * Fills a table, indexed by type id, with one heap object per catalogue row. A build empties the
 * table, picks the row or its override, and lets MakeTel choose the class. The table owns its
 * objects, so pointers read from it go stale at the next build or Replace of that id.
 */
#include "track/TelCatalogue.h"

#include <memory>
#include <new>

#include "track/TelCatalogueRows.h"
#include "track/TelClasses.h"

TelCatalogue theTelCatalogue;

namespace {

// Creates the object of the row's class; null when it cannot be allocated.
CTel* MakeTel(const TelRow& r) {
// For example, QV_MAKE(Slope) becomes the case for TelKind::Slope and returns a new CTelSlope; the
// trailing 0 is the sequence argument.
#define QV_MAKE(kind)                                                                          \
  case TelKind::kind:                                                                          \
    return new (std::nothrow) CTel##kind(r.id, r.forward, r.lateral, r.heightChange,           \
                                         r.startPitch, r.endPitch, r.segmentCount, r.flags, 0);
  switch (r.kind) {
    QV_MAKE(Flat)
    QV_MAKE(Station)
    QV_MAKE(Slope)
    QV_MAKE(FToS)
    QV_MAKE(SToS)
    QV_MAKE(Curve)
    QV_MAKE(CurveS)
    QV_MAKE(SBend)
    QV_MAKE(Loop)
    QV_MAKE(Twist)
    QV_MAKE(HalfLoop)
    QV_MAKE(Screw)
    QV_MAKE(Spiral)
    QV_MAKE(Brake)
    QV_MAKE(Boost)
    QV_MAKE(WaterFall)
    QV_MAKE(Rapids)
    QV_MAKE(Photo)
    QV_MAKE(Splash)
    QV_MAKE(FToSLong)
    QV_MAKE(WhirlPool)
    QV_MAKE(CableLift)
    QV_MAKE(WhoaS)
    QV_MAKE(WhoaV)
    QV_MAKE(DropBrake)
    QV_MAKE(Diag)
    QV_MAKE(Barrel)
    QV_MAKE(FToSCurve)
    QV_MAKE(LHalfLoop)
    QV_MAKE(HTransfer)
    QV_MAKE(HRoll)
    QV_MAKE(QuarterLoop)
    QV_MAKE(Reverser)
    QV_MAKE(Spiral90)
  }
#undef QV_MAKE
  return nullptr;
}

}  // namespace

TelCatalogue::~TelCatalogue() { DeleteAll(); }

void TelCatalogue::BuildCatalogue(bool secondGame) { BuildCatalogue(secondGame, {}); }

void TelCatalogue::BuildCatalogue(bool secondGame, std::span<const TelRow> overrides) {
  DeleteAll();
  for (const TelRow& shared : TelCatalogueRows()) {
    const TelRow* row = &shared;
    // The scan has no early exit, so the last override with a matching id wins; an override whose
    // id has no shared row is ignored.
    for (const TelRow& o : overrides)
      if (o.id == shared.id) row = &o;
    // Tested on the chosen row, so an override can also change which game gets the type.
    if (row->secondGameOnly && !secondGame) continue;
    m_entries[row->id] = MakeTel(*row);  // a failed allocation leaves the entry null
  }
}

void TelCatalogue::Replace(std::size_t id, CTel* tel) {
  // Ownership passes even when the id is rejected, hence the delete.
  if (id >= kSize) {
    delete tel;
    return;
  }
  delete m_entries[id];
  m_entries[id] = tel;
}

void TelCatalogue::DeleteAll() {
  for (CTel*& entry : m_entries) {
    delete entry;
    entry = nullptr;
  }
}

int TelCatalogue::Count() const {
  int n = 0;
  for (const CTel* entry : m_entries) n += entry != nullptr;
  return n;
}
