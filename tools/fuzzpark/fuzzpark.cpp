// Fuzzes the park loader. The first input byte picks what the rest is:
//   0: a first-game saved park, 1: a first-game scenario, 2: a second-game park (each opened by the
//      document from a file, every checksum question answered Yes so that decoding is reached);
//   3: a second-game element area walked directly (after a byte of map size - 1 and one of options),
//      then every finder is asked about every tile.
#include <sys/types.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "park/MovakDoc.h"
#include "platform/mfc/MessageBox.h"

namespace {

std::string TempPath(const char* extension) {
    return "/tmp/qv-fuzzpark-" + std::to_string(::getpid()) + extension;
}

void OpenFile(const uint8_t* data, size_t size, int kind) {
    static const char* const kExtensions[] = {".sv4", ".sc4", ".sv6"};
    const std::string path = TempPath(kExtensions[kind]);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return;
    if (size)
        std::fwrite(data, 1, size, f);
    std::fclose(f);
    CMovakDoc doc;
    if (doc.OnOpenDocument(path)) {
        for (int y = 0; y <= doc.m_maxY; y += 7)
            for (int x = 0; x <= doc.m_maxX; x += 7)
                doc.FindPath(y, x, -1, -1, -1, -1);
    }
    std::remove(path.c_str());
}

void WalkArea(const uint8_t* data, size_t size) {
    if (size < 2)
        return;
    const int mapSize = data[0] + 1;
    const uint8_t options = data[1];
    data += 2;
    size -= 2;
    CMovakDoc doc;
    doc.m_parkFormat = 3;
    doc.m_maxX = doc.m_maxY = mapSize - 1;
    const size_t bytes = std::min(size - size % 8, CMovakDoc::kElementBlockSize);
    // An exact-size block, so that the sanitizer sees any read past the area's end.
    doc.m_pElementBlock.reset(CMovakApp::AllocBuffer(bytes ? bytes : 1));
    if (bytes)
        std::memcpy(doc.m_pElementBlock.get(), data, bytes);
    doc.m_elementCount = static_cast<uint32_t>(bytes / 8);
    for (int& v : doc.m_pathObjectMap)
        v = static_cast<int>(options % 18) - 2;
    if (!doc.BuildTileGrids(options & 1))
        return;
    for (int y = -1; y <= mapSize; ++y) {
        for (int x = -1; x <= mapSize; ++x) {
            doc.FindElement({x, y}, 2);
            doc.FindWall(y, x, 1, -4, -1);
            doc.FindSmallScenery(y, x, -1, 8, 3);
            doc.FindPath(y, x, 0, -1, 1, 0xFF);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    plat::mfc::SetMessageBoxService([](const std::string&, unsigned type) {
        return (type & MB_TYPEMASK) == MB_YESNO ? IDYES : IDOK;
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const int mode = data[0] % 4;
    if (mode == 3)
        WalkArea(data + 1, size - 1);
    else
        OpenFile(data + 1, size - 1, mode);
    return 0;
}
