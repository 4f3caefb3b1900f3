/*
 * Plays notes and wave segments through OpenAL behind an interface in the style of DirectMusic.
 * One EngineCore, shared by the Performance, its paths and the downloaded segments, owns the
 * device, the context and the list of voices, each voice being one OpenAL source. InitAudio must
 * open the core first; instruments and segments are then downloaded into buffers, and messages or
 * PlaySegmentEx start voices on them. Positions and listener settings are kept twice, as pending
 * and as applied values, and only the applied ones reach OpenAL. Ended voices are removed and
 * release fades advanced in Pump, so it has to run regularly, either directly or through the calls
 * that end in it.
 */
#include "platform/audio/AudioEngine.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>
#include <list>
#include <map>

#include "platform/audio/WaveFile.h"

namespace plat::audio {

namespace {

// InitAudio takes a copy, so a change has no effect on a device that is already open.
DeviceOptions g_options;

// DLS time in timecents (value in the upper 16 bits) to seconds; the "no time" marker is 0 s.
double TimecentsToSeconds(int32_t value) {
  // Tested first because the marker read as a number is -32768 timecents, a tiny time but not
  // zero. An ordinary value of 1200 * 65536 is one octave and gives 2 s.
  if (value == static_cast<int32_t>(0x80000000u)) return 0.0;
  return std::pow(2.0, (value / 65536.0) / 1200.0);
}

// Sustain in tenths of a percent to a gain. The level falls by 0.096 dB per tenth of a percent
// below 1000 (900 is -9.6 dB), the DLS convention of a sustain level as attenuation.
float SustainGain(int32_t value) {
  double tenths = value / 65536.0;
  // Both ends are clamped: 1000 and above is full level, and 0 is true silence rather than the -96
  // dB the formula would give.
  if (tenths >= 1000.0) return 1.0f;
  if (tenths <= 0.0) return 0.0f;
  return static_cast<float>(std::pow(10.0, -(1000.0 - tenths) * 0.096 / 20.0));
}

// Note velocity to gain: the usual square law (velocity 64 is about -12 dB).
float VelocityGain(int velocity) {
  float v = velocity / 127.0f;
  return v * v;
}

// Hundredths of a decibel to a linear factor: -600 gives 10^-0.3, about 0.5.
float MillibelsToGain(LONG mb) {
  if (mb <= -10000) return 0.0f;
  return static_cast<float>(std::pow(10.0, mb / 2000.0));
}

}  // namespace

void SetDeviceOptions(const DeviceOptions& options) { g_options = options; }
DeviceOptions GetDeviceOptions() { return g_options; }

// One downloaded instrument: an OpenAL buffer per wave and the regions that play them.
struct LoadedInstrument {
  uint32_t id = 0;
  uint32_t patch = 0;
  // Entry i holds wave i of the download, so a region's waveIndex is used directly as the index.
  std::vector<unsigned> buffers;
  std::vector<InstrumentRegion> regions;
  ArticParams articulation;
};

// One OpenAL source that plays either a note or a segment. The path and segment pointers do not
// own anything, so both must have their voices stopped before they are destroyed.
struct Voice {
  unsigned source = 0;
  AudioPath* path = nullptr;
  DWORD pchannel = 0;
  int key = -1;                 // -1 for a segment voice
  uint32_t instrumentId = 0;    // 0 for a segment voice
  Segment* segment = nullptr;
  double pitchBase = 1.0;       // rate factor before the bend
  float baseGain = 1.0f;        // velocity, sustain and region attenuation
  double releaseTime = 0.0;
  bool releasing = false;
  double releaseStart = 0.0;
  // Stopped but still in the list. Pump erases it later, so code that is walking the voices can
  // end one without upsetting its loop.
  bool dead = false;
};

// Paths and segments hold this through shared pointers, so it can outlive the Performance that
// made it. A closed core stays valid to ask: context is null and Open() returns false.
struct EngineCore {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  bool loopback = false;
  int rate = 44100;
  bool allow3D = true;
  int64_t renderedFrames = 0;
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  Listener listener{this};
  std::vector<AudioPath*> paths;
  std::list<Voice> voices;
  std::map<uint32_t, LoadedInstrument> instruments;
  uint32_t nextDownloadId = 1;
  Segment* primary = nullptr;
  std::vector<Segment*> segments;  // downloaded segments, whose buffers go when the device closes
  int liveBuffers = 0;

  ~EngineCore() { Close(); }

  bool Open() const { return context != nullptr; }

  // OpenAL calls act on whichever context is current, so the public entry points call this before
  // they touch sources or buffers.
  void MakeCurrent() const {
    if (context) alcMakeContextCurrent(context);
  }

  // In loopback the clock is the number of frames rendered, so releases follow the audio and not
  // the wall clock: 22050 frames at 44100 Hz are 0.5 s.
  double Now() const {
    if (loopback) return static_cast<double>(renderedFrames) / rate;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }

  // The order matters: OpenAL refuses to delete a buffer that a source still uses, so the voices
  // go before the buffers. The context is then released and destroyed before its device is closed.
  // A second call returns at once.
  void Close() {
    if (!context) return;
    MakeCurrent();
    for (Voice& v : voices) {
      alSourceStop(v.source);
      alDeleteSources(1, &v.source);
    }
    voices.clear();
    for (auto& [id, inst] : instruments) {
      alDeleteBuffers(static_cast<ALsizei>(inst.buffers.size()), inst.buffers.data());
      liveBuffers -= static_cast<int>(inst.buffers.size());
    }
    instruments.clear();
    for (Segment* segment : segments) {
      alDeleteBuffers(1, &segment->m_buffer);
      // Marks the segment as not downloaded: its own Unload then returns early instead of deleting
      // the buffer again, and Download can upload it anew.
      segment->m_buffer = 0;
      --liveBuffers;
    }
    segments.clear();
    primary = nullptr;
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
    context = nullptr;
    alcCloseDevice(device);
    device = nullptr;
  }

  // Erases the list entry, so a caller that is looping must fetch the next iterator beforehand.
  // Setting buffer 0 also detaches a queue of buffers.
  void FreeVoice(std::list<Voice>::iterator it) {
    alSourceStop(it->source);
    alSourcei(it->source, AL_BUFFER, 0);
    alDeleteSources(1, &it->source);
    voices.erase(it);
  }

  float RolloffFactor() const { return listener.m_applied.flRolloffFactor; }

  // Pushes a path's 3D buffer settings and gain to one voice.
  void PlaceVoice(const Voice& v) {
    const AudioPath& p = *v.path;
    const Buffer3D::Params& b = p.m_buffer.m_applied;
    if (p.m_is3D && b.mode != DS3DMODE_DISABLE) {
      alSourcei(v.source, AL_SOURCE_RELATIVE, b.mode == DS3DMODE_HEADRELATIVE ? AL_TRUE : AL_FALSE);
      // DirectSound's axes are left-handed and OpenAL's right-handed, so z changes sign here, in
      // the velocity and in the listener's vectors.
      alSource3f(v.source, AL_POSITION, b.position.x, b.position.y, -b.position.z);
      alSource3f(v.source, AL_VELOCITY, b.velocity.x, b.velocity.y, -b.velocity.z);
      alSourcef(v.source, AL_REFERENCE_DISTANCE, b.minDistance);
      alSourcef(v.source, AL_MAX_DISTANCE, b.maxDistance);
      alSourcef(v.source, AL_ROLLOFF_FACTOR, RolloffFactor());
    } else {
      // Without 3D the source sits on the listener itself with no rolloff, so neither distance nor
      // direction alters it.
      alSourcei(v.source, AL_SOURCE_RELATIVE, AL_TRUE);
      alSource3f(v.source, AL_POSITION, 0.0f, 0.0f, 0.0f);
      alSource3f(v.source, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
      alSourcef(v.source, AL_ROLLOFF_FACTOR, 0.0f);
    }
  }

  // Multiplies the path's gain by the voice's own and, during a release, by the fade. Halfway
  // through a release the fade is -48 dB, a factor of about 0.004.
  float VoiceGain(const Voice& v, double now) const {
    float g = v.path->m_gain * v.baseGain;
    if (v.releasing) {
      double t = now - v.releaseStart;
      if (v.releaseTime <= 0.0 || t >= v.releaseTime) return 0.0f;
      // Linear in decibels down to -96 dB over the release time.
      g *= static_cast<float>(std::pow(10.0, -96.0 * (t / v.releaseTime) / 20.0));
    }
    return g;
  }

  // A bend of 8192 is the centre. With a range of 2 semitones, 12288 is half way up, so +1
  // semitone, a rate factor of about 1.059.
  void UpdatePitch(Voice& v) {
    const AudioPath::Channel& c = v.path->m_channels[v.pchannel];
    double bendSemis = (c.bend - 8192) / 8192.0 * c.bendRange;
    alSourcef(v.source, AL_PITCH, static_cast<float>(v.pitchBase * std::pow(2.0, bendSemis / 12.0)));
  }

  void ApplyListener() {
    const DS3DLISTENER& l = listener.m_applied;
    alListener3f(AL_POSITION, l.vPosition.x, l.vPosition.y, -l.vPosition.z);
    alListener3f(AL_VELOCITY, l.vVelocity.x, l.vVelocity.y, -l.vVelocity.z);
    float orientation[6] = {l.vOrientFront.x, l.vOrientFront.y, -l.vOrientFront.z,
                            l.vOrientTop.x,   l.vOrientTop.y,   -l.vOrientTop.z};
    alListenerfv(AL_ORIENTATION, orientation);
    // OpenAL rejects a negative Doppler factor, so it is raised to 0, which turns the effect off.
    alDopplerFactor(std::max(0.0f, l.flDopplerFactor));
    // Positions are in world units; sound travels 343.3 m/s, so in units per second it is that
    // divided by the metres per unit.
    float factor = l.flDistanceFactor > 0.0f ? l.flDistanceFactor : 1.0f;
    // At 2 metres per unit sound covers 171.65 units per second.
    alSpeedOfSound(343.3f / factor);
  }

  void PlacePathVoices(const AudioPath* path) {
    for (Voice& v : voices) {
      if (v.path == path) PlaceVoice(v);
    }
  }

  // A voice already in release keeps its first start time, so repeated note offs do not prolong
  // it. Without a release time the source stops at once, but the list entry is left for Pump
  // because the callers are iterating over the list.
  void ReleaseVoice(Voice& v, double now) {
    if (v.releasing) return;
    if (v.releaseTime <= 0.0) {
      v.dead = true;
      alSourceStop(v.source);
      return;
    }
    v.releasing = true;
    v.releaseStart = now;
  }

  // Walks all voices once, frees those that have ended and lowers the gain of those in release.
  // The fade therefore moves in steps, one per call.
  void Pump() {
    if (!Open()) return;
    MakeCurrent();
    double now = Now();
    for (auto it = voices.begin(); it != voices.end();) {
      Voice& v = *it;
      ALint state = AL_STOPPED;
      alGetSourcei(v.source, AL_SOURCE_STATE, &state);
      // A source that was created but not yet played is in the initial state, not the stopped one,
      // so it is not mistaken for a finished voice. A looping source does not stop by itself and
      // needs a release or a stop.
      bool finished = v.dead || state == AL_STOPPED;
      if (!finished && v.releasing && now - v.releaseStart >= v.releaseTime) finished = true;
      if (finished) {
        // The segment has played out, so it no longer counts as the one that the next
        // PlaySegmentEx must stop.
        if (v.segment && primary == v.segment) primary = nullptr;
        auto next = std::next(it);
        FreeVoice(it);
        it = next;
        continue;
      }
      if (v.releasing) alSourcef(v.source, AL_GAIN, VoiceGain(v, now));
      ++it;
    }
  }

  // Starts a voice on a buffer; null when no source is left.
  Voice* StartVoice(AudioPath* path, DWORD pchannel, unsigned buffer, bool loop, float baseGain) {
    unsigned source = 0;
    // Clears an error left by earlier calls, so that the check below sees the result of
    // alGenSources alone.
    alGetError();
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) return nullptr;
    Voice v;
    v.source = source;
    v.path = path;
    v.pchannel = pchannel;
    v.baseGain = baseGain;
    // The voice is stored before its address is taken. A list does not move its elements, so the
    // returned pointer holds until that voice is erased.
    voices.push_back(v);
    Voice& voice = voices.back();
    // Buffer 0 leaves the source empty, which PlaySegmentEx needs before it queues buffers. The
    // caller must start playback itself.
    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    alSourcef(source, AL_GAIN, VoiceGain(voice, Now()));
    PlaceVoice(voice);
    return &voice;
  }

  // A key struck again first releases its earlier voice on the same path and channel, so the old
  // note fades under the new one.
  void NoteOn(AudioPath* path, DWORD pch, int key, int velocity) {
    AudioPath::Channel& c = path->m_channels[pch];
    double now = Now();
    for (Voice& v : voices) {
      if (v.path == path && v.pchannel == pch && v.key == key) ReleaseVoice(v, now);
    }
    // A negative patch means that no instrument is selected, and the note stays silent.
    if (c.patch < 0) return;
    const LoadedInstrument* inst = nullptr;
    // The search does not stop at a match: the map is ordered by id, so of several instruments
    // with the same patch the latest download is used.
    for (auto& [id, candidate] : instruments) {
      if (candidate.patch == static_cast<uint32_t>(c.patch)) inst = &candidate;
    }
    if (!inst) return;
    for (const InstrumentRegion& r : inst->regions) {
      const RegionParams& rp = r.region;
      // Both ends of the key and velocity ranges are included. A region that does not fit, or that
      // names a wave beyond the list, is passed over and the next one is tried.
      if (key < rp.keyLow || key > rp.keyHigh || velocity < rp.velocityLow || velocity > rp.velocityHigh) continue;
      if (rp.waveIndex >= inst->buffers.size()) continue;
      // A region's own articulation replaces the instrument's as a whole.
      const ArticParams& art = r.hasArticulation ? r.articulation : inst->articulation;
      // The sustain level applies from the start of the note. Attenuation is in tenths of a
      // decibel in the upper 16 bits: 60 * 65536 is 6 dB, a factor of about 0.5.
      float gain = VelocityGain(velocity) * SustainGain(art.volume.sustain) *
                   static_cast<float>(std::pow(10.0, -(rp.attenuation / 65536.0) / 200.0));
      bool loop = rp.sampleLoops > 0;
      Voice* v = StartVoice(path, pch, inst->buffers[rp.waveIndex], loop, gain);
      if (!v) return;
      v->key = key;
      v->instrumentId = inst->id;
      v->releaseTime = TimecentsToSeconds(art.volume.release);
      // Rate relative to the key at which the wave sounds unchanged: key 72 with unity note 60
      // gives 2.0, and a fine tune of 100 cents adds one semitone.
      v->pitchBase = std::pow(2.0, (key - rp.unityNote) / 12.0 + rp.fineTune / 1200.0);
      UpdatePitch(*v);
      alSourcePlay(v->source);
      return;  // one region per note
    }
  }

  void NoteOff(AudioPath* path, DWORD pch, int key) {
    double now = Now();
    for (Voice& v : voices) {
      if (v.path == path && v.pchannel == pch && v.key == key) ReleaseVoice(v, now);
    }
  }

  // Cuts the voices without a release, because the path they point to is about to be destroyed or
  // switched off.
  void StopPathVoices(const AudioPath* path) {
    for (auto it = voices.begin(); it != voices.end();) {
      auto next = std::next(it);
      if (it->path == path) {
        if (it->segment && primary == it->segment) primary = nullptr;
        FreeVoice(it);
      }
      it = next;
    }
  }

  void StopSegment(const Segment* segment) {
    for (auto it = voices.begin(); it != voices.end();) {
      auto next = std::next(it);
      if (it->segment == segment) FreeVoice(it);
      it = next;
    }
    // Also covers a primary segment whose voice has already gone from the list.
    if (primary == segment) primary = nullptr;
  }
};

// ---- Buffer3D ---------------------------------------------------------------------------------------

void Buffer3D::Changed(DWORD apply) {
  // A deferred change waits in m_pending for CommitDeferredSettings. An immediate one applies the
  // whole pending set, including values deferred earlier.
  if (apply != DS3D_IMMEDIATE) return;
  m_applied = m_pending;
  if (m_path->m_core->Open()) {
    m_path->m_core->MakeCurrent();
    m_path->m_core->PlacePathVoices(m_path);
  }
}

HRESULT Buffer3D::SetMode(DWORD mode, DWORD apply) {
  if (mode > DS3DMODE_DISABLE) return E_INVALIDARG;
  m_pending.mode = mode;
  Changed(apply);
  return S_OK;
}

HRESULT Buffer3D::SetPosition(float x, float y, float z, DWORD apply) {
  m_pending.position = {x, y, z};
  Changed(apply);
  return S_OK;
}

HRESULT Buffer3D::SetVelocity(float x, float y, float z, DWORD apply) {
  m_pending.velocity = {x, y, z};
  Changed(apply);
  return S_OK;
}

HRESULT Buffer3D::SetMinDistance(float distance, DWORD apply) {
  // Written as a negated comparison so that NaN is refused along with zero and negative distances.
  if (!(distance > 0.0f)) return E_INVALIDARG;
  m_pending.minDistance = distance;
  Changed(apply);
  return S_OK;
}

HRESULT Buffer3D::SetMaxDistance(float distance, DWORD apply) {
  if (!(distance > 0.0f)) return E_INVALIDARG;
  m_pending.maxDistance = distance;
  Changed(apply);
  return S_OK;
}

// ---- Listener -----------------------------------------------------------------------------------------

HRESULT Listener::SetDistanceFactor(float metresPerUnit, DWORD apply) {
  if (!(metresPerUnit > 0.0f)) return E_INVALIDARG;
  m_pending.flDistanceFactor = metresPerUnit;
  if (apply == DS3D_IMMEDIATE) {
    // Unlike the setters of Buffer3D, this applies the one field, so other deferred listener
    // settings stay pending.
    m_applied.flDistanceFactor = metresPerUnit;
    if (m_core->Open()) {
      m_core->MakeCurrent();
      m_core->ApplyListener();
    }
  }
  return S_OK;
}

HRESULT Listener::GetAllParameters(DS3DLISTENER* params) const {
  // The caller must fill in dwSize before the call, as with DirectSound structures.
  if (!params || params->dwSize < sizeof(DS3DLISTENER)) return E_INVALIDARG;
  *params = m_applied;
  return S_OK;
}

HRESULT Listener::SetAllParameters(const DS3DLISTENER& params, DWORD apply) {
  m_pending = params;
  // The size is set here whatever the caller passed, so that copies handed out by GetAllParameters
  // carry the right one.
  m_pending.dwSize = sizeof(DS3DLISTENER);
  if (apply == DS3D_IMMEDIATE) {
    m_applied = m_pending;
    if (m_core->Open()) {
      m_core->MakeCurrent();
      m_core->ApplyListener();
      // The rolloff factor is a property of each source in OpenAL, not of the listener, so the
      // voices of every path must be updated too.
      for (const AudioPath* p : m_core->paths) m_core->PlacePathVoices(p);
    }
  }
  return S_OK;
}

HRESULT Listener::CommitDeferredSettings() {
  if (!m_core->Open()) return S_OK;
  m_core->MakeCurrent();
  // Holds back the changes until alProcessUpdatesSOFT, so the listener and all sources move
  // together and no mixed block hears half of the update.
  alDeferUpdatesSOFT();
  m_applied = m_pending;
  m_core->ApplyListener();
  for (AudioPath* p : m_core->paths) {
    p->m_buffer.m_applied = p->m_buffer.m_pending;
    m_core->PlacePathVoices(p);
  }
  alProcessUpdatesSOFT();
  // Gives a caller that commits regularly its cleanup and release fades without a separate Pump.
  m_core->Pump();
  return S_OK;
}

// ---- AudioPath ----------------------------------------------------------------------------------------

AudioPath::AudioPath(std::shared_ptr<EngineCore> core, bool is3D, DWORD pchannels, bool active)
    : m_core(std::move(core)), m_is3D(is3D), m_active(active), m_channels(pchannels) {
  // Registration lets a commit or a listener change reach this path; the destructor takes the
  // entry out again.
  m_core->paths.push_back(this);
}

AudioPath::~AudioPath() {
  // Voices hold a plain pointer to this path, so they must go first. After a close there are none
  // left, but the entry in paths still has to be removed.
  if (m_core->Open()) {
    m_core->MakeCurrent();
    m_core->StopPathVoices(this);
  }
  auto& paths = m_core->paths;
  paths.erase(std::remove(paths.begin(), paths.end(), this), paths.end());
}

Listener* AudioPath::GetListener() { return m_core->Open() ? &m_core->listener : nullptr; }

HRESULT AudioPath::SetVolume(LONG hundredthsOfDb, DWORD) {
  // The range is full level down to -96 dB; nothing above 0 is accepted, so a path cannot amplify.
  if (hundredthsOfDb > 0 || hundredthsOfDb < -9600) return E_INVALIDARG;
  m_gain = MillibelsToGain(hundredthsOfDb);
  if (m_core->Open()) {
    m_core->MakeCurrent();
    double now = m_core->Now();
    // VoiceGain is worked out anew for each voice, so one in release continues its fade from the
    // new volume instead of jumping back to full level.
    for (const Voice& v : m_core->voices) {
      if (v.path == this) alSourcef(v.source, AL_GAIN, m_core->VoiceGain(v, now));
    }
  }
  return S_OK;
}

HRESULT AudioPath::Activate(bool active) {
  // Switching off cuts the sounding voices. Switching on again does not bring them back, it only
  // lets new ones start.
  if (!active && m_active && m_core->Open()) {
    m_core->MakeCurrent();
    m_core->StopPathVoices(this);
  }
  m_active = active;
  return S_OK;
}

HRESULT AudioPath::SendPMsg(const MidiMessage& m) {
  if (!m_core->Open()) return CO_E_NOTINITIALIZED;
  if (m.pchannel >= m_channels.size()) return E_INVALIDARG;
  // An inactive path accepts the message but drops it, so bends and controllers sent meanwhile are
  // not remembered. Patch messages are stored even then.
  if (!m_active) return S_OK;
  m_core->MakeCurrent();
  Channel& c = m_channels[m.pchannel];
  int data1 = m.byte1 & 0x7F;
  int data2 = m.byte2 & 0x7F;
  // The channel bits of the status byte are ignored; pchannel alone selects the channel.
  switch (m.status & 0xF0) {
    case 0x90:
      // In MIDI a note on with velocity 0 means note off, hence the fall through to the next case.
      if (data2 > 0) {
        m_core->NoteOn(this, m.pchannel, data1, data2);
        break;
      }
      [[fallthrough]];
    case 0x80:
      m_core->NoteOff(this, m.pchannel, data1);
      break;
    case 0xE0:
      // Two 7-bit halves, the low one first: 0 and 64 give 8192, the centre.
      c.bend = data1 | data2 << 7;
      for (Voice& v : m_core->voices) {
        // Segment voices have key -1 and are left out, so channel messages act on notes alone.
        if (v.path == this && v.pchannel == m.pchannel && v.key >= 0) m_core->UpdatePitch(v);
      }
      break;
    case 0xB0:
      // Controllers 101 and 100 select a registered parameter, and controller 6 then sets its
      // value. Parameter 0, 0 is the bend range in semitones; data for others is ignored. A new
      // range is heard from the next bend or note.
      if (data1 == 101) {
        c.rpnMsb = data2;
      } else if (data1 == 100) {
        c.rpnLsb = data2;
      } else if (data1 == 6 && c.rpnMsb == 0 && c.rpnLsb == 0) {
        c.bendRange = data2;
      } else if (data1 == 120 || data1 == 123) {
        // All sound off and all notes off are treated alike: the notes go through their normal
        // release.
        double now = m_core->Now();
        for (Voice& v : m_core->voices) {
          if (v.path == this && v.pchannel == m.pchannel && v.key >= 0) m_core->ReleaseVoice(v, now);
        }
      }
      break;
    default:
      break;
  }
  m_core->Pump();
  return S_OK;
}

HRESULT AudioPath::SendPMsg(const PatchMessage& m) {
  if (!m_core->Open()) return CO_E_NOTINITIALIZED;
  if (m.pchannel >= m_channels.size()) return E_INVALIDARG;
  // Must match the layout of the patch in the instrument data, which NoteOn compares with it. Bank
  // 1, 0 with instrument 5 gives 0x10005. Sounding notes keep their instrument.
  m_channels[m.pchannel].patch =
      static_cast<int32_t>((m.bankMsb & 0x7Fu) << 16 | (m.bankLsb & 0x7Fu) << 8 | (m.instrument & 0x7Fu));
  return S_OK;
}

HRESULT AudioPath::DownloadInstrument(DWORD pchannel, const InstrumentData& inst, uint32_t* downloadId) {
  if (!m_core->Open()) return CO_E_NOTINITIALIZED;
  // The channel is checked but not stored: the instrument goes into the shared core, where any
  // path can select it by patch.
  if (pchannel >= m_channels.size() || !downloadId) return E_INVALIDARG;
  if (inst.waveCount > 0 && !inst.waves) return E_INVALIDARG;
  if (inst.regionCount > 0 && !inst.regions) return E_INVALIDARG;
  // All waves are checked before anything is created, so a refused instrument leaves no buffers
  // behind. Requiring one whole block also means that no wave ends up empty.
  for (uint32_t i = 0; i < inst.waveCount; ++i) {
    const InstrumentWave& w = inst.waves[i];
    if (!IsPlayablePcm(w.format) || !w.data || w.length < w.format.nBlockAlign) return E_INVALIDARG;
  }
  m_core->MakeCurrent();
  LoadedInstrument loaded;
  // Ids start at 1, which leaves 0 free to mark voices without an instrument.
  loaded.id = m_core->nextDownloadId++;
  loaded.patch = inst.patch;
  loaded.articulation = inst.articulation;
  loaded.regions.assign(inst.regions, inst.regions + inst.regionCount);
  for (uint32_t i = 0; i < inst.waveCount; ++i) {
    const InstrumentWave& w = inst.waves[i];
    unsigned buffer = 0;
    alGetError();
    alGenBuffers(1, &buffer);
    // The buffers made so far belong to no stored instrument yet, so they must be deleted and
    // uncounted here.
    if (alGetError() != AL_NO_ERROR) {
      alDeleteBuffers(static_cast<ALsizei>(loaded.buffers.size()), loaded.buffers.data());
      m_core->liveBuffers -= static_cast<int>(loaded.buffers.size());
      return E_OUTOFMEMORY;
    }
    ++m_core->liveBuffers;
    loaded.buffers.push_back(buffer);
    // 3D voices need mono buffers; every wave is kept as 16-bit mono.
    std::vector<int16_t> mono(w.length / w.format.nBlockAlign);
    ToMono16(w.format, w.data, w.length, mono.data());
    // The size is in bytes, two per sample. OpenAL copies the data, so the temporary vector may
    // go.
    alBufferData(buffer, AL_FORMAT_MONO16, mono.data(), static_cast<ALsizei>(mono.size() * 2),
                 static_cast<ALsizei>(w.format.nSamplesPerSec));
  }
  *downloadId = loaded.id;
  m_core->instruments.emplace(loaded.id, std::move(loaded));
  return S_OK;
}

HRESULT AudioPath::UnloadInstrument(uint32_t downloadId) {
  auto it = m_core->instruments.find(downloadId);
  if (it == m_core->instruments.end()) return E_INVALIDARG;
  m_core->MakeCurrent();
  // Voices still playing this instrument are cut first, since their buffers cannot be deleted
  // while attached.
  for (auto v = m_core->voices.begin(); v != m_core->voices.end();) {
    auto next = std::next(v);
    if (v->instrumentId == downloadId) m_core->FreeVoice(v);
    v = next;
  }
  alDeleteBuffers(static_cast<ALsizei>(it->second.buffers.size()), it->second.buffers.data());
  m_core->liveBuffers -= static_cast<int>(it->second.buffers.size());
  m_core->instruments.erase(it);
  return S_OK;
}

// Includes segment voices and notes in release, but not dead ones, which are silent and wait for
// Pump.
int AudioPath::VoiceCount() const {
  int n = 0;
  for (const Voice& v : m_core->voices) {
    if (v.path == this && !v.dead) ++n;
  }
  return n;
}

// ---- Segment and loader -------------------------------------------------------------------------------

Segment::~Segment() { Unload(); }

HRESULT Segment::SetRepeats(DWORD repeats) {
  // Read when playback starts, so a segment that is already playing keeps its old count.
  m_repeats = repeats;
  return S_OK;
}

double Segment::LengthSeconds() const {
  // The length of a single pass, without repeats. An empty format gives 0 instead of a division by
  // zero.
  if (m_format.nBlockAlign == 0 || m_format.nSamplesPerSec == 0) return 0.0;
  return static_cast<double>(m_data.size() / m_format.nBlockAlign) / m_format.nSamplesPerSec;
}

HRESULT Segment::Download(AudioPath* path) {
  if (!path) return E_INVALIDARG;
  // A second call keeps the existing buffer, in the form chosen for the first path.
  if (m_buffer != 0) return S_OK;
  if (!path->m_core->Open()) return CO_E_NOTINITIALIZED;
  m_core = path->m_core;
  m_core->MakeCurrent();
  alGetError();
  alGenBuffers(1, &m_buffer);
  if (alGetError() != AL_NO_ERROR) {
    m_buffer = 0;
    m_core.reset();
    return E_OUTOFMEMORY;
  }
  ++m_core->liveBuffers;
  m_core->segments.push_back(this);
  const ALsizei rate = static_cast<ALsizei>(m_format.nSamplesPerSec);
  // OpenAL does not position stereo buffers, so a 3D path needs the wave mixed down to mono. Other
  // paths keep stereo data as it is.
  if (path->Is3D() || m_format.nChannels == 1) {
    std::vector<int16_t> mono(m_data.size() / m_format.nBlockAlign);
    ToMono16(m_format, m_data.data(), static_cast<uint32_t>(m_data.size()), mono.data());
    alBufferData(m_buffer, AL_FORMAT_MONO16, mono.data(), static_cast<ALsizei>(mono.size() * 2), rate);
  } else {
    ALenum format = m_format.wBitsPerSample == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16;
    alBufferData(m_buffer, format, m_data.data(), static_cast<ALsizei>(m_data.size()), rate);
  }
  return S_OK;
}

HRESULT Segment::Unload() {
  if (m_buffer == 0) return S_FALSE;
  if (m_core->Open()) {
    m_core->MakeCurrent();
    // Stops the voices first, because a buffer in use cannot be deleted.
    m_core->StopSegment(this);
    alDeleteBuffers(1, &m_buffer);
    --m_core->liveBuffers;
    auto& list = m_core->segments;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
  m_buffer = 0;
  // Letting go of the core allows a later download to a path of another performance.
  m_core.reset();
  return S_OK;
}

HRESULT Loader::LoadSegmentFromFile(const std::string& path, std::unique_ptr<Segment>* segment) {
  if (!segment) return E_INVALIDARG;
  std::ifstream in(path, std::ios::binary);
  if (!in) return DMUS_E_LOADER_FAILEDOPEN;
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  WAVEFORMATEX format;
  const uint8_t* data = nullptr;
  uint32_t length = 0;
  if (!ParseRiffWave(bytes.data(), bytes.size(), &format, &data, &length)) return DMUS_E_LOADER_FORMATNOTSUPPORTED;
  std::unique_ptr<Segment> s(new Segment());
  s->m_format = format;
  // The samples are copied, so the segment depends on neither the file nor the local bytes. The
  // caller's pointer is replaced only after everything has succeeded.
  s->m_data.assign(data, data + length);
  *segment = std::move(s);
  return S_OK;
}

// The loader keeps no reference, so there is nothing to release: the segment stays with its owner.
HRESULT Loader::ReleaseObject(Segment* segment) { return segment ? S_OK : E_INVALIDARG; }

// ---- Performance --------------------------------------------------------------------------------------

Performance::Performance() : m_core(std::make_shared<EngineCore>()) {}

Performance::~Performance() { CloseDown(); }

HRESULT Performance::InitAudio(HWND, DWORD defaultPathType, DWORD pchannels, DWORD) {
  if (m_core->Open()) return E_FAIL;
  DeviceOptions options = g_options;
  bool want3D = defaultPathType == DMUS_APATH_DYNAMIC_3D;
  // Checked before the path type is validated, so a refused 3D request fails with E_FAIL and a
  // caller can try again with a stereo path.
  if (want3D && options.refuse3D) return E_FAIL;
  if (defaultPathType != DMUS_APATH_DYNAMIC_3D && defaultPathType != DMUS_APATH_DYNAMIC_STEREO &&
      defaultPathType != DMUS_APATH_DYNAMIC_MONO) {
    return E_INVALIDARG;
  }
  EngineCore& c = *m_core;
  c.loopback = options.loopback;
  c.rate = options.sampleRate > 0 ? options.sampleRate : 44100;
  c.allow3D = !options.refuse3D;
  if (c.loopback) {
    c.device = alcLoopbackOpenDeviceSOFT(nullptr);
    if (!c.device) return DSERR_NODRIVER;
    // Stereo floats fix the layout that RenderLoopback writes: two values per frame.
    ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                      ALC_FREQUENCY, c.rate, ALC_HRTF_SOFT, ALC_FALSE, 0};
    c.context = alcCreateContext(c.device, attrs);
  } else {
    c.device = alcOpenDevice(nullptr);
    if (!c.device) return DSERR_NODRIVER;
    ALCint attrs[] = {ALC_HRTF_SOFT, ALC_FALSE, 0};
    c.context = alcCreateContext(c.device, attrs);
  }
  if (!c.context) {
    // Close does nothing without a context, so the device must be closed here; a later InitAudio
    // can then try again.
    alcCloseDevice(c.device);
    c.device = nullptr;
    return DSERR_NODRIVER;
  }
  c.MakeCurrent();
  // DirectSound's distance law: full level inside the minimum distance, -6 dB per doubling beyond.
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  c.renderedFrames = 0;
  c.start = std::chrono::steady_clock::now();
  // Each opening starts from the default listener, so settings made before it are lost.
  c.listener.m_pending = DS3DLISTENER();
  c.listener.m_applied = DS3DLISTENER();
  c.ApplyListener();
  m_defaultPath.reset(new AudioPath(m_core, defaultPathType == DMUS_APATH_DYNAMIC_3D,
                                    std::max<DWORD>(pchannels, 1), true));
  return S_OK;
}

AudioPath* Performance::GetDefaultAudioPath() { return m_core->Open() ? m_defaultPath.get() : nullptr; }

HRESULT Performance::CreateStandardAudioPath(DWORD type, DWORD pchannels, bool activate,
                                             std::unique_ptr<AudioPath>* path) {
  if (!path) return E_INVALIDARG;
  if (!m_core->Open()) return CO_E_NOTINITIALIZED;
  if (type == DMUS_APATH_DYNAMIC_3D && !m_core->allow3D) return E_FAIL;
  if (type != DMUS_APATH_DYNAMIC_3D && type != DMUS_APATH_DYNAMIC_STEREO && type != DMUS_APATH_DYNAMIC_MONO) {
    return E_INVALIDARG;
  }
  path->reset(new AudioPath(m_core, type == DMUS_APATH_DYNAMIC_3D, std::max<DWORD>(pchannels, 1), activate));
  return S_OK;
}

HRESULT Performance::PlaySegmentEx(Segment* segment, DWORD, AudioPath* path) {
  if (!segment || !path) return E_INVALIDARG;
  if (!m_core->Open()) return CO_E_NOTINITIALIZED;
  // The buffer exists only in the context it was downloaded to, so a segment from another
  // performance is refused.
  if (!segment->IsDownloaded() || segment->m_core != m_core) return E_FAIL;
  EngineCore& c = *m_core;
  c.MakeCurrent();
  // One segment plays at a time: the previous one is cut, even when the new path turns out to be
  // inactive and nothing starts.
  if (c.primary) c.StopSegment(c.primary);
  c.StopSegment(segment);
  if (!path->IsActive()) return S_OK;
  bool forever = segment->m_repeats == DMUS_SEG_REPEAT_INFINITE;
  // Endless play uses the source's looping flag. A finite count starts with an empty source, to be
  // filled by the queue below.
  Voice* v = c.StartVoice(path, 0, forever ? segment->m_buffer : 0, forever, 1.0f);
  if (!v) return E_OUTOFMEMORY;
  v->segment = segment;
  if (!forever) {
    // A finite repeat count plays the wave that many times more.
    DWORD plays = std::min<DWORD>(segment->m_repeats, 1000) + 1;
    // The same buffer is queued once per pass: 2 repeats give 3 entries, and the cap of 1000 keeps
    // the queue at 1001 at most.
    std::vector<ALuint> queue(plays, segment->m_buffer);
    alSourceQueueBuffers(v->source, static_cast<ALsizei>(queue.size()), queue.data());
  }
  alSourcePlay(v->source);
  c.primary = segment;
  return S_OK;
}

HRESULT Performance::Stop(Segment* segment, DWORD) {
  if (!m_core->Open()) return S_OK;
  m_core->MakeCurrent();
  // A null segment means everything, notes included, and they are cut without a release.
  if (segment) {
    m_core->StopSegment(segment);
    return S_OK;
  }
  while (!m_core->voices.empty()) m_core->FreeVoice(m_core->voices.begin());
  m_core->primary = nullptr;
  return S_OK;
}

void Performance::CloseDown() {
  // The default path goes while the context is still open, so that its voices are freed in the
  // usual way. Paths held by callers remain and find the core closed.
  m_defaultPath.reset();
  m_core->Close();
}

void Performance::Pump() { m_core->Pump(); }

bool Performance::IsLoopback() const { return m_core->loopback; }

bool Performance::RenderLoopback(float* out, int frames) {
  EngineCore& c = *m_core;
  if (!c.Open() || !c.loopback || !out || frames < 0) return false;
  c.MakeCurrent();
  // Short blocks let Pump advance the fades and the clock in fine steps: 1000 frames are rendered
  // as 256, 256, 256 and 232. The caller's array must hold two floats per frame.
  while (frames > 0) {
    int n = std::min(frames, 256);
    alcRenderSamplesSOFT(c.device, out, n);
    out += 2 * n;
    frames -= n;
    c.renderedFrames += n;
    c.Pump();
  }
  return true;
}

int Performance::SampleRate() const { return m_core->rate; }

// Dead voices count here until Pump frees them, as their sources still exist.
int Performance::LiveSourceCount() const { return static_cast<int>(m_core->voices.size()); }

int Performance::LiveBufferCount() const { return m_core->liveBuffers; }

}  // namespace plat::audio
