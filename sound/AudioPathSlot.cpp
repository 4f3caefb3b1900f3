/*
 * Passes messages and instruments on to one audio path. An instrument is flattened into plain
 * arrays, downloaded, and remembered with its channel and download id; those records drive every
 * later unload, the destructor's included. Without a path, sending and downloading return
 * CO_E_NOTINITIALIZED.
 */
#include "sound/AudioPathSlot.h"

#include "app/core/MovakApp.h"
#include "sound/SynthInstrument.h"

// m_path is worked out from m_owned, so m_owned must stay declared before it in the class. An
// owned path wins when both are given.
CAudioPathSlot::CAudioPathSlot(CSoundSystem* system, std::unique_ptr<plat::audio::AudioPath> owned,
                               plat::audio::AudioPath* path)
    : m_system(system), m_owned(std::move(owned)), m_path(m_owned ? m_owned.get() : path) {
  if (!theApp.m_no3D && m_path) {
    m_buffer3D = m_path->GetBuffer3D();
    if (m_buffer3D) m_buffer3D->SetMode(DS3DMODE_NORMAL, DS3D_IMMEDIATE);
  }
}

// Unloading needs the path, and m_owned frees it only after this body has run.
CAudioPathSlot::~CAudioPathSlot() { UnloadInstruments(DMUS_PCHANNEL_ALL); }

HRESULT CAudioPathSlot::SendMidiMessage(int64_t time, DWORD flags, DWORD pchannel, BYTE status, BYTE data1,
                                        BYTE data2) {
  if (!m_path) return CO_E_NOTINITIALIZED;
  plat::audio::MidiMessage m;
  m.referenceTime = time;
  m.flags = flags;
  m.pchannel = pchannel;
  m.status = status;
  m.byte1 = data1;
  m.byte2 = data2;
  return m_path->SendPMsg(m);
}

HRESULT CAudioPathSlot::SendPatchChange(int64_t time, DWORD flags, DWORD pchannel, BYTE instrument, BYTE bankMsb,
                                        BYTE bankLsb) {
  if (!m_path) return CO_E_NOTINITIALIZED;
  plat::audio::PatchMessage m;
  m.referenceTime = time;
  m.flags = flags;
  m.pchannel = pchannel;
  m.instrument = instrument;
  m.bankMsb = bankMsb;
  m.bankLsb = bankLsb;
  return m_path->SendPMsg(m);
}

HRESULT CAudioPathSlot::DownloadInstrument(DWORD pchannel, CSynthInstrument* instrument) {
  if (!m_path) return CO_E_NOTINITIALIZED;
  if (!instrument) return E_INVALIDARG;
  // The default is written into the caller's instrument itself, not just into this download.
  if (!instrument->m_hasArticulation) {
    instrument->SetArticulation(CSynthInstrument::DefaultArticulation(), -1);
  }
  std::vector<InstrumentWave> waves;
  for (const CSynthInstrument::Wave& w : instrument->m_waves) {
    InstrumentWave iw;
    iw.format = w.format;
    iw.data = w.data;
    iw.length = w.length;
    waves.push_back(iw);
  }
  std::vector<InstrumentRegion> regions;
  for (const CSynthInstrument::Region& r : instrument->m_regions) {
    InstrumentRegion ir;
    ir.region = r.region;
    ir.hasArticulation = r.hasArticulation != 0;
    ir.articulation = r.articulation;
    regions.push_back(ir);
  }
  // data points into the two local vectors, so they must stay alive and unresized until the
  // download call returns.
  InstrumentData data;
  data.patch = instrument->m_patch;
  data.waves = waves.data();
  data.waveCount = static_cast<uint32_t>(waves.size());
  data.regions = regions.data();
  data.regionCount = static_cast<uint32_t>(regions.size());
  data.articulation = instrument->m_articulation;
  auto record = std::make_unique<InstrumentDownload>();
  record->pchannel = pchannel;
  record->instrument = instrument;
  HRESULT hr = m_path->DownloadInstrument(pchannel, data, &record->downloadId);
  if (FAILED(hr)) return hr;
  // The waves carry only the latest id: downloading the instrument again overwrites it, while each
  // record keeps its own for unloading.
  for (CSynthInstrument::Wave& w : instrument->m_waves) w.downloadId = record->downloadId;
  m_downloads.push_back(std::move(record));
  return S_OK;
}

HRESULT CAudioPathSlot::UnloadInstruments(DWORD pchannel) {
  for (auto it = m_downloads.begin(); it != m_downloads.end();) {
    if (pchannel != DMUS_PCHANNEL_ALL && (*it)->pchannel != pchannel) {
      ++it;
      continue;
    }
    HRESULT hr = m_path ? m_path->UnloadInstrument((*it)->downloadId) : S_OK;
    // For one channel a failure stops here and keeps this record and the later ones; for
    // DMUS_PCHANNEL_ALL failures are passed over and every record is dropped.
    if (FAILED(hr) && pchannel != DMUS_PCHANNEL_ALL) return hr;
    it = m_downloads.erase(it);
  }
  return S_OK;
}
