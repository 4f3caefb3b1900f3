// mkdemopark OUT.sv6: writes the project's demo park, a small second-game park of flat grass with a
// few footpaths around an open field where coasters can be placed.
#include <cstdio>

#include "tests/support/ParkWriter.h"

namespace {

constexpr int kMapSize = 40;
constexpr int kGround = 14;  // land height in stored steps

fixture::Bytes DemoPark() {
    fixture::Sv6Park park;
    fixture::TileMap map = fixture::Sv6Map(kMapSize);
    for (int y = 0; y < map.Rows(); ++y)
        for (int x = 0; x < map.Width(); ++x)
            map.At(x, y) = {fixture::Surface(kGround)};

    // Footpath slot 0 is tarmac; a path runs along row 4 from the entrance side and turns up column 4
    // and column 35, framing the field between them.
    park.SetObject(fixture::kSv6FootpathSlot0, "TARMAC");
    auto path = [&](int x, int y, int edges) { map.At(x, y).push_back(fixture::Path(kGround, 0, 0, edges)); };
    for (int x = 4; x <= 35; ++x)
        path(x, 4, (x > 4 ? 1 : 0) | (x < 35 ? 4 : 0) | (x == 4 || x == 35 ? 2 : 0));
    for (int y = 5; y <= 35; ++y) {
        path(4, y, 8 | (y < 35 ? 2 : 0));
        path(35, y, 8 | (y < 35 ? 2 : 0));
    }
    park.SetMap(map);
    park.SetMapSize(kMapSize);
    return fixture::WriteSv6(park);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUT.sv6\n", argv[0]);
        return 2;
    }
    if (!fixture::WriteFile(argv[1], DemoPark())) {
        std::fprintf(stderr, "mkdemopark: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
