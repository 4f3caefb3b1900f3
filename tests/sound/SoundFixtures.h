#pragma once
// Fixture writers for the sound tests: a synthetic sound bank in the game's layout, RIFF WAVE files,
// temporary game folders, and tone measurements of rendered sound.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace soundtest {

inline void PutU32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  if (b.size() < at + 4) b.resize(at + 4);
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void PutU16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  if (b.size() < at + 2) b.resize(at + 2);
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}

// 16-bit mono PCM of a sine (0 Hz: silence).
inline std::vector<uint8_t> Sine16(double hz, int rate, int frames, double amplitude = 0.5) {
  std::vector<uint8_t> out(static_cast<size_t>(frames) * 2);
  for (int i = 0; i < frames; ++i) {
    auto v = static_cast<int16_t>(std::lround(amplitude * 32767.0 * std::sin(2.0 * M_PI * hz * i / rate)));
    out[2 * i] = static_cast<uint8_t>(v);
    out[2 * i + 1] = static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8);
  }
  return out;
}

struct BankSample {
  std::vector<uint8_t> data;
  uint16_t channels = 1;
  uint32_t rate = 22050;
  uint16_t bits = 16;
  uint16_t blockAlign = 2;
};

// A bank: the count, the offset table, then each record (length, 16-byte PCM format, data), padded
// with zeros to padTo bytes.
inline std::vector<uint8_t> MakeSoundBank(const std::vector<BankSample>& samples, size_t padTo = 65536) {
  std::vector<uint8_t> b;
  PutU32(b, 0, static_cast<uint32_t>(samples.size()));
  size_t at = 4 + 4 * samples.size();
  for (size_t i = 0; i < samples.size(); ++i) {
    const BankSample& s = samples[i];
    PutU32(b, 4 + 4 * i, static_cast<uint32_t>(at));
    PutU32(b, at, static_cast<uint32_t>(s.data.size()));
    PutU16(b, at + 4, 1);
    PutU16(b, at + 6, s.channels);
    PutU32(b, at + 8, s.rate);
    PutU32(b, at + 12, s.rate * s.blockAlign);
    PutU16(b, at + 16, s.blockAlign);
    PutU16(b, at + 18, s.bits);
    b.resize(at + 20);
    b.insert(b.end(), s.data.begin(), s.data.end());
    at = b.size();
  }
  if (b.size() < padTo) b.resize(padTo, 0);
  return b;
}

// Frequencies of the samples the program uses, so that a rendering tells them apart.
inline double BankToneHz(int sample) {
  switch (sample) {
    case 0: return 500.0;
    case 1: return 700.0;
    case 2: return 900.0;
    case 10: return 1100.0;
    case 20: return 1300.0;
    case 32: return 1500.0;
    default: return 0.0;
  }
}

// 33 samples: 0.5 s tones for the samples the program uses, short silences for the others.
inline std::vector<uint8_t> MakeToneBank() {
  std::vector<BankSample> samples(33);
  for (int i = 0; i < 33; ++i) {
    double hz = BankToneHz(i);
    samples[i].data = hz > 0.0 ? Sine16(hz, 22050, 11025) : Sine16(0.0, 22050, 16);
  }
  return MakeSoundBank(samples);
}

// A RIFF WAVE image with a 16-byte "fmt " chunk.
inline std::vector<uint8_t> MakeWave(const std::vector<uint8_t>& data, uint16_t channels, uint32_t rate,
                                     uint16_t bits, uint16_t tag = 1) {
  std::vector<uint8_t> b = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
  PutU32(b, 16, 16);
  uint16_t align = static_cast<uint16_t>(channels * bits / 8);
  PutU16(b, 20, tag);
  PutU16(b, 22, channels);
  PutU32(b, 24, rate);
  PutU32(b, 28, rate * align);
  PutU16(b, 32, align);
  PutU16(b, 34, bits);
  b.insert(b.end(), {'d', 'a', 't', 'a'});
  PutU32(b, 40, static_cast<uint32_t>(data.size()));
  b.insert(b.end(), data.begin(), data.end());
  PutU32(b, 4, static_cast<uint32_t>(b.size() - 8));
  return b;
}

inline void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A fresh folder under the system's temporary folder, removed with the object.
class TempFolder {
 public:
  explicit TempFolder(const std::string& name) {
    m_path = std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(m_path);
    std::filesystem::create_directories(m_path);
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
  }
  const std::filesystem::path& path() const { return m_path; }

 private:
  std::filesystem::path m_path;
};

// Power of one frequency in one channel of interleaved stereo floats (Goertzel), normalised so
// that a full-scale sine gives about 0.25.
inline double TonePower(const std::vector<float>& stereo, int channel, double hz, int rate, size_t first = 0,
                        size_t count = 0) {
  size_t frames = stereo.size() / 2;
  if (count == 0 || first + count > frames) count = frames - first;
  double k = 2.0 * std::cos(2.0 * M_PI * hz / rate);
  double s1 = 0.0, s2 = 0.0;
  for (size_t i = first; i < first + count; ++i) {
    double s = stereo[2 * i + channel] + k * s1 - s2;
    s2 = s1;
    s1 = s;
  }
  double power = s1 * s1 + s2 * s2 - k * s1 * s2;
  return power / (static_cast<double>(count) * count);
}

inline double Rms(const std::vector<float>& stereo, int channel, size_t first = 0, size_t count = 0) {
  size_t frames = stereo.size() / 2;
  if (count == 0 || first + count > frames) count = frames - first;
  double sum = 0.0;
  for (size_t i = first; i < first + count; ++i) sum += stereo[2 * i + channel] * stereo[2 * i + channel];
  return count ? std::sqrt(sum / count) : 0.0;
}

}  // namespace soundtest
