#pragma once
// CTrainSound: a train's own audio path, set up with the train sound instruments on its pchannels,
// placed in 3D by the train step and removed from the engine with the train.

#include <memory>

#include "rides/TrainHost.h"
#include "sound/TrainSoundLogic.h"

class CAudioPathSlot;
class CSoundSystem;

class CTrainSound : public TrainSoundSource, public TrainSoundOutput {
 public:
  // A set-up path for a new train, or null when there is no engine, every sound effect switch is
  // off or the path cannot be made (the train then runs silent). The path gets the SfxVolume
  // option, in 3D a minimum distance of 32 at the origin, the six programs and a pitch-bend range
  // of 12 semitones on the running sound channels.
  static std::unique_ptr<CTrainSound> Create(CSoundSystem* system);
  // The same for the application's engine and options, with the train's sound state cleared.
  static std::unique_ptr<TrainSoundSource> CreateForTrain(CTrain& train);

  ~CTrainSound() override;

  void SetDeferredPositionAndVelocity(const D3DXVECTOR3& position, const D3DXVECTOR3& velocity) override;
  HRESULT SendMidi(DWORD pchannel, BYTE status, BYTE data1, BYTE data2) override;

  CAudioPathSlot* GetSlot() const { return m_slot; }

 private:
  CTrainSound(CSoundSystem* system, CAudioPathSlot* slot) : m_system(system), m_slot(slot) {}
  CSoundSystem* m_system;
  CAudioPathSlot* m_slot;
};
