// mkdemopark OUT.sv6: writes the project's demo park, a small second-game park of flat grass with a
// few footpaths around an open field, and in the field two complete coasters to ride: a mine train and
// an inverted coaster, each a lift-and-drop oval with a three-tile station.
// mkdemopark --first-game OUT.sv4: the first edition's demo park, a first-game park of the original
// edition: the same two coasters, the mine train running through a tunnel under a hill, a lake,
// footpaths with a raised stretch and a queue to each station, trees and twenty guests.
#include <cstdio>
#include <string>

#include "tests/support/DemoParks.h"

int main(int argc, char** argv) {
    const bool firstGame = argc == 3 && std::string(argv[1]) == "--first-game";
    if (argc != 2 && !firstGame) {
        std::fprintf(stderr, "usage: %s OUT.sv6\n       %s --first-game OUT.sv4\n", argv[0], argv[0]);
        return 2;
    }
    const char* out = argv[argc - 1];
    if (!fixture::WriteFile(out, firstGame ? fixture::FirstGameDemoPark() : fixture::DemoPark())) {
        std::fprintf(stderr, "mkdemopark: cannot write %s\n", out);
        return 1;
    }
    return 0;
}
