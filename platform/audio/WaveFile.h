#pragma once
// RIFF WAVE parsing: the "fmt " and "data" chunks of a wave file held in memory.

#include <cstddef>
#include <cstdint>

#include "platform/audio/AudioTypes.h"

namespace plat::audio {

// Finds the format and the sample data of a RIFF WAVE image. Chunks other than "fmt " and "data" are
// skipped (odd sizes padded); a chunk that runs past the end, a missing chunk or a format that is not
// playable PCM (WAVE_FORMAT_EXTENSIBLE with the PCM sub-format counts as PCM) gives false. A data
// chunk that claims more than the file holds is cut to what is there, in whole blocks.
bool ParseRiffWave(const uint8_t* bytes, size_t size, WAVEFORMATEX* format, const uint8_t** data,
                   uint32_t* length);

// Converts PCM samples to signed 16-bit mono (channels averaged); the format must be playable.
void ToMono16(const WAVEFORMATEX& format, const uint8_t* data, uint32_t length, int16_t* out);

}  // namespace plat::audio
