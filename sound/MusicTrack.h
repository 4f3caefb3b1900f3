#pragma once
// CMusicTrack: one loaded music segment of the sound engine, played on an audio path.

#include <memory>

#include "platform/audio/AudioEngine.h"

class CAudioPathSlot;

class CMusicTrack {
 public:
  CMusicTrack(std::unique_ptr<plat::audio::Segment> segment, plat::audio::Loader* loader,
              plat::audio::Performance* performance);
  ~CMusicTrack();
  CMusicTrack(const CMusicTrack&) = delete;
  CMusicTrack& operator=(const CMusicTrack&) = delete;

  // Makes the segment playable on the path; 0 when it already is.
  HRESULT Download(CAudioPathSlot* path);
  HRESULT SetRepeats(DWORD repeats);
  // Plays the segment on the path; E_FAIL before a successful Download.
  HRESULT Play(DWORD flags, CAudioPathSlot* path);
  HRESULT Stop(DWORD flags);

  bool IsDownloaded() const { return m_downloaded != 0; }
  plat::audio::Segment* GetSegment() const { return m_segment.get(); }

 private:
  std::unique_ptr<plat::audio::Segment> m_segment;
  plat::audio::Loader* m_loader;
  plat::audio::Performance* m_performance;
  int m_downloaded = 0;
};
