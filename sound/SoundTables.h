#pragma once
// The fixed tables of the sound engine: the six synthesiser instruments built from the sound bank,
// the programs each train path selects per pchannel, and the ride music style to file number map.

#include <cstdint>

// One synthesiser instrument: its patch, the bank sample it plays, whether the sample loops, the
// note at which it plays at its own pitch, its articulation change and the pchannel it is
// downloaded for.
struct SoundInstrumentRow {
  enum Articulation { kDefault, kRelease, kSustain };
  uint32_t patch;
  uint32_t sample;
  bool loop;
  uint16_t unityNote;
  Articulation articulation;
  int32_t articulationValue;  // release in timecents or sustain in tenths of a percent
  uint32_t pchannel;
};

inline constexpr int kSoundInstrumentCount = 6;
extern const SoundInstrumentRow kSoundInstruments[kSoundInstrumentCount];

// The program change a train's path makes on each pchannel.
struct TrainPatchRow {
  uint32_t pchannel;
  uint8_t instrument;
};
inline constexpr int kTrainPatchCount = 6;
extern const TrainPatchRow kTrainPatches[kTrainPatchCount];

// The pchannels whose pitch-bend range a train's path sets to 12 semitones.
inline constexpr int kTrainBendChannelCount = 3;
extern const uint32_t kTrainBendChannels[kTrainBendChannelCount];

// The number n of the music file "Data\css<n>.dat" of a ride music style, or -1 when the style
// has none.
int MusicFileNumber(int style);
