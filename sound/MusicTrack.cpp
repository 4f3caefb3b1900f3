/*
 * Owns one music segment and guards its use: a successful Download must come before Play, while
 * repeats and stopping need no download. The loader and performance are borrowed and must outlive
 * their use here.
 */
#include "sound/MusicTrack.h"

#include "sound/AudioPathSlot.h"

CMusicTrack::CMusicTrack(std::unique_ptr<plat::audio::Segment> segment, plat::audio::Loader* loader,
                         plat::audio::Performance* performance)
    : m_segment(std::move(segment)), m_loader(loader), m_performance(performance) {}

CMusicTrack::~CMusicTrack() {
  if (m_segment) {
    // Both calls need a live segment; m_segment frees it only after this body.
    if (m_loader) m_loader->ReleaseObject(m_segment.get());
    if (m_downloaded) m_segment->Unload();
  }
}

HRESULT CMusicTrack::Download(CAudioPathSlot* path) {
  if (!m_segment) return CO_E_NOTINITIALIZED;
  // One download serves the track's whole life: a later call with another path does nothing and
  // still succeeds.
  if (m_downloaded) return S_OK;
  if (!path || !path->GetAudioPath()) return E_INVALIDARG;
  HRESULT hr = m_segment->Download(path->GetAudioPath());
  // Set only on success, so a failed download can be tried again and Play keeps refusing until
  // then.
  if (SUCCEEDED(hr)) m_downloaded = 1;
  return hr;
}

HRESULT CMusicTrack::SetRepeats(DWORD repeats) {
  if (!m_segment) return CO_E_NOTINITIALIZED;
  return m_segment->SetRepeats(repeats);
}

HRESULT CMusicTrack::Play(DWORD flags, CAudioPathSlot* path) {
  if (!m_segment || !m_performance) return CO_E_NOTINITIALIZED;
  if (!m_downloaded) return E_FAIL;
  if (!path || !path->GetAudioPath()) return E_INVALIDARG;
  return m_performance->PlaySegmentEx(m_segment.get(), flags, path->GetAudioPath());
}

HRESULT CMusicTrack::Stop(DWORD flags) {
  if (!m_segment || !m_performance) return CO_E_NOTINITIALIZED;
  return m_performance->Stop(m_segment.get(), flags);
}
