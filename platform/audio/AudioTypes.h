#pragma once
// Plain data of our DirectMusic/DirectSound-shaped sound layer: result codes, the wave format record,
// the 3D listener block, the instrument model (waves, regions, articulations) and the constants the
// sound code passes. Nothing here needs OpenAL, so code above the layer can hold these records.

#include <cstdint>

#include "platform/gfx/D3D8Types.h"  // HRESULT, HWND, D3DVECTOR

typedef int32_t LONG;

// ---- Result codes -----------------------------------------------------------------------------------
constexpr HRESULT DMUS_E_LOADER_FAILEDOPEN = static_cast<HRESULT>(0x88781182u);
constexpr HRESULT DMUS_E_LOADER_FORMATNOTSUPPORTED = static_cast<HRESULT>(0x88781183u);
constexpr HRESULT DSERR_NODRIVER = static_cast<HRESULT>(0x88780078u);
constexpr HRESULT CO_E_NOTINITIALIZED = static_cast<HRESULT>(0x800401F0u);

// ---- Audio path types and flags ---------------------------------------------------------------------
constexpr DWORD DMUS_APATH_DYNAMIC_3D = 6;
constexpr DWORD DMUS_APATH_DYNAMIC_MONO = 7;
constexpr DWORD DMUS_APATH_DYNAMIC_STEREO = 8;
constexpr DWORD DMUS_AUDIOF_ALL = 0x3F;
constexpr DWORD DMUS_PCHANNEL_ALL = 0xFFFFFFFBu;
constexpr DWORD DMUS_PMSGF_REFTIME = 2;
constexpr DWORD DMUS_SEGF_BEAT = 0x1000;
constexpr DWORD DMUS_SEG_REPEAT_INFINITE = 0xFFFFFFFFu;

// ---- 3D buffer and listener -------------------------------------------------------------------------
constexpr DWORD DS3D_IMMEDIATE = 0;
constexpr DWORD DS3D_DEFERRED = 1;
constexpr DWORD DS3DMODE_NORMAL = 0;
constexpr DWORD DS3DMODE_HEADRELATIVE = 1;
constexpr DWORD DS3DMODE_DISABLE = 2;

// The listener's parameter block. Coordinates are left-handed (+z forward, +y up), as the callers
// compute them.
struct DS3DLISTENER {
  DWORD dwSize = 64;
  D3DVECTOR vPosition{0.0f, 0.0f, 0.0f};
  D3DVECTOR vVelocity{0.0f, 0.0f, 0.0f};
  D3DVECTOR vOrientFront{0.0f, 0.0f, 1.0f};
  D3DVECTOR vOrientTop{0.0f, 1.0f, 0.0f};
  float flDistanceFactor = 1.0f;  // metres per world unit
  float flRolloffFactor = 1.0f;
  float flDopplerFactor = 1.0f;
};

// ---- Waves --------------------------------------------------------------------------------------------
constexpr WORD WAVE_FORMAT_PCM = 1;

struct WAVEFORMATEX {
  WORD wFormatTag = 0;
  WORD nChannels = 0;
  DWORD nSamplesPerSec = 0;
  DWORD nAvgBytesPerSec = 0;
  WORD nBlockAlign = 0;
  WORD wBitsPerSample = 0;
  WORD cbSize = 0;
};

// True for the formats the synthesiser and the segment player accept: PCM, 1 or 2 channels, 8-bit
// unsigned or 16-bit signed samples, a rate above 0 and a block align that matches.
bool IsPlayablePcm(const WAVEFORMATEX& format);

// ---- Instruments ----------------------------------------------------------------------------------------
// Articulation values in DLS units with the value in the upper 16 bits: times in timecents
// (0x80000000 means no time at all), sustain in tenths of a percent.
struct ArticParams {
  int32_t lfoFrequency = 0;
  int32_t lfoDelay = 0;
  int32_t lfoVolumeScale = 0;
  int32_t lfoPitchScale = 0;
  int32_t lfoModWheelToVolume = 0;
  int32_t lfoModWheelToPitch = 0;
  struct Envelope {
    int32_t attack = 0;
    int32_t decay = 0;
    int32_t sustain = 0;
    int32_t release = 0;
    int32_t velocityToAttack = 0;
    int32_t keyToDecay = 0;
  };
  Envelope volume;
  Envelope pitch;
  int32_t pitchRange = 0;
  int32_t defaultPan = 0;
};

// One key and velocity range of an instrument, playing one wave.
struct RegionParams {
  WORD keyLow = 0, keyHigh = 127;
  WORD velocityLow = 0, velocityHigh = 127;
  WORD unityNote = 60;
  int16_t fineTune = 0;       // cents
  int32_t attenuation = 0;    // DLS attenuation units (upper 16 bits: 1/10 dB)
  uint32_t waveIndex = 0;     // index into the instrument's waves
  uint32_t sampleLoops = 0;   // 0 or 1
  uint32_t loopType = 0;      // 0: forward
  uint32_t loopStart = 0;     // samples
  uint32_t loopLength = 0;    // samples
};

// One wave of an instrument: the caller keeps the sample bytes alive for the download call only.
struct InstrumentWave {
  WAVEFORMATEX format;
  const uint8_t* data = nullptr;
  uint32_t length = 0;  // bytes
};

struct InstrumentRegion {
  RegionParams region;
  bool hasArticulation = false;
  ArticParams articulation;
};

// What a download hands to the synthesiser: the patch (bank MSB << 16 | bank LSB << 8 | program),
// its waves, its regions and its global articulation.
struct InstrumentData {
  uint32_t patch = 0;
  const InstrumentWave* waves = nullptr;
  uint32_t waveCount = 0;
  const InstrumentRegion* regions = nullptr;
  uint32_t regionCount = 0;
  ArticParams articulation;
};

namespace plat::audio {

// How the next engine opens its output: the system's default device, or a loopback device that
// renders into memory when asked (tests). A test may also refuse 3D audio paths.
struct DeviceOptions {
  bool loopback = false;
  int sampleRate = 44100;
  bool refuse3D = false;
};
void SetDeviceOptions(const DeviceOptions& options);
DeviceOptions GetDeviceOptions();

}  // namespace plat::audio
