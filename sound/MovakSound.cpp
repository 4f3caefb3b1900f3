// The application's sound engine start and shut-down.

#include <new>

#include "app/core/MovakApp.h"
#include "sound/AudioPathSlot.h"
#include "sound/GamePath.h"
#include "sound/SoundDataFile.h"
#include "sound/SoundSystem.h"
#include "sound/SoundTables.h"
#include "sound/SynthInstrument.h"

namespace {

// Metres per world unit for the listener's distances and Doppler shift.
constexpr float kDistanceFactor = 0.48768f;

}  // namespace

// Starts the engine in dependency order: sound system, default path, listener unless 3D is off,
// sample bank, and finally the instruments, which are filled from the bank and downloaded through
// the path. A running engine is stopped first, so a second call rebuilds everything.
HRESULT CMovakApp::StartSoundEngine(HWND window) {
  if (m_pSoundSystem) StopSoundEngine();
  m_pSoundSystem = new CSoundSystem();
  HRESULT hr = m_pSoundSystem->Initialize(window);
  if (FAILED(hr)) return hr;
  m_pDefaultAudioPath = m_pSoundSystem->GetDefaultAudioPath();

  // Meant for failures before the first DownloadInstrument: it deletes the instruments ahead of
  // the path, whereas StopSoundEngine must remove the path and its downloads first. Slots not yet
  // created are null, which delete ignores.
  auto giveUp = [this](HRESULT result) {
    for (CSynthInstrument*& instrument : m_instruments) {
      delete instrument;
      instrument = nullptr;
    }
    m_pListener = nullptr;
    m_pSoundSystem->RemoveAudioPath(&m_pDefaultAudioPath);
    delete m_pSoundSystem;
    m_pSoundSystem = nullptr;
    return result;
  };

  if (!m_no3D) {
    m_pListener = m_pDefaultAudioPath ? m_pDefaultAudioPath->GetAudioPath()->GetListener() : nullptr;
    if (!m_pListener) return E_FAIL;
    m_pListener->SetDistanceFactor(kDistanceFactor, DS3D_IMMEDIATE);
    // Read back after the immediate set above, so the stored parameters already include the
    // distance factor.
    m_listenerParams = DS3DLISTENER();
    m_pListener->GetAllParameters(&m_listenerParams);
  }

  // The bank is "Data\css1.dat" in the game's folder, its names matched without regard to case.
  std::string bankPath = FindInGameFolder(m_gameDir, {"Data", "css1.dat"});
  hr = m_pSoundSystem->LoadSoundBank(bankPath);
  if (FAILED(hr)) return giveUp(hr);

  // Instrument i gets number i + 1, so patch 1 sits at index 0; the row loop below relies on this
  // when it subtracts 1.
  for (int i = 0; i < kSoundInstrumentCount; ++i) {
    m_instruments[i] = new (std::nothrow) CSynthInstrument(static_cast<uint32_t>(i + 1));
    if (!m_instruments[i]) return giveUp(E_FAIL);
  }

  const CSoundDataFile* bank = m_pSoundSystem->GetSoundBank();
  // A table set in m_soundInstruments replaces the built-in one and must also hold
  // kSoundInstrumentCount rows, with patches from 1 to that count.
  const SoundInstrumentRow* rows = m_soundInstruments ? m_soundInstruments : kSoundInstruments;
  for (int r = 0; r < kSoundInstrumentCount; ++r) {
    const SoundInstrumentRow& row = rows[r];
    CSynthInstrument* instrument = m_instruments[row.patch - 1];
    WAVEFORMATEX format;
    const uint8_t* data = nullptr;
    uint32_t length = 0;
    // A bank without this sample leaves the instrument silent.
    if (!bank->GetFormat(row.sample, &format) || !bank->GetData(row.sample, &data, &length)) continue;
    uint32_t wave = 0;
    instrument->AddWave(&wave, format, data, length, row.loop ? 1 : 0);
    RegionParams region = CSynthInstrument::DefaultRegion();
    // Ties the region to the wave just added, through the index AddWave returned.
    region.waveIndex = wave;
    region.unityNote = row.unityNote;
    uint32_t regionIndex = 0;
    instrument->AddRegion(region, &regionIndex);
    // The row's value is scaled by 65536, so 3 is stored as 196608. Set before the download, which
    // would otherwise supply a default articulation.
    if (row.articulation != SoundInstrumentRow::kDefault) {
      ArticParams articulation = CSynthInstrument::DefaultArticulation();
      if (row.articulation == SoundInstrumentRow::kRelease) {
        articulation.volume.release = row.articulationValue * 65536;
      } else {
        articulation.volume.sustain = row.articulationValue * 65536;
      }
      instrument->SetArticulation(articulation, -1);
    }
    if (m_pDefaultAudioPath) m_pDefaultAudioPath->DownloadInstrument(row.pchannel, instrument);
  }
  return S_OK;
}

void CMovakApp::StopSoundEngine() {
  if (m_pSoundSystem) {
    // The instruments' downloads go before the instruments, which hold the sample pointers.
    m_pSoundSystem->RemoveAudioPath(&m_pDefaultAudioPath);
  }
  for (CSynthInstrument*& instrument : m_instruments) {
    delete instrument;
    instrument = nullptr;
  }
  m_pListener = nullptr;
  m_pDefaultAudioPath = nullptr;
  // Deleted after the instruments, because their sample pointers lead into the bank this system
  // loaded.
  delete m_pSoundSystem;
  m_pSoundSystem = nullptr;
  m_soundReady = 0;
}
