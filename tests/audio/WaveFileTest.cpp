// Reading RIFF WAVE images: which ones the segment loader takes, and what it takes from them.

#include <gtest/gtest.h>

#include <functional>

#include "platform/audio/WaveFile.h"
#include "tests/sound/SoundFixtures.h"

using namespace soundtest;

namespace {

// The image is built by a function when the test runs. The name ends up in the test's name, where
// GoogleTest accepts only letters, digits and underscores; length is not looked at when parses is
// false.
struct WaveCase {
  const char* name;
  std::function<std::vector<uint8_t>()> make;
  bool parses;
  uint32_t length;  // expected data bytes when it parses
};

// One hundred 16-bit samples make 200 bytes, the length most of the accepted cases expect.
std::vector<uint8_t> Tone16() { return Sine16(300.0, 22050, 100); }

class RiffWave : public ::testing::TestWithParam<WaveCase> {};

TEST_P(RiffWave, ParsesPlayablePcmOnly) {
  auto bytes = GetParam().make();
  WAVEFORMATEX format;
  const uint8_t* data = nullptr;
  uint32_t length = 0;
  ASSERT_EQ(plat::audio::ParseRiffWave(bytes.data(), bytes.size(), &format, &data, &length), GetParam().parses);
  if (!GetParam().parses) return;
  EXPECT_EQ(length, GetParam().length);
  // The parser hands back a pointer into the caller's buffer, so the whole range must lie inside
  // bytes, which has to outlive it.
  EXPECT_GE(data, bytes.data());
  EXPECT_LE(data + length, bytes.data() + bytes.size());
  EXPECT_EQ(format.cbSize, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Waves, RiffWave,
    ::testing::Values(
        WaveCase{"mono16", [] { return MakeWave(Tone16(), 1, 22050, 16); }, true, 200},
        WaveCase{"stereo16", [] { return MakeWave(Tone16(), 2, 22050, 16); }, true, 200},
        WaveCase{"mono8", [] { return MakeWave({1, 2, 3}, 1, 11025, 8); }, true, 3},
        WaveCase{"extra_chunk_with_odd_size", [] {
                   auto w = MakeWave(Tone16(), 1, 22050, 16);
                   std::vector<uint8_t> junk = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
                   // Offset 36 lies behind the 12-byte RIFF header and the 24-byte format chunk.
                   // The inserted chunk has 3 bytes of content and one pad byte; a reader that
                   // forgot the pad would look for the next chunk one byte early.
                   w.insert(w.begin() + 36, junk.begin(), junk.end());
                   return w;
                 }, true, 200},
        WaveCase{"truncated_data_cut_to_whole_blocks", [] {
                   auto w = MakeWave(Tone16(), 1, 22050, 16);
                   // Leaves 149 of the 200 data bytes. With blocks of two bytes the odd one is
                   // dropped, giving 148.
                   w.resize(w.size() - 51);
                   return w;
                 }, true, 148},
        WaveCase{"not_riff", [] {
                   auto w = MakeWave(Tone16(), 1, 22050, 16);
                   w[0] = 'X';
                   return w;
                 }, false, 0},
        WaveCase{"not_pcm", [] { return MakeWave(Tone16(), 1, 22050, 16, 2); }, false, 0},
        WaveCase{"24_bit", [] { return MakeWave(Tone16(), 1, 22050, 24); }, false, 0},
        WaveCase{"no_data_chunk", [] {
                   auto w = MakeWave(Tone16(), 1, 22050, 16);
                   // Keeps the RIFF header and the whole format chunk but cuts off everything from
                   // the data chunk on.
                   w.resize(36);
                   return w;
                 }, false, 0},
        WaveCase{"format_chunk_past_end", [] {
                   auto w = MakeWave(Tone16(), 1, 22050, 16);
                   // Cuts within the format chunk: 12 + 8 header bytes leave only 10 of its 16
                   // bytes.
                   w.resize(30);
                   return w;
                 }, false, 0},
        WaveCase{"empty", [] { return std::vector<uint8_t>(); }, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RiffWave, StereoAndEightBitBecomeSignedMono) {
  WAVEFORMATEX stereo;
  stereo.wFormatTag = 1;
  stereo.nChannels = 2;
  stereo.nSamplesPerSec = 22050;
  stereo.nBlockAlign = 4;
  stereo.wBitsPerSample = 16;
  const uint8_t frames[] = {0x00, 0x10, 0x00, 0x30};  // left 0x1000, right 0x3000
  int16_t mono[1];
  // The two channels are averaged: (0x1000 + 0x3000) / 2 is 0x2000. The length is given in bytes,
  // so 4 means one stereo frame.
  plat::audio::ToMono16(stereo, frames, 4, mono);
  EXPECT_EQ(mono[0], 0x2000);
  WAVEFORMATEX eight = stereo;
  eight.nChannels = 1;
  eight.nBlockAlign = 1;
  eight.wBitsPerSample = 8;
  const uint8_t bytes[] = {0x00, 0x80, 0xFF};
  int16_t out[3];
  plat::audio::ToMono16(eight, bytes, 3, out);
  // Eight-bit samples are unsigned around 0x80, so the result is (byte - 128) * 256: 0x00 gives
  // -32768 and 0xFF gives 32512.
  EXPECT_EQ(out[0], -32768);
  EXPECT_EQ(out[1], 0);
  EXPECT_EQ(out[2], 127 * 256);
}

}  // namespace
