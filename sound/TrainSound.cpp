/*
 * Gives a train its own audio path and takes it away again. Create makes the path through the
 * sound system, then sets volume, 3D placement, programs and bend range before anyone can send
 * notes. After that, position updates and MIDI messages pass straight to the slot. The sound
 * system owns the slot and must outlive this object, whose destructor asks it to remove the path.
 */
#include "sound/TrainSound.h"

#include "app/core/MovakApp.h"
#include "rides/Train.h"
#include "sound/AudioPathSlot.h"
#include "sound/SoundSystem.h"
#include "sound/SoundTables.h"

std::unique_ptr<CTrainSound> CTrainSound::Create(CSoundSystem* system) {
  if (!system) return nullptr;
  if (!theApp.m_sfxTrack && !theApp.m_sfxLift && !theApp.m_sfxPeople && !theApp.m_sfxBrakes) return nullptr;
  // Initialize sets this option when only stereo would start, so train paths follow the mode that
  // worked.
  const bool no3D = theApp.m_no3D != 0;
  CAudioPathSlot* slot = nullptr;
  if (FAILED(system->CreateAudioPath(&slot, no3D ? DMUS_APATH_DYNAMIC_STEREO : DMUS_APATH_DYNAMIC_3D, 64, TRUE)) ||
      !slot) {
    return nullptr;
  }
  // From here the new object is responsible for the slot: its destructor removes the path. The
  // constructor is private, which rules out make_unique.
  std::unique_ptr<CTrainSound> sound(new CTrainSound(system, slot));
  slot->GetAudioPath()->SetVolume(theApp.m_sfxVolume, 0);
  if (!no3D) {
    if (plat::audio::Buffer3D* buffer = slot->Get3DBuffer()) {
      buffer->SetMinDistance(32.0f, DS3D_IMMEDIATE);
      buffer->SetPosition(0.0f, 0.0f, 0.0f, DS3D_IMMEDIATE);
      buffer->SetMode(DS3DMODE_NORMAL, DS3D_IMMEDIATE);
    }
  }
  for (const TrainPatchRow& row : kTrainPatches) {
    slot->SendPatchChange(0, DMUS_PMSGF_REFTIME, row.pchannel, row.instrument, 0, 0);
  }
  // Registered parameter 0 (pitch-bend range) to 12 semitones, then no parameter selected.
  for (uint32_t channel : kTrainBendChannels) {
    // Controllers 101 and 100 select the parameter and controller 6 writes its value. The closing
    // 101 with 127 deselects it, so a later data entry message cannot alter the bend range.
    slot->SendMidiMessage(0, DMUS_PMSGF_REFTIME, channel, 0xB0, 101, 0);
    slot->SendMidiMessage(0, DMUS_PMSGF_REFTIME, channel, 0xB0, 100, 0);
    slot->SendMidiMessage(0, DMUS_PMSGF_REFTIME, channel, 0xB0, 6, 12);
    slot->SendMidiMessage(0, DMUS_PMSGF_REFTIME, channel, 0xB0, 101, 127);
  }
  return sound;
}

std::unique_ptr<TrainSoundSource> CTrainSound::CreateForTrain(CTrain& train) {
  // The sound state is cleared even when Create then returns null, so a silent train starts from
  // the same values.
  train.m_liftChanged = 0;
  train.m_thrill = 0;
  train.m_thrillChanged = 0;
  train.m_lastSoundSpeed = 0.0f;
  train.m_soundPlaying = 0;
  train.m_braking = 0;
  train.m_brakingChanged = 0;
  return Create(theApp.m_pSoundSystem);
}

CTrainSound::~CTrainSound() {
  if (m_slot) {
    // The path is deactivated while the slot still exists; the removal then destroys the slot and
    // nulls m_slot.
    m_slot->GetAudioPath()->Activate(false);
    m_system->RemoveAudioPath(&m_slot);
  }
}

void CTrainSound::SetDeferredPositionAndVelocity(const D3DXVECTOR3& position, const D3DXVECTOR3& velocity) {
  if (plat::audio::Buffer3D* buffer = m_slot ? m_slot->Get3DBuffer() : nullptr) {
    // Deferred settings do not take effect one by one; they wait until the listener's deferred
    // settings are committed, so position and velocity change together.
    buffer->SetPosition(position.x, position.y, position.z, DS3D_DEFERRED);
    buffer->SetVelocity(velocity.x, velocity.y, velocity.z, DS3D_DEFERRED);
  }
}

HRESULT CTrainSound::SendMidi(DWORD pchannel, BYTE status, BYTE data1, BYTE data2) {
  if (!m_slot) return CO_E_NOTINITIALIZED;
  return m_slot->SendMidiMessage(0, DMUS_PMSGF_REFTIME, pchannel, status, data1, data2);
}
