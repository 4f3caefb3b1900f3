/*
 * Compares each train's current state with what was last sent and emits messages only for
 * differences. UpdateRideSounds passes the ride's channels to UpdateTrainSounds, which first
 * handles the playing edge, then the flagged notes, then the running sound. The change flags are
 * consumed here, so a second call in the same frame sends no note for them. m_lastSoundSpeed
 * serves both as the last speed acted on and, when 0, as the sign that the running note is off.
 */
#include "sound/TrainSoundLogic.h"

#include <cmath>

#include "rides/Ride.h"
#include "rides/Train.h"

namespace {

// The looping instruments on pchannels 3 to 5 have unity note 72, so this note plays them an
// octave low and a full 12 semitone bend brings them up to their own pitch.
constexpr BYTE kNote = 60;
constexpr BYTE kNoteOn = 0x90;
constexpr BYTE kNoteOff = 0x80;
constexpr BYTE kPitchBend = 0xE0;
constexpr float kOneMph = 1.46666f;   // ft/s
constexpr float kSixMph = 8.79996f;   // ft/s

void Send(TrainSoundOutput& out, int channel, BYTE status, BYTE data1, BYTE data2) {
  if (channel == 0) return;
  out.SendMidi(static_cast<DWORD>(channel), status, data1, data2);
}

}  // namespace

int RunningSoundBend(float speed) {
  // 0.010653458 of the bend range per ft/s above 6 mph: the full bend is reached at about 70 mph.
  float value = (speed - kSixMph) * 0.010653458f * 8192.0f;
  // Written as a negated test so that a NaN speed also gives 0.
  if (!(value > 0.0f)) return 0;
  if (value >= 8191.0f) return 8191;
  return static_cast<int>(value);
}

void UpdateTrainSounds(CTrain& train, int playing, int thrill, int lift, int running, int brake, int constant) {
  auto* out = dynamic_cast<TrainSoundOutput*>(train.m_pAudioPath.get());
  if (!out) return;

  // Here m_soundPlaying is set only to 0 or 1, so playing must be 0 or 1 too; another value would
  // look like an edge on every call.
  if (playing != train.m_soundPlaying) {
    train.m_liftChanged = 0;
    train.m_thrill = 0;
    train.m_thrillChanged = 0;
    train.m_lastSoundSpeed = 0.0f;
    if (train.m_soundPlaying) {
      Send(*out, thrill, kNoteOff, kNote, 0);
      Send(*out, lift, kNoteOff, kNote, 0);
      Send(*out, running, kNoteOff, kNote, 0);
      train.m_soundPlaying = 0;
      return;
    }
    train.m_soundPlaying = 1;
  }
  // Off normal speed nothing starts: the sounds were silenced on the edge above.
  if (!train.m_soundPlaying) return;

  if (train.m_thrillChanged) {
    train.m_thrillChanged = 0;
    Send(*out, thrill, train.m_thrill ? kNoteOn : kNoteOff, kNote, 127);
  }
  if (train.m_liftChanged) {
    train.m_liftChanged = 0;
    Send(*out, lift, train.m_onLift ? kNoteOn : kNoteOff, kNote, 64);
  }
  if (train.m_brakingChanged) {
    train.m_brakingChanged = 0;
    Send(*out, brake, train.m_braking ? kNoteOn : kNoteOff, kNote, 64);
  }
  if (constant) {
    // A constant sound has no pitch to follow, so 1.0 merely marks the note as started and keeps
    // it from being sent again.
    if (train.m_lastSoundSpeed == 0.0f) {
      train.m_lastSoundSpeed = 1.0f;
      Send(*out, running, kNoteOn, kNote, 127);
    }
    return;
  }

  // Running backwards sounds the same as running forwards.
  float s = std::fabs(train.m_speed);
  // Changes of up to 1 mph are ignored, which saves a bend message for every small variation in
  // speed.
  if (std::fabs(s - train.m_lastSoundSpeed) <= kOneMph) return;
  if (train.m_speed == 0.0f) {
    Send(*out, running, kNoteOff, kNote, 0);
    train.m_lastSoundSpeed = 0.0f;
    return;
  }
  // The starting frame sends only the note; bends begin with the next change of more than 1 mph.
  if (train.m_lastSoundSpeed == 0.0f) {
    train.m_lastSoundSpeed = s;
    Send(*out, running, kNoteOn, kNote, 127);
    return;
  }
  s = std::fmax(s, kSixMph);
  train.m_lastSoundSpeed = s;
  const int bend = RunningSoundBend(s);
  // The 14-bit bend goes out low seven bits first, with 64 in the high byte as the centre. At 38.8
  // ft/s the bend is 2618, sent as 58 and 84.
  Send(*out, running, kPitchBend, static_cast<BYTE>(bend & 0x7F), static_cast<BYTE>(64 + (bend >> 7)));
}

void UpdateRideSounds(CRide& ride, int playing, int oneTrainVisible) {
  for (auto& train : ride.m_trains) {
    if (!train) continue;
    UpdateTrainSounds(*train, playing, ride.m_thrillChannel, ride.m_liftChannel, ride.m_speedChannel,
                      ride.m_brakeChannel, ride.m_constantSound);
    // Empty entries were skipped above, so this stops after the first train that exists.
    if (oneTrainVisible) break;
  }
}
