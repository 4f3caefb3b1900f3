/*
 * Constant data that ties the instruments to the pchannels and programs that play them, plus the
 * style lookup.
 */
#include "sound/SoundTables.h"

const SoundInstrumentRow kSoundInstruments[kSoundInstrumentCount] = {
    {5, 10, false, 60, SoundInstrumentRow::kRelease, -1200, 6},
    {6, 20, false, 60, SoundInstrumentRow::kRelease, -1200, 7},
    {1, 0, true, 60, SoundInstrumentRow::kDefault, 0, 2},
    {3, 1, true, 72, SoundInstrumentRow::kSustain, 900, 3},
    {2, 2, true, 72, SoundInstrumentRow::kSustain, 900, 4},
    {4, 32, true, 72, SoundInstrumentRow::kSustain, 900, 5},
};

// Each pair repeats a pchannel and patch from kSoundInstruments, so a change in one table needs
// the same change in the other.
const TrainPatchRow kTrainPatches[kTrainPatchCount] = {
    {2, 1}, {3, 3}, {4, 2}, {5, 4}, {6, 5}, {7, 6},
};

const uint32_t kTrainBendChannels[kTrainBendChannelCount] = {3, 4, 5};

int MusicFileNumber(int style) {
  if (style == 0) return 3;
  if (style == 1) return 5;
  // Styles 2 to 30 give 18 to 46.
  if (style >= 2 && style <= 30) return style + 16;
  return -1;
}
