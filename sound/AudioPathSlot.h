#pragma once
// CAudioPathSlot: one audio path of the sound engine with its 3D buffer and the instruments
// downloaded through it. MIDI and patch messages to a pchannel of the path play at once.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/AudioEngine.h"

class CSoundSystem;
class CSynthInstrument;

// An instrument downloaded through a slot for one pchannel.
struct InstrumentDownload {
  uint32_t pchannel = 0;
  CSynthInstrument* instrument = nullptr;
  uint32_t downloadId = 0;
};

class CAudioPathSlot {
 public:
  // Wraps a path: `owned` for a path the slot owns, or null with `path` naming the engine's
  // default path. Unless 3D sound is off, the path's 3D buffer is taken and put in normal mode.
  CAudioPathSlot(CSoundSystem* system, std::unique_ptr<plat::audio::AudioPath> owned,
                 plat::audio::AudioPath* path = nullptr);
  ~CAudioPathSlot();
  CAudioPathSlot(const CAudioPathSlot&) = delete;
  CAudioPathSlot& operator=(const CAudioPathSlot&) = delete;

  HRESULT SendMidiMessage(int64_t time, DWORD flags, DWORD pchannel, BYTE status, BYTE data1, BYTE data2);
  HRESULT SendPatchChange(int64_t time, DWORD flags, DWORD pchannel, BYTE instrument, BYTE bankMsb, BYTE bankLsb);
  // Downloads the instrument for the pchannel (it then plays by its patch on every path). An
  // instrument without a global articulation is given the default one first.
  HRESULT DownloadInstrument(DWORD pchannel, CSynthInstrument* instrument);
  // Unloads the instruments of the pchannel, or of every pchannel for DMUS_PCHANNEL_ALL.
  HRESULT UnloadInstruments(DWORD pchannel);

  plat::audio::AudioPath* GetAudioPath() const { return m_path; }
  // Null when 3D sound is off.
  plat::audio::Buffer3D* Get3DBuffer() const { return m_buffer3D; }
  size_t GetDownloadCount() const { return m_downloads.size(); }

 private:
  CSoundSystem* m_system;
  std::unique_ptr<plat::audio::AudioPath> m_owned;
  plat::audio::AudioPath* m_path;
  plat::audio::Buffer3D* m_buffer3D = nullptr;
  std::vector<std::unique_ptr<InstrumentDownload>> m_downloads;
};
