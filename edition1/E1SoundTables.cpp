/*
 * Supplies the first edition's instrument rows as constant data, given external linkage by the
 * header's extern declaration.
 */
#include "edition1/E1SoundTables.h"

// The bound is fixed, so dropping a row still compiles and leaves a value-initialised last entry.
const SoundInstrumentRow kE1SoundInstruments[kSoundInstrumentCount] = {
    {5, 10, false, 60, SoundInstrumentRow::kRelease, -1200, 6},
    {6, 20, false, 60, SoundInstrumentRow::kRelease, -1200, 7},
    {1, 0, true, 60, SoundInstrumentRow::kDefault, 0, 2},
    {3, 2, true, 72, SoundInstrumentRow::kSustain, 900, 3},
    {2, 1, true, 72, SoundInstrumentRow::kSustain, 900, 4},
    {4, 32, true, 72, SoundInstrumentRow::kSustain, 900, 5},
};
