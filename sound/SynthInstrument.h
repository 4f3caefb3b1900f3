#pragma once
// CSynthInstrument: a synthesiser instrument held in memory (waves, regions, articulations and the
// patch), built from sound bank samples and downloaded through an audio path.

#include <cstdint>
#include <vector>

#include "platform/audio/AudioTypes.h"

class CSynthInstrument {
 public:
  struct Wave {
    uint32_t downloadId = 0;
    WAVEFORMATEX format;
    const uint8_t* data = nullptr;
    uint32_t length = 0;  // bytes
    int loop = 0;
  };
  struct Region {
    RegionParams region;
    ArticParams articulation;
    int hasArticulation = 0;
  };

  explicit CSynthInstrument(uint32_t patch) : m_patch(patch) {}

  // Appends a wave; *index receives its index. Always 1.
  int AddWave(uint32_t* index, const WAVEFORMATEX& format, const uint8_t* data, uint32_t length, int loop);
  // Appends a copy of the region template; a region whose wave loops plays it in one forward loop
  // over the whole sample. *index receives its index. Always 1.
  int AddRegion(const RegionParams& region, uint32_t* index);
  // Sets region `region`'s own articulation, or with -1 the instrument's global one.
  void SetArticulation(const ArticParams& articulation, int region);

  // The articulation every instrument starts from: no LFO, no envelope times, full sustain.
  static ArticParams DefaultArticulation();
  // The region template: all keys and velocities, unity note 60, wave 0.
  static RegionParams DefaultRegion();

  uint32_t m_patch;
  std::vector<Wave> m_waves;
  std::vector<Region> m_regions;
  ArticParams m_articulation;
  int m_hasArticulation = 0;
};
