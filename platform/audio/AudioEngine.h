#pragma once
// Our DirectMusic/DirectSound-shaped sound engine on OpenAL Soft: a performance that owns the output
// device and a synthesiser, audio paths with their own MIDI channels and one 3D buffer each, the one
// 3D listener, instruments downloaded from PCM samples and chosen by patch on any path, and wave
// segments (ride music). 3D settings made as deferred wait for CommitDeferredSettings; coordinates
// are taken left-handed (+z forward) and mirrored for OpenAL. Everything runs on the caller's thread;
// OpenAL mixes on its own. No OpenAL header is needed by users of this header.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioTypes.h"

namespace plat::audio {

struct EngineCore;
class AudioPath;
class Segment;

// A path's 3D buffer: where all of the path's voices sound from.
class Buffer3D {
 public:
  HRESULT SetMode(DWORD mode, DWORD apply);
  HRESULT SetPosition(float x, float y, float z, DWORD apply);
  HRESULT SetVelocity(float x, float y, float z, DWORD apply);
  HRESULT SetMinDistance(float distance, DWORD apply);
  HRESULT SetMaxDistance(float distance, DWORD apply);
  // The settings in effect (committed or immediate).
  D3DVECTOR GetPosition() const { return m_applied.position; }
  float GetMinDistance() const { return m_applied.minDistance; }
  DWORD GetMode() const { return m_applied.mode; }

 private:
  friend class AudioPath;
  friend class Listener;
  friend struct EngineCore;
  struct Params {
    DWORD mode = DS3DMODE_NORMAL;
    D3DVECTOR position{0.0f, 0.0f, 0.0f};
    D3DVECTOR velocity{0.0f, 0.0f, 0.0f};
    float minDistance = 1.0f;
    float maxDistance = 1.0e9f;
  };
  explicit Buffer3D(AudioPath* path) : m_path(path) {}
  void Changed(DWORD apply);
  AudioPath* m_path;
  Params m_pending;
  Params m_applied;
};

// The one listener of a performance.
class Listener {
 public:
  HRESULT SetDistanceFactor(float metresPerUnit, DWORD apply);
  HRESULT GetAllParameters(DS3DLISTENER* params) const;
  HRESULT SetAllParameters(const DS3DLISTENER& params, DWORD apply);
  // Applies the deferred listener settings and every path's deferred 3D buffer settings at once.
  HRESULT CommitDeferredSettings();

 private:
  friend struct EngineCore;
  friend class Performance;
  explicit Listener(EngineCore* core) : m_core(core) {}
  EngineCore* m_core;
  DS3DLISTENER m_pending;
  DS3DLISTENER m_applied;
};

// A MIDI channel message or a patch change sent to a path's pchannel; time 0 with
// DMUS_PMSGF_REFTIME means at once, which is the only timing the program uses.
struct MidiMessage {
  int64_t referenceTime = 0;
  DWORD flags = 0;
  DWORD pchannel = 0;
  BYTE status = 0;
  BYTE byte1 = 0;
  BYTE byte2 = 0;
};
struct PatchMessage {
  int64_t referenceTime = 0;
  DWORD flags = 0;
  DWORD pchannel = 0;
  BYTE instrument = 0;
  BYTE bankMsb = 0;
  BYTE bankLsb = 0;
};

class AudioPath {
 public:
  ~AudioPath();
  AudioPath(const AudioPath&) = delete;
  AudioPath& operator=(const AudioPath&) = delete;

  // Null on a stereo path.
  Buffer3D* GetBuffer3D() { return m_is3D ? &m_buffer : nullptr; }
  // The performance's listener, reachable from every path (null once the engine is closed down).
  Listener* GetListener();
  // Path volume in hundredths of a decibel (0 is full level); takes effect at once.
  HRESULT SetVolume(LONG hundredthsOfDb, DWORD duration);
  // An inactive path is silent and ignores notes.
  HRESULT Activate(bool active);
  bool Is3D() const { return m_is3D; }
  bool IsActive() const { return m_active; }
  DWORD PChannelCount() const { return static_cast<DWORD>(m_channels.size()); }

  HRESULT SendPMsg(const MidiMessage& message);
  HRESULT SendPMsg(const PatchMessage& message);

  // Hands an instrument to the synthesiser; it then plays by its patch on every path of this
  // performance. *downloadId names the download for UnloadInstrument.
  HRESULT DownloadInstrument(DWORD pchannel, const InstrumentData& instrument, uint32_t* downloadId);
  HRESULT UnloadInstrument(uint32_t downloadId);

  // Number of voices now sounding on the path (tests and diagnostics).
  int VoiceCount() const;

 private:
  friend struct EngineCore;
  friend class Performance;
  friend class Buffer3D;
  friend class Listener;
  friend class Segment;
  struct Channel {
    int32_t patch = -1;  // none chosen: notes are silent
    int bend = 8192;
    int bendRange = 2;  // semitones
    int rpnMsb = 127, rpnLsb = 127;
  };
  AudioPath(std::shared_ptr<EngineCore> core, bool is3D, DWORD pchannels, bool active);

  std::shared_ptr<EngineCore> m_core;
  bool m_is3D;
  bool m_active;
  float m_gain = 1.0f;
  std::vector<Channel> m_channels;
  Buffer3D m_buffer{this};
};

// A loaded wave segment (one RIFF WAVE file).
class Segment {
 public:
  ~Segment();
  Segment(const Segment&) = delete;
  Segment& operator=(const Segment&) = delete;

  HRESULT SetRepeats(DWORD repeats);
  DWORD GetRepeats() const { return m_repeats; }
  // Makes the wave playable on the path's performance (mono for a 3D path).
  HRESULT Download(AudioPath* path);
  HRESULT Unload();
  bool IsDownloaded() const { return m_buffer != 0; }
  double LengthSeconds() const;

 private:
  friend class Loader;
  friend class Performance;
  friend struct EngineCore;
  Segment() = default;
  WAVEFORMATEX m_format;
  std::vector<uint8_t> m_data;
  DWORD m_repeats = 0;
  std::shared_ptr<EngineCore> m_core;
  unsigned m_buffer = 0;
};

// Loads segments from files. A file that cannot be opened gives DMUS_E_LOADER_FAILEDOPEN; one that
// is not a playable RIFF WAVE gives DMUS_E_LOADER_FORMATNOTSUPPORTED.
class Loader {
 public:
  HRESULT LoadSegmentFromFile(const std::string& path, std::unique_ptr<Segment>* segment);
  // Forgets a loaded object; the loader keeps no cache, so this only checks the argument.
  HRESULT ReleaseObject(Segment* segment);
};

class Performance {
 public:
  Performance();
  ~Performance();
  Performance(const Performance&) = delete;
  Performance& operator=(const Performance&) = delete;

  // Opens the output device and makes the default audio path of the given type. DSERR_NODRIVER when
  // there is no audio device; E_FAIL when a 3D path is asked for and 3D audio is not available.
  HRESULT InitAudio(HWND window, DWORD defaultPathType, DWORD pchannels, DWORD flags);
  AudioPath* GetDefaultAudioPath();
  HRESULT CreateStandardAudioPath(DWORD type, DWORD pchannels, bool activate,
                                  std::unique_ptr<AudioPath>* path);

  // Plays a downloaded segment as the primary segment (it replaces the one playing) on the path.
  // Segments start at once; with DMUS_SEGF_BEAT the next beat is taken as now.
  HRESULT PlaySegmentEx(Segment* segment, DWORD flags, AudioPath* path);
  // Stops the segment, or everything playing when segment is null.
  HRESULT Stop(Segment* segment, DWORD flags);
  void CloseDown();

  // Advances envelopes and frees finished voices; called by the frame and by a timer.
  void Pump();
  bool IsLoopback() const;
  // Loopback devices only: renders frames of interleaved stereo floats, advancing the engine clock
  // and pumping every 256 frames. False on a real device.
  bool RenderLoopback(float* out, int frames);
  int SampleRate() const;
  // OpenAL sources and buffers the engine holds now.
  int LiveSourceCount() const;
  int LiveBufferCount() const;

 private:
  std::shared_ptr<EngineCore> m_core;
  std::unique_ptr<AudioPath> m_defaultPath;
};

}  // namespace plat::audio
