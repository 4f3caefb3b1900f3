// Known answers of the fixture writer, computed by hand from the file format's rules, so that the
// reader's round-trip tests do not merely check the writer against itself.
#include <gtest/gtest.h>

#include "tests/support/ParkWriter.h"

using fixture::Bytes;

TEST(ParkWriter, ChecksumsMatchHandComputedValues) {
    // 01: 0 + 1 = 1, rotl 3 = 8; + 2 = 0x0a, rotl 3 = 0x50.
    EXPECT_EQ(fixture::Sv4FileChecksum(Bytes{0x01, 0x02}), 0x50u);
    // FF: 0xff, rotl 3 = 0x7f8; + 8 carries out of the low byte and is dropped: 0x700, rotl 3.
    EXPECT_EQ(fixture::Sv4FileChecksum(Bytes{0xFF, 0x08}), 0x3800u);
    EXPECT_EQ(fixture::Sv6FileChecksum(Bytes{0xFF, 0xFF, 0x02}), 0x200u);
    EXPECT_EQ(fixture::Sv4InnerChecksum(Bytes{}), 0x31u);
    EXPECT_EQ(fixture::Sv4InnerChecksum(Bytes{0x01}), 0x00062001u);
    EXPECT_EQ(fixture::Sv4InnerChecksum(Bytes{0xFF, 0x01}), 0xC41FE001u);
}

TEST(ParkWriter, EncodingsMatchHandEncodedBytes) {
    struct Case {
        const char* what;
        Bytes encoded;
        Bytes expected;
    };
    const Case cases[] = {
        {"literal run", fixture::RunLengthEncode(Bytes{'a', 'b', 'c'}), Bytes{0x02, 'a', 'b', 'c'}},
        {"repeat run", fixture::RunLengthEncode(Bytes{'x', 'x', 'x'}), Bytes{0xFE, 'x'}},
        {"literal then repeat", fixture::RunLengthEncode(Bytes{'a', 'b', 'b'}), Bytes{0x00, 'a', 0xFF, 'b'}},
        {"longest repeat", fixture::RunLengthEncode(Bytes(129, 0)), Bytes{0x80, 0x00}},
        {"repeat split after 129", fixture::RunLengthEncode(Bytes(131, 7)), Bytes{0x80, 7, 0xFF, 7}},
        {"tokens: literal then overlapping copy", fixture::CopyTokens(Bytes(5, 0x41)), Bytes{0xFF, 0x41, 0xFB}},
        {"tokens: copy two back", fixture::CopyTokens(Bytes{0x41, 0x42, 0x41, 0x42}),
         Bytes{0xFF, 0x41, 0xFF, 0x42, 0xF1}},
        {"rotated", fixture::RotateEncode(Bytes{0x80, 0x20, 0x08, 0x02, 0x80}), Bytes{0x01, 0x01, 0x01, 0x01, 0x01}},
        {"rotated all ones", fixture::RotateEncode(Bytes(6, 0xFF)), Bytes(6, 0xFF)},
        {"chunk header", fixture::Chunk(0, Bytes{9, 8}), Bytes{0x00, 0x02, 0x00, 0x00, 0x00, 9, 8}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.encoded, c.expected) << c.what;
}

TEST(ParkWriter, ScenarioScramblingOfKnownWords) {
    Bytes image(fixture::kSv4ImageSize, 0);
    image[0x6001c + 1] = 0x01;  // the word 0x00000100
    // The word 0x942b1dc9, every byte non-zero. Worked by hand backwards from the stored bytes
    // 12 34 56 78: XOR 9c gives 0xe4caa88e; byte 1 (a8) rotated right by 3 is 15, giving 0xe4ca158e;
    // rotated left by 9 that is 0x942b1dc9, which the reader's descrambling therefore produces.
    image[0x60020] = 0xC9;
    image[0x60021] = 0x1D;
    image[0x60022] = 0x2B;
    image[0x60023] = 0x94;
    fixture::ScrambleSv4(image);
    // A zero word only gets the XOR byte; 0x100 turns into 0x80000000 before it: bytes 9c 9c 9c 1c.
    EXPECT_EQ((Bytes{image.begin() + 0x60018, image.begin() + 0x60020}),
              (Bytes{0x9C, 0x9C, 0x9C, 0x9C, 0x9C, 0x9C, 0x9C, 0x1C}));
    EXPECT_EQ((Bytes{image.begin() + 0x60020, image.begin() + 0x60024}), (Bytes{0x12, 0x34, 0x56, 0x78}));
    EXPECT_EQ(image[0x60017], 0);
    EXPECT_EQ(image[0x1f8353], 0x9C);
    EXPECT_EQ(image[0x1f8354], 0);
}

TEST(ParkWriter, FirstGameEditionDifferences) {
    // The stored checksum sits the edition's difference away from the computed one, with the sign
    // telling saved parks (computed - stored < 0) from scenarios.
    struct Case {
        fixture::Edition edition;
        bool scenario;
        int64_t difference;
    };
    const Case cases[] = {
        {fixture::Edition::First, false, -108156}, {fixture::Edition::Second, false, -110001},
        {fixture::Edition::Third, false, -120001}, {fixture::Edition::First, true, 108156},
        {fixture::Edition::Third, true, 120001},   {fixture::Edition::Unnamed, false, 0},
    };
    for (const Case& c : cases) {
        Bytes file = fixture::WriteSv4(Bytes(16, 0), {c.edition, c.scenario});
        const uint32_t stored = file[file.size() - 4] | (file[file.size() - 3] << 8) |
                                (file[file.size() - 2] << 16) | (static_cast<uint32_t>(file[file.size() - 1]) << 24);
        const uint32_t computed = fixture::Sv4FileChecksum(std::span<const uint8_t>(file.data(), file.size() - 4));
        EXPECT_EQ(computed - stored, static_cast<uint32_t>(c.difference)) << static_cast<int>(c.edition);
    }
}

TEST(ParkWriter, SlopedSurfacesStoreTheirCornersAsSlopeBits) {
    // Corners 0 (top-left), 1 (bottom-left), 2 (bottom-right), 3 (top-right): a corner one step up is
    // its bit (4, 8, 1, 2); two steps up is steep (16), with every bit but the low corner's opposite.
    struct Case {
        int corners[4];
        int base, slope;
    };
    const Case cases[] = {
        {{20, 20, 20, 20}, 20, 0x00}, {{20, 20, 24, 20}, 20, 0x01}, {{20, 20, 20, 24}, 20, 0x02},
        {{24, 20, 20, 20}, 20, 0x04}, {{20, 24, 20, 20}, 20, 0x08}, {{20, 24, 24, 24}, 20, 0x0B},
        {{24, 20, 24, 28}, 20, 0x17}, {{20, 24, 28, 24}, 20, 0x1B}, {{24, 28, 24, 20}, 20, 0x1D},
        {{28, 24, 20, 24}, 20, 0x1E},
    };
    for (const Case& c : cases) {
        const fixture::Element e = fixture::SlopedSurface(c.corners, 5, 3);
        EXPECT_EQ(e.b[2], c.base);
        EXPECT_EQ(e.b[4] & 0x1F, c.slope) << c.corners[0] << " " << c.corners[1] << " " << c.corners[2] << " " << c.corners[3];
        EXPECT_EQ(e.b[5] & 0x1F, 3);
    }
}
