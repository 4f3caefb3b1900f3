// The sound bank reader: which files it takes and refuses, and what it gives for each sample.

#include <gtest/gtest.h>

#include <functional>

#include "sound/SoundDataFile.h"
#include "tests/sound/SoundFixtures.h"

using namespace soundtest;

namespace {

// Sample 1 differs from its neighbours on purpose: 8-bit, one byte per block, half the rate and an
// odd length of 3 bytes, so a reader that assumes one format or an even size fails on it.
std::vector<BankSample> ThreeSamples() {
  std::vector<BankSample> s(3);
  s[0].data = Sine16(500.0, 22050, 100);
  s[1].data = {0x80, 0x90, 0xA0};
  s[1].bits = 8;
  s[1].blockAlign = 1;
  s[1].rate = 11025;
  s[2].data = Sine16(700.0, 22050, 10);
  return s;
}

// Offset of sample i's record in a bank written by MakeSoundBank.
uint32_t RecordOffset(const std::vector<uint8_t>& b, int i) {
  // The table of little-endian 32-bit offsets starts at byte 4, so sample 2's entry is bytes 12 to
  // 15. The top byte is widened to unsigned before the shift, because a byte of 0x80 or more would
  // not fit a signed int when moved up by 24.
  return b[4 + 4 * i] | b[5 + 4 * i] << 8 | b[6 + 4 * i] << 16 | static_cast<uint32_t>(b[7 + 4 * i]) << 24;
}

// The bank is held as a function, so its bytes are built when the test runs and not when the cases
// are registered.
struct BankCase {
  const char* name;
  std::function<std::vector<uint8_t>()> make;
  bool opens;
};

class SoundBankOpen : public ::testing::TestWithParam<BankCase> {};

TEST_P(SoundBankOpen, TakesOnlyWellFormedBanks) {
  TempFolder dir("qv-bank");
  auto path = dir.path() / "css1.dat";
  WriteFile(path, GetParam().make());
  CSoundDataFile bank;
  // Open reports success as a nonzero value, hence the comparison before it is matched with the
  // expected bool.
  EXPECT_EQ(bank.Open(path.string()) != 0, GetParam().opens);
  EXPECT_EQ(bank.IsOpen(), GetParam().opens) << "a refused bank leaves no file open";
}

// The closing lambda turns each case's name into the test's name, so names must be unique and use
// just letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Banks, SoundBankOpen,
    ::testing::Values(
        BankCase{"valid", [] { return MakeSoundBank(ThreeSamples()); }, true},
        BankCase{"exactly_minimum_size", [] { return MakeSoundBank(ThreeSamples(), 65536); }, true},
        BankCase{"one_byte_short", [] {
                   auto b = MakeSoundBank(ThreeSamples());
                   // One byte below the 65536 that the case above opens with.
                   b.resize(65535);
                   return b;
                 }, false},
        BankCase{"no_samples", [] { return MakeSoundBank({}); }, false},
        BankCase{"count_127", [] {
                   // 127 is the highest count that opens and 128 the lowest refused here; the
                   // samples are kept tiny so that the count is what differs.
                   std::vector<BankSample> s(127);
                   for (auto& x : s) x.data = {0, 0};
                   return MakeSoundBank(s);
                 }, true},
        BankCase{"count_128", [] {
                   std::vector<BankSample> s(128);
                   for (auto& x : s) x.data = {0, 0};
                   return MakeSoundBank(s);
                 }, false},
        BankCase{"offset_at_end", [] {
                   auto b = MakeSoundBank(ThreeSamples());
                   // Byte 8 is the table entry of sample 1 (4 + 4 * 1). Its record would begin
                   // exactly at the end of the file.
                   PutU32(b, 8, static_cast<uint32_t>(b.size()));
                   return b;
                 }, false},
        BankCase{"header_past_end", [] {
                   auto b = MakeSoundBank(ThreeSamples());
                   // Byte 12 is sample 2's entry. Only 10 bytes are left there, too few for the 20
                   // bytes that precede a sample's data.
                   PutU32(b, 12, static_cast<uint32_t>(b.size() - 10));
                   return b;
                 }, false},
        BankCase{"data_past_end", [] {
                   auto b = MakeSoundBank(ThreeSamples());
                   uint32_t o = RecordOffset(b, 2);
                   // A record's data starts 20 bytes in, after the length and the format. With
                   // this length it would end at o + 20 + (size - o - 19), one byte past the file;
                   // the next case uses 20 and ends exactly on the last byte.
                   PutU32(b, o, static_cast<uint32_t>(b.size() - o - 19));
                   return b;
                 }, false},
        BankCase{"data_to_end", [] {
                   auto b = MakeSoundBank(ThreeSamples());
                   uint32_t o = RecordOffset(b, 2);
                   PutU32(b, o, static_cast<uint32_t>(b.size() - o - 20));
                   return b;
                 }, true},
        BankCase{"block_align_zero", [] {
                   auto b = MakeSoundBank(ThreeSamples());
                   // The block align is the 16-bit value at byte 16 of the record.
                   PutU16(b, RecordOffset(b, 1) + 16, 0);
                   return b;
                 }, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SoundBank, MissingFileIsRefused) {
  CSoundDataFile bank;
  EXPECT_FALSE(bank.Open("/nonexistent/Data/css1.dat"));
  EXPECT_FALSE(bank.Open(""));
}

TEST(SoundBank, GivesEachSamplesFormatAndData) {
  TempFolder dir("qv-bank-data");
  auto samples = ThreeSamples();
  WriteFile(dir.path() / "css1.dat", MakeSoundBank(samples));
  CSoundDataFile bank;
  ASSERT_TRUE(bank.Open((dir.path() / "css1.dat").string()));
  ASSERT_EQ(bank.GetSampleCount(), 3u);
  for (uint32_t i = 0; i < 3; ++i) {
    WAVEFORMATEX f;
    // A junk value, so that the check for 0 below proves GetFormat writes the field itself.
    f.cbSize = 99;
    ASSERT_TRUE(bank.GetFormat(i, &f));
    EXPECT_EQ(f.wFormatTag, 1);
    EXPECT_EQ(f.nChannels, samples[i].channels);
    EXPECT_EQ(f.nSamplesPerSec, samples[i].rate);
    // For sample 1 this is 11025 * 1 = 11025 bytes per second.
    EXPECT_EQ(f.nAvgBytesPerSec, samples[i].rate * samples[i].blockAlign);
    EXPECT_EQ(f.nBlockAlign, samples[i].blockAlign);
    EXPECT_EQ(f.wBitsPerSample, samples[i].bits);
    EXPECT_EQ(f.cbSize, 0);
    const uint8_t* data = nullptr;
    uint32_t length = 0;
    ASSERT_TRUE(bank.GetData(i, &data, &length));
    // Stops the test on a wrong length, since the comparison below reads that many bytes from both
    // sides.
    ASSERT_EQ(length, samples[i].data.size());
    EXPECT_TRUE(std::equal(data, data + length, samples[i].data.begin()));
  }
  WAVEFORMATEX f;
  const uint8_t* data = nullptr;
  uint32_t length = 0;
  // With three samples, index 3 is the first one out of range.
  EXPECT_FALSE(bank.GetFormat(3, &f));
  EXPECT_FALSE(bank.GetData(3, &data, &length));
  bank.Close();
  EXPECT_FALSE(bank.IsOpen());
  EXPECT_FALSE(bank.GetData(0, &data, &length)) << "a closed bank has no samples";
}

}  // namespace
