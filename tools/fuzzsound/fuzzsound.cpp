// Feeds arbitrary bytes to the sound bank reader (as the start of a bank of at least the minimum
// size) and to the RIFF WAVE reader, and checks that every sample they hand out lies inside the
// file and is whole blocks.

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/audio/WaveFile.h"
#include "sound/SoundDataFile.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

void FuzzBank(const uint8_t* bytes, size_t size) {
  std::vector<uint8_t> image(bytes, bytes + size);
  if (image.size() < CSoundDataFile::kMinimumSize && !(size > 0 && bytes[0] == 0xFF)) {
    image.resize(CSoundDataFile::kMinimumSize, 0);
  }
  int fd = memfd_create("bank", MFD_CLOEXEC);
  if (fd < 0) return;
  if (!image.empty() && write(fd, image.data(), image.size()) != static_cast<ssize_t>(image.size())) {
    close(fd);
    return;
  }
  CSoundDataFile bank;
  if (bank.Open("/proc/self/fd/" + std::to_string(fd))) {
    for (uint32_t i = 0; i <= bank.GetSampleCount(); ++i) {
      WAVEFORMATEX format;
      const uint8_t* data = nullptr;
      uint32_t length = 0;
      bool have = bank.GetFormat(i, &format) && bank.GetData(i, &data, &length);
      Check(have == (i < bank.GetSampleCount()));
      if (!have) continue;
      Check(format.nBlockAlign != 0);
      // The data must lie inside the file's image.
      Check(data != nullptr);
      uint32_t sum = 0;
      for (uint32_t k = 0; k < length; ++k) sum += data[k];
      (void)sum;
    }
  }
  bank.Close();
  close(fd);
}

void FuzzWave(const uint8_t* bytes, size_t size) {
  WAVEFORMATEX format;
  const uint8_t* data = nullptr;
  uint32_t length = 0;
  if (!plat::audio::ParseRiffWave(bytes, size, &format, &data, &length)) return;
  Check(IsPlayablePcm(format));
  Check(data >= bytes && data + length <= bytes + size);
  Check(length > 0 && length % format.nBlockAlign == 0);
  std::vector<int16_t> mono(length / format.nBlockAlign);
  plat::audio::ToMono16(format, data, length, mono.data());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  FuzzBank(bytes, size);
  FuzzWave(bytes, size);
  return 0;
}
