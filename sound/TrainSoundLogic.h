#pragma once
// Turning a train's sound state into MIDI messages once per frame: the thrill, lift and brake notes
// follow the edges of the train step's flags, the running note starts with the first movement and
// its pitch follows the speed.

#include "platform/audio/AudioTypes.h"

class CRide;
class CTrain;

// Where a train's MIDI messages go: its own audio path. Every message is sent at once (time 0,
// reference time) on note 60.
class TrainSoundOutput {
 public:
  virtual ~TrainSoundOutput() = default;
  virtual HRESULT SendMidi(DWORD pchannel, BYTE status, BYTE data1, BYTE data2) = 0;
};

// The running sound's pitch-bend value above the centre (0 to 8191) for a speed in ft/s already
// held at 6 mph or more: one octave up at about 70 mph.
int RunningSoundBend(float speed);

// One frame of a train's sounds. `playing` is 1 at normal simulation speed; the channels are the
// ride's thrill, lift, running and brake pchannels (0: no sound) and `constant` its constant-sound
// flag. A train whose sound source is not a TrainSoundOutput sends nothing.
void UpdateTrainSounds(CTrain& train, int playing, int thrill, int lift, int running, int brake, int constant);

// One frame of a ride's train sounds: every train, or only the first when oneTrainVisible is set.
void UpdateRideSounds(CRide& ride, int playing, int oneTrainVisible);
