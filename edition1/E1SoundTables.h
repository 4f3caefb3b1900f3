#pragma once
// The first edition's instruments: the program's six, with the samples of the two looping rows at
// unity note 72 and sustain 900 exchanged (patch 3 plays sample 2 on pchannel 3, patch 2 sample 1
// on pchannel 4), so that every ride's running sound is sample 2.
#include "sound/SoundTables.h"

extern const SoundInstrumentRow kE1SoundInstruments[kSoundInstrumentCount];
