// parkinfo [--first-edition] FILE...: opens each park as the program does (or, with --first-edition,
// as the first edition zyk3d does) and prints what it read: the format, the map
// size in tiles, the number of map elements, the packed objects skipped, the ride-vehicle objects
// in use and, for each ride the program can show, its name in the ride list and its circuit (pieces
// and whether it closes, or none) with its main path (nodes, length in world units, closed or open);
// or the messages that refused it. A checksum question is answered Yes, so that a park with
// a damaged checksum is still shown; the question is printed.
#include <cstdio>
#include <memory>
#include <string>

#include "edition1/E1Doc.h"
#include "park/MovakDoc.h"
#include "park/RideListName.h"
#include "platform/mfc/MessageBox.h"
#include "park/RideRecord.h"
#include "rides/Ride.h"
#include "rides/RideCircuit.h"

namespace {

std::string EntryName(const uint8_t* entry) {
    std::string name(reinterpret_cast<const char*>(entry + 4), 8);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\0'))
        name.pop_back();
    return name;
}

// The ride's main path as the ride view builds it (banked, at its ride class's height offset and
// with the rail half-width its track profiles give): its node count, its length in world units and whether it
// is a ring.
void DescribePath(RideCircuit& circuit) {
    const CRide prototype(nullptr, nullptr);
    std::unique_ptr<CRide> ride(
        prototype.CreateRide(static_cast<uint8_t>(circuit.m_pRecord->GetRideType()), circuit.m_pRecord));
    if (!ride)
        return;
    ride->m_pCircuit = &circuit;
    ride->PrepareCrossSections();
    ride->BuildPath(0);
    int nodes = 0;
    double length = 0.0;
    bool ring = false;
    for (const PathNode* n = ride->m_pPath; n; n = n->next) {
        ++nodes;
        length += n->length;
        if (n->next == ride->m_pPath) {
            ring = true;
            break;
        }
    }
    std::printf("path %d nodes %d length %.2f %s\n", circuit.m_rideIndex, nodes, length,
                ring ? "closed" : "open");
}

bool Describe(const std::string& path, bool firstEdition) {
    std::printf("file %s\n", path.c_str());
    std::unique_ptr<CMovakDoc> document = firstEdition ? std::make_unique<CE1Doc>() : std::make_unique<CMovakDoc>();
    CMovakDoc& doc = *document;
    if (!doc.OnOpenDocument(path)) {
        std::printf("refused\n");
        return false;
    }
    std::printf("format %d\n", doc.m_parkFormat);
    std::printf("map %d\n", doc.m_maxX + 1);
    const size_t elements = doc.IsSecondGame() ? doc.m_elementCount : CMovakDoc::kSv4ElementsSize / 8;
    std::printf("elements %zu\n", elements);
    std::printf("objects %d\n", doc.m_packedObjects);
    if (doc.IsSecondGame()) {
        const uint8_t* entries = doc.GetParkImage() + 0x20;
        for (int slot = 0; slot < 128; ++slot) {
            const uint8_t* e = entries + 16 * slot;
            if (e[0] == 0xFF && e[1] == 0xFF && e[2] == 0xFF && e[3] == 0xFF)
                continue;
            std::printf("vehicle %d %s\n", slot, EntryName(e).c_str());
        }
    }
    for (size_t slot = 0; slot < doc.m_rideRecords.size(); ++slot) {
        const CRideRecord* record = doc.m_rideRecords[slot].get();
        if (!record)
            continue;
        const RideCircuit* circuit = nullptr;
        for (const auto& c : doc.m_circuits)
            if (c->m_rideIndex == static_cast<int>(slot))
                circuit = c.get();
        std::printf("ride %zu %u %u \"%s\" circuit %d %s\n", slot, record->GetRideType(), record->GetVehicleKind(),
                    RideListName(doc, *record).c_str(), circuit ? circuit->m_count : 0,
                    !circuit ? "none" : circuit->m_open ? "open" : "closed");
        for (const auto& c : doc.m_circuits)
            if (c->m_rideIndex == static_cast<int>(slot))
                DescribePath(*c);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const bool firstEdition = argc > 1 && std::string(argv[1]) == "--first-edition";
    const int first = firstEdition ? 2 : 1;
    if (argc <= first) {
        std::fprintf(stderr, "usage: %s [--first-edition] FILE...\n", argv[0]);
        return 2;
    }
    plat::mfc::SetMessageBoxService([](const std::string& text, unsigned type) {
        const bool question = (type & MB_TYPEMASK) == MB_YESNO;
        std::printf(question ? "question %s yes\n" : "message %s\n", text.c_str());
        return question ? IDYES : IDOK;
    });
    int refused = 0;
    for (int i = first; i < argc; ++i) {
        if (i > first)
            std::printf("\n");
        if (!Describe(argv[i], firstEdition))
            ++refused;
    }
    std::fflush(stdout);
    return refused ? 1 : 0;
}
