#include "edition1/E1Catalogue.h"

#include <new>

#include "edition1/E1TrackClasses.h"
#include "track/TelCatalogue.h"
#include "track/TelCatalogueRows.h"

namespace {

// The vertical climbs and drops and their transitions. The first edition moves the two pieces
// that leave the vertical 16 units along their tile and the two that enter it not at all, and
// marks the climbs and the pieces that start vertical with its own flag.
constexpr TelRow kOverrides[] = {
    {126, TelKind::Slope, 0, 0, 8, 90, 90, 8, TF_E1_VERTICAL, false},
    {127, TelKind::Slope, 0, 0, -8, -90, -90, 8, TF_E1_VERTICAL, false},
    {128, TelKind::SToS, 0, 0, 14, 60, 90, 10, 0, false},
    {129, TelKind::SToS, 16, 0, -14, -90, -60, 10, TF_E1_VERTICAL, false},
    {130, TelKind::SToS, 16, 0, 14, 90, 60, 10, TF_E1_VERTICAL, false},
    {131, TelKind::SToS, 0, 0, -14, -60, -90, 10, 0, false},
};

}  // namespace

void BuildE1Catalogue() {
    theTelCatalogue.BuildCatalogue(false, kOverrides);
    // The drop brake and the S-bends are the first edition's own classes, with the program's
    // arguments.
    for (const TelRow& r : TelCatalogueRows()) {
        if (!theTelCatalogue[r.id])
            continue;  // not a type of this catalogue
        CTel* tel = nullptr;
        if (r.kind == TelKind::DropBrake)
            tel = new (std::nothrow) CE1TelDropBrake(r.id, r.forward, r.lateral, r.heightChange, r.startPitch,
                                                      r.endPitch, r.segmentCount, r.flags, 0);
        else if (r.kind == TelKind::SBend)
            tel = new (std::nothrow) CE1TelSBend(r.id, r.forward, r.lateral, r.heightChange, r.startPitch,
                                                  r.endPitch, r.segmentCount, r.flags, 0);
        else
            continue;
        // A failed allocation leaves the entry null, as the catalogue's own build does.
        theTelCatalogue.Replace(r.id, tel);
    }
}
