/*
 * Collects waves and regions into growing lists, where the index handed back is the position in
 * the list. Waves go in before the regions that use them, because AddRegion reads the wave's loop
 * flag and length when it is called. The sample bytes are not copied, so the memory behind each
 * wave's data pointer must outlive its use here.
 */
#include "sound/SynthInstrument.h"

#include <cstddef>

int CSynthInstrument::AddWave(uint32_t* index, const WAVEFORMATEX& format, const uint8_t* data, uint32_t length,
                              int loop) {
  Wave w;
  w.format = format;
  w.format.cbSize = 0;
  w.data = data;
  w.length = length;
  w.loop = loop;
  m_waves.push_back(w);
  if (index) *index = static_cast<uint32_t>(m_waves.size() - 1);
  return 1;
}

int CSynthInstrument::AddRegion(const RegionParams& region, uint32_t* index) {
  Region r;
  r.region = region;
  // A region naming a wave not yet added is still stored, with the loop settings of its template
  // unchanged.
  if (region.waveIndex < m_waves.size()) {
    const Wave& w = m_waves[region.waveIndex];
    if (w.loop && w.format.nBlockAlign != 0) {
      r.region.sampleLoops = 1;
      r.region.loopType = 0;
      r.region.loopStart = 0;
      // Loop length counts sample frames, not bytes: 44100 bytes with a block align of 2 give
      // 22050.
      r.region.loopLength = w.length / w.format.nBlockAlign;
    }
  }
  m_regions.push_back(r);
  if (index) *index = static_cast<uint32_t>(m_regions.size() - 1);
  return 1;
}

void CSynthInstrument::SetArticulation(const ArticParams& articulation, int region) {
  if (region < 0) {
    m_articulation = articulation;
    m_hasArticulation = 1;
    return;
  }
  // An index past the last region is ignored; any negative index has already set the global
  // articulation.
  if (static_cast<size_t>(region) >= m_regions.size()) return;
  m_regions[region].articulation = articulation;
  m_regions[region].hasArticulation = 1;
}

ArticParams CSynthInstrument::DefaultArticulation() {
  constexpr int32_t kNoTime = static_cast<int32_t>(0x80000000u);
  ArticParams a;
  a.lfoFrequency = static_cast<int32_t>(0xFCACAE9Cu);
  a.lfoDelay = kNoTime;
  for (ArticParams::Envelope* e : {&a.volume, &a.pitch}) {
    e->attack = kNoTime;
    e->decay = kNoTime;
    e->release = kNoTime;
    e->velocityToAttack = kNoTime;
    e->keyToDecay = kNoTime;
    // Full sustain is 1000 tenths of a percent in 16.16 fixed point.
    e->sustain = 1000 * 65536;
  }
  a.pitchRange = 0;
  a.defaultPan = 0;
  return a;
}

RegionParams CSynthInstrument::DefaultRegion() {
  RegionParams r;
  r.keyLow = 0;
  r.keyHigh = 127;
  r.velocityLow = 0;
  r.velocityHigh = 127;
  r.unityNote = 60;
  r.waveIndex = 0;
  return r;
}
