/*
 * Finds the sample data in a WAVE image held in memory and turns PCM samples into 16-bit mono. The
 * parser walks the chunks, accepts the result only if the shared format check passes, and hands
 * back a pointer into the caller's bytes, so those must outlive its use. The converter divides by
 * the block align without testing it, so it needs a format that has already passed that check.
 */
#include "platform/audio/WaveFile.h"

#include <cstring>

namespace {

uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

constexpr uint16_t kWaveFormatExtensible = 0xFFFE;

}  // namespace

bool IsPlayablePcm(const WAVEFORMATEX& f) {
  if (f.wFormatTag != WAVE_FORMAT_PCM) return false;
  if (f.nChannels != 1 && f.nChannels != 2) return false;
  if (f.wBitsPerSample != 8 && f.wBitsPerSample != 16) return false;
  if (f.nSamplesPerSec == 0 || f.nSamplesPerSec > 384000) return false;
  return f.nBlockAlign == f.nChannels * f.wBitsPerSample / 8;
}

namespace plat::audio {

// The outputs are written only on success; format and data chunks may come in either order.
bool ParseRiffWave(const uint8_t* bytes, size_t size, WAVEFORMATEX* format, const uint8_t** data,
                   uint32_t* length) {
  if (bytes == nullptr || size < 12) return false;
  if (std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0) return false;
  bool haveFormat = false;
  bool haveData = false;
  WAVEFORMATEX f;
  const uint8_t* d = nullptr;
  uint32_t dlen = 0;
  size_t pos = 12;
  while (pos + 8 <= size && !(haveFormat && haveData)) {
    const uint8_t* chunk = bytes + pos;
    uint32_t chunkSize = U32(chunk + 4);
    size_t body = pos + 8;
    size_t available = size - body;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (chunkSize < 16 || chunkSize > available) return false;
      const uint8_t* b = bytes + body;
      f.wFormatTag = U16(b);
      f.nChannels = U16(b + 2);
      f.nSamplesPerSec = U32(b + 4);
      f.nAvgBytesPerSec = U32(b + 8);
      f.nBlockAlign = U16(b + 12);
      f.wBitsPerSample = U16(b + 14);
      if (f.wFormatTag == kWaveFormatExtensible) {
        // The sub-format GUID starts 8 bytes into the extension; its first two bytes are the tag.
        if (chunkSize < 40) return false;
        if (U16(b + 24) != WAVE_FORMAT_PCM) return false;
        f.wFormatTag = WAVE_FORMAT_PCM;
      }
      f.cbSize = 0;
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      d = bytes + body;
      // A data chunk cut short by the end of the input is clamped to what is there; other chunks
      // that overrun fail the parse.
      dlen = chunkSize <= available ? chunkSize : static_cast<uint32_t>(available);
      haveData = true;
      if (chunkSize > available) break;
    } else if (chunkSize > available) {
      return false;
    }
    // Chunks are padded to even length: a 5-byte body advances by 6.
    pos = body + chunkSize + (chunkSize & 1u);
  }
  if (!haveFormat || !haveData || !IsPlayablePcm(f)) return false;
  // Drops a partial last frame: 1003 bytes of 16-bit stereo become 1000.
  dlen -= dlen % f.nBlockAlign;
  if (dlen == 0) return false;
  *format = f;
  *data = d;
  *length = dlen;
  return true;
}

void ToMono16(const WAVEFORMATEX& f, const uint8_t* data, uint32_t length, int16_t* out) {
  const uint32_t frames = length / f.nBlockAlign;
  for (uint32_t i = 0; i < frames; ++i) {
    const uint8_t* p = data + static_cast<size_t>(i) * f.nBlockAlign;
    int sum = 0;
    for (int c = 0; c < f.nChannels; ++c) {
      if (f.wBitsPerSample == 8) {
        // Unsigned 8-bit is centred on 128, so 0 gives -32768 and 255 gives 32512.
        sum += (static_cast<int>(p[c]) - 128) * 256;
      } else {
        sum += static_cast<int16_t>(U16(p + 2 * c));
      }
    }
    // Averaging keeps stereo in range: 20000 and 30000 give 25000.
    out[i] = static_cast<int16_t>(sum / f.nChannels);
  }
}

}  // namespace plat::audio
