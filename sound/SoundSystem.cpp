/*
 * Brings up playback and hands out the objects that live on it. Initialize has to come first,
 * because path and segment creation refuse to work without the performance (and, for segments, the
 * loader) it makes. One vector owns the audio path slots; callers hold bare pointers that end with
 * RemoveAudioPath or with this object. Music goes from a style number to a file name to a loaded
 * segment wrapped in a track, while the sound bank loads without needing the performance.
 */
#include "sound/SoundSystem.h"

#include <algorithm>

#include "app/core/MovakApp.h"
#include "sound/AudioPathSlot.h"
#include "sound/GamePath.h"
#include "sound/MusicTrack.h"
#include "sound/SoundDataFile.h"
#include "sound/SoundTables.h"

CSoundSystem::CSoundSystem() = default;

CSoundSystem::~CSoundSystem() {
  m_bank.reset();
  // Slots go before the performance closes down, as their paths and downloads live on it.
  m_defaultSlot = nullptr;
  m_slots.clear();
  m_loader.reset();
  if (m_performance) {
    m_performance->Stop(nullptr, 0);
    m_performance->CloseDown();
    m_performance.reset();
  }
  m_comInitialized = 0;
}

HRESULT CSoundSystem::Initialize(HWND window) {
  m_loader = std::make_unique<plat::audio::Loader>();
  m_performance = std::make_unique<plat::audio::Performance>();
  const bool try3D = !theApp.m_no3D;
  HRESULT hr = m_performance->InitAudio(window, try3D ? DMUS_APATH_DYNAMIC_3D : DMUS_APATH_DYNAMIC_STEREO, 32,
                                        DMUS_AUDIOF_ALL);
  // The stereo result replaces hr only on success, so when both attempts fail the caller gets the
  // 3D error. Setting m_no3D also makes later train paths stereo.
  if (FAILED(hr) && try3D) {
    HRESULT stereo = m_performance->InitAudio(window, DMUS_APATH_DYNAMIC_STEREO, 32, DMUS_AUDIOF_ALL);
    if (SUCCEEDED(stereo)) {
      theApp.m_no3D = 1;
      hr = stereo;
    }
  }
  if (FAILED(hr)) return hr;
  plat::audio::AudioPath* path = m_performance->GetDefaultAudioPath();
  if (!path) return E_FAIL;
  auto slot = std::make_unique<CAudioPathSlot>(this, nullptr, path);
  // The slot itself is on the heap, so this pointer stays valid when the vector grows and moves
  // its elements.
  m_defaultSlot = slot.get();
  m_slots.push_back(std::move(slot));
  return S_OK;
}

CAudioPathSlot* CSoundSystem::GetDefaultAudioPath() {
  if (!m_performance || !m_performance->GetDefaultAudioPath()) return nullptr;
  return m_defaultSlot;
}

HRESULT CSoundSystem::CreateAudioPath(CAudioPathSlot** slot, DWORD type, DWORD pchannels, BOOL activate) {
  if (!slot) return E_INVALIDARG;
  *slot = nullptr;
  if (!m_performance) return CO_E_NOTINITIALIZED;
  std::unique_ptr<plat::audio::AudioPath> path;
  HRESULT hr = m_performance->CreateStandardAudioPath(type, pchannels, activate != 0, &path);
  if (FAILED(hr)) return hr;
  auto made = std::make_unique<CAudioPathSlot>(this, std::move(path));
  *slot = made.get();
  m_slots.push_back(std::move(made));
  return S_OK;
}

void CSoundSystem::RemoveAudioPath(CAudioPathSlot** slot) {
  if (!slot || !*slot) return;
  auto it = std::find_if(m_slots.begin(), m_slots.end(), [&](const auto& s) { return s.get() == *slot; });
  if (it != m_slots.end()) {
    // The default pointer is cleared before the erase destroys its slot. The caller's pointer is
    // cleared even when no slot matched.
    if (it->get() == m_defaultSlot) m_defaultSlot = nullptr;
    m_slots.erase(it);
  }
  *slot = nullptr;
}

HRESULT CSoundSystem::LoadSoundBank(const std::string& path) {
  auto bank = std::make_unique<CSoundDataFile>();
  // A bank that fails to open is dropped here and the one already loaded stays. A successful load
  // destroys the old bank, so data pointers taken from it must no longer be in use.
  if (!bank->Open(path)) return DMUS_E_LOADER_FAILEDOPEN;
  m_bank = std::move(bank);
  return S_OK;
}

HRESULT CSoundSystem::LoadMusicTrack(CMusicTrack** track, int style) {
  if (!track) return E_INVALIDARG;
  *track = nullptr;
  const int number = MusicFileNumber(style);
  if (theApp.m_gameDir.empty() || number < 0) return DMUS_E_LOADER_FAILEDOPEN;
  // Style 2, for instance, gives number 18 and so css18.dat in the Data folder.
  std::string path = FindInGameFolder(theApp.m_gameDir, {"Data", "css" + std::to_string(number) + ".dat"});
  if (path.empty()) return DMUS_E_LOADER_FAILEDOPEN;
  return CreateSegmentFromFile(track, path, FALSE);
}

// The track is allocated for the caller and not recorded here. It receives bare pointers to the
// loader and performance, which this object goes on owning.
HRESULT CSoundSystem::CreateSegmentFromFile(CMusicTrack** track, const std::string& path, BOOL standardMidi) {
  if (!track) return E_INVALIDARG;
  *track = nullptr;
  if (!m_loader || !m_performance) return CO_E_NOTINITIALIZED;
  // The loader reads wave segments only; the program never asks for a standard MIDI file.
  if (standardMidi) return E_NOTIMPL;
  std::unique_ptr<plat::audio::Segment> segment;
  HRESULT hr = m_loader->LoadSegmentFromFile(path, &segment);
  if (FAILED(hr)) return hr;
  *track = new CMusicTrack(std::move(segment), m_loader.get(), m_performance.get());
  return S_OK;
}
