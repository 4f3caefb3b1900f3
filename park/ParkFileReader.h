#pragma once
// Reads a saved park: maps the file, checks its whole-file checksum (which for the first game also
// names the edition that wrote it) and decodes its body, either the first game's single run-length
// stream or the second game's chunks in their four encodings.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/mfc/File.h"
#include "platform/win32/FileMapping.h"

// File kinds, chosen from the file name before the open.
enum ParkFileKind : int {
    PARK_KIND_SV4 = 1,  // first-game saved park
    PARK_KIND_SC4 = 2,  // first-game scenario
    PARK_KIND_SC6 = 5,  // second-game scenario: not read
    PARK_KIND_SV6 = 6,  // second-game saved park
};

// Park formats: the edition of the first game that wrote the park, or the second game.
enum ParkFormat : int {
    PARK_FORMAT_RCT1 = 0,
    PARK_FORMAT_RCT1_AA = 1,
    PARK_FORMAT_RCT1_LL = 2,
    PARK_FORMAT_RCT2 = 3,
};

class CParkFileReader : public CFile {
public:
    CParkFileReader() = default;
    ~CParkFileReader() override;

    // The kind of a park file from its name: ".sc6" 5, any other name ending in "6" 6, ".sc4" 2,
    // anything else 1 (the extensions compared without regard to case).
    static int KindFromName(const std::string& name);

    // Stores the name unchanged (no conversion to a full path).
    void SetFilePath(const std::string& path) override;

    // Opens, maps and checks the file. parkFormat is written only when the checksum names a
    // first-game edition. On failure the file is closed and false returned, after the reader's own
    // message where it has one; a failure of the file open itself shows nothing and leaves its
    // error in error.
    bool Open(const std::string& path, unsigned openFlags, int kind, int& parkFormat,
              CFileException* error);

    // Decodes up to count bytes into buffer; returns the number produced, 0 on a chunk error.
    // First-game kinds continue the one stream from call to call; kind 6 decodes one chunk a call.
    unsigned Read(void* buffer, unsigned count) override;

    // Kind 6: the next two chunks, decoded at the same time, with the results that two calls of
    // Read would give (the second is not read when the first chunk's header is bad).
    void ReadTwoChunks(void* first, unsigned firstCount, unsigned& firstRead, void* second,
                       unsigned secondCount, unsigned& secondRead);

    // Kind 6: skips one packed object (its 16-byte entry and its chunk) without decoding it.
    bool SkipChunk();

    // Unmaps the view, closes the mapping and then the file.
    void Close() override;

    // Bytes of the file not yet consumed, the trailing checksum excluded.
    uint32_t GetBytesLeft() const { return m_bytesLeft; }

    // A reader for a program that knows only the first game: every kind is summed with the first
    // game's rotating checksum (kinds 5 and 6 pass only when it comes to 0), none is refused for its
    // kind, and every body is read as the one run-length stream. Set before Open.
    void SetFirstGameOnly(bool on) { m_firstGameOnly = on; }

private:
    bool OpenChecked(int kind, int& parkFormat);
    unsigned ReadStream(uint8_t* out, unsigned count);
    unsigned ReadChunk(uint8_t* out, unsigned count);
    // One chunk's encoding and data inside the view.
    struct Chunk {
        uint8_t encoding = 0;
        const uint8_t* data = nullptr;
        const uint8_t* end = nullptr;
    };
    // Reads the header of the chunk at the read position and moves past the whole chunk; false
    // when the header is short, names no encoding or a length beyond the file.
    bool TakeChunk(Chunk& chunk);
    // Decodes a taken chunk; touches nothing of the reader, so two chunks may decode at once.
    static unsigned DecodeChunk(const Chunk& chunk, uint8_t* out, unsigned count);

    int32_t m_runCount = 0;  // > 0 literal bytes to copy, < 0 repeats to emit, 0 next is a control
    uint8_t m_repeatByte = 0;
    const uint8_t* m_pView = nullptr;
    const uint8_t* m_pPos = nullptr;
    uint32_t m_checksum = 0;
    uint32_t m_bytesLeft = 0;
    plat::FileMapping m_mapping;
    int m_kind = PARK_KIND_SV4;
    bool m_firstGameOnly = false;
};
