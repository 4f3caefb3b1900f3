#pragma once
// CSoundSystem: the sound engine. It owns the loader and the performance, the open sound bank and
// one slot per audio path (the default path's slot and one per train).

#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioEngine.h"

class CAudioPathSlot;
class CMusicTrack;
class CSoundDataFile;

class CSoundSystem {
 public:
  CSoundSystem();
  ~CSoundSystem();
  CSoundSystem(const CSoundSystem&) = delete;
  CSoundSystem& operator=(const CSoundSystem&) = delete;

  // Starts the performance with a 3D default path (stereo under the No3D option). When 3D fails it
  // tries stereo once and on success sets the No3D option. Returns the first failing result.
  HRESULT Initialize(HWND window);
  // The default path's slot while the performance still has a default path; else null.
  CAudioPathSlot* GetDefaultAudioPath();
  HRESULT CreateAudioPath(CAudioPathSlot** slot, DWORD type, DWORD pchannels, BOOL activate);
  // Destroys the slot and clears the caller's pointer; a null or unknown slot does nothing.
  void RemoveAudioPath(CAudioPathSlot** slot);
  HRESULT LoadSoundBank(const std::string& path);
  // The music of a ride music style from the game's folder (see MusicFileNumber).
  HRESULT LoadMusicTrack(CMusicTrack** track, int style);
  HRESULT CreateSegmentFromFile(CMusicTrack** track, const std::string& path, BOOL standardMidi);

  CSoundDataFile* GetSoundBank() const { return m_bank.get(); }
  plat::audio::Performance* GetPerformance() const { return m_performance.get(); }
  size_t GetSlotCount() const { return m_slots.size(); }

 private:
  int m_comInitialized = 1;
  std::unique_ptr<plat::audio::Loader> m_loader;
  std::unique_ptr<plat::audio::Performance> m_performance;
  std::unique_ptr<CSoundDataFile> m_bank;
  std::vector<std::unique_ptr<CAudioPathSlot>> m_slots;
  // The default path's slot is kept in its own field, so it is found whatever other slots exist.
  CAudioPathSlot* m_defaultSlot = nullptr;
};
