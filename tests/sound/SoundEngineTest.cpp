// The sound engine rendered through a loopback device: start and failure, the six instruments at
// their pitches and envelopes, train paths in 3D, and ride music.

#include <gtest/gtest.h>

#include <cstdlib>

#include "app/core/MovakApp.h"
#include "edition1/E1SoundTables.h"
#include "sound/AudioPathSlot.h"
#include "sound/MusicTrack.h"
#include "sound/SoundSystem.h"
#include "sound/TrainSound.h"
#include "tests/sound/SoundFixtures.h"

using namespace soundtest;

namespace {

// No user configuration may change the rendering, and no real device is ever opened.
const bool kEnvironment = [] {
  // Runs during static initialisation, before any test can open a device; the final 1 replaces a
  // value already in the environment.
  setenv("ALSOFT_CONF", "/dev/null", 1);
  setenv("ALSOFT_DRIVERS", "qv-no-such-driver", 1);
  return true;
}();

constexpr int kRate = 44100;

// theApp is one global object shared by the tests, so SetUp writes a new game folder and puts back
// every setting that a test may change. A test may still alter files or options before it calls
// Start, since the engine reads them only then.
class SoundEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kEnvironment);
    WriteFile(m_game.path() / "DATA" / "CSS1.DAT", MakeToneBank());
    // 5512 frames at 22050 Hz last 0.25 s. The bank has no 300 Hz tone, so music and instruments
    // can be told apart in a rendering.
    WriteFile(m_game.path() / "DATA" / "css3.dat", MakeWave(Sine16(300.0, 22050, 5512), 1, 22050, 16));
    plat::audio::DeviceOptions options;
    options.loopback = true;
    options.sampleRate = kRate;
    plat::audio::SetDeviceOptions(options);
    theApp.m_gameDir = m_game.path().string();
    // A start without 3D sets this flag to 1, which would otherwise carry over into the next test.
    theApp.m_no3D = 0;
    theApp.m_sfxVolume = 0;
    theApp.m_sfxTrack = theApp.m_sfxLift = theApp.m_sfxPeople = theApp.m_sfxBrakes = 1;
  }
  void TearDown() override {
    // Also runs after tests whose start failed or that already stopped the engine. The device
    // options go back to their defaults only once the engine is down.
    theApp.StopSoundEngine();
    plat::audio::SetDeviceOptions({});
    theApp.m_no3D = 0;
  }

  void Start() { ASSERT_EQ(theApp.StartSoundEngine(nullptr), 0); }
  plat::audio::Performance& Perf() { return *theApp.m_pSoundSystem->GetPerformance(); }
  // Returns interleaved stereo, left sample first: 0.2 s gives 8820 frames, or 17640 floats.
  // Successive calls return successive stretches of sound, so a test can send an event between two
  // calls and compare them.
  std::vector<float> Render(double seconds) {
    std::vector<float> out(2 * static_cast<size_t>(seconds * kRate));
    EXPECT_TRUE(Perf().RenderLoopback(out.data(), static_cast<int>(out.size() / 2)));
    return out;
  }
  // Adds the power of both channels, so that the result does not hang on where the sound is
  // panned.
  static double Both(const std::vector<float>& s, double hz) {
    return TonePower(s, 0, hz, kRate) + TonePower(s, 1, hz, kRate);
  }

  TempFolder m_game{"qv-sound-game"};
};

TEST_F(SoundEngine, WithoutAudioDeviceStaysOff) {
  // Drops the loopback option set by SetUp, so the start looks for a real device and finds none,
  // because the driver list names no existing driver.
  plat::audio::SetDeviceOptions({});
  EXPECT_EQ(theApp.StartSoundEngine(nullptr), DSERR_NODRIVER);
  EXPECT_EQ(theApp.m_soundReady, 0);
  theApp.StopSoundEngine();
  EXPECT_EQ(theApp.m_pSoundSystem, nullptr);
  // With no sound system to work on, Create gives null instead of a train sound.
  EXPECT_EQ(CTrainSound::Create(theApp.m_pSoundSystem), nullptr);
}

TEST_F(SoundEngine, StartsWithListenerAndSixInstruments) {
  Start();
  ASSERT_NE(theApp.m_pDefaultAudioPath, nullptr);
  EXPECT_NE(theApp.m_pListener, nullptr);
  EXPECT_FLOAT_EQ(theApp.m_listenerParams.flDistanceFactor, 0.48768f);
  EXPECT_EQ(theApp.m_pDefaultAudioPath->GetDownloadCount(), 6u);
  EXPECT_NE(theApp.m_pDefaultAudioPath->Get3DBuffer(), nullptr);
}

TEST_F(SoundEngine, DamagedOrMissingBankLeavesSoundOff) {
  // Replaces the good bank from SetUp. The sample count is in the first four bytes, so this bank
  // claims to have no samples.
  WriteFile(m_game.path() / "DATA" / "CSS1.DAT", std::vector<uint8_t>(1000, 0));
  EXPECT_EQ(theApp.StartSoundEngine(nullptr), DMUS_E_LOADER_FAILEDOPEN);
  EXPECT_EQ(theApp.m_pSoundSystem, nullptr);
  // The second start follows without a stop in between: a failed start must leave no sound system
  // behind. An unreachable bank gives the same code as a damaged one.
  theApp.m_gameDir.clear();
  EXPECT_EQ(theApp.StartSoundEngine(nullptr), DMUS_E_LOADER_FAILEDOPEN);
}

TEST_F(SoundEngine, WithoutThreeDStartsInStereoAndSetsNo3D) {
  plat::audio::DeviceOptions options;
  options.loopback = true;
  options.refuse3D = true;
  plat::audio::SetDeviceOptions(options);
  Start();
  // The flag is an output here: SetUp cleared it and the start set it after the device refused 3D.
  // Train sounds can still be created, but their slots have no 3D buffer.
  EXPECT_EQ(theApp.m_no3D, 1);
  EXPECT_EQ(theApp.m_pListener, nullptr);
  auto train = CTrainSound::Create(theApp.m_pSoundSystem);
  ASSERT_NE(train, nullptr);
  EXPECT_EQ(train->GetSlot()->Get3DBuffer(), nullptr);
}

// Each pchannel of a train path plays its instrument's sample at the pitch its unity note gives.
TEST_F(SoundEngine, TrainChannelsPlayTheirInstruments) {
  Start();
  // Note 60 sounds an octave below a unity note of 72, which halves the frequency: 700 Hz is heard
  // as 350. Where both columns agree, the unity note is 60.
  const struct {
    DWORD pchannel;
    double heard;  // Hz
    double own;    // the sample's own frequency
  } cases[] = {{2, 500, 500}, {3, 350, 700}, {4, 450, 900}, {5, 750, 1500}, {6, 1100, 1100}, {7, 1300, 1300}};
  for (const auto& c : cases) {
    // The train sound dies at the end of each pass and takes its voice with it, so the next
    // measurement hears one instrument alone.
    auto train = CTrainSound::Create(theApp.m_pSoundSystem);
    ASSERT_NE(train, nullptr);
    train->SendMidi(c.pchannel, 0x90, 60, 127);
    auto s = Render(0.2);
    double heard = Both(s, c.heard);
    EXPECT_GT(heard, 1e-4) << "pchannel " << c.pchannel;
    // Where the sample plays at its own pitch, this check would compare a tone with itself and
    // fail.
    if (c.own != c.heard) {
      EXPECT_LT(Both(s, c.own), heard / 100) << "pchannel " << c.pchannel;
    }
    for (double other : {500.0, 700.0, 900.0, 1100.0, 1300.0, 1500.0}) {
      if (other != c.heard && other != c.own) {
        // A hundredth of the power is 20 dB less, or a tenth of the amplitude.
        EXPECT_LT(Both(s, other), heard / 100) << c.pchannel << " " << other;
      }
    }
  }
}

// The first edition's instruments exchange the samples of pchannels 3 and 4.
TEST_F(SoundEngine, FirstEditionInstrumentsExchangeTheRunningSamples) {
  // The start builds the instruments from this table, so it must be set first. Putting null back
  // straight afterwards keeps it out of later tests and does not alter the instruments already
  // made.
  theApp.m_soundInstruments = kE1SoundInstruments;
  Start();
  theApp.m_soundInstruments = nullptr;
  const struct {
    DWORD pchannel;
    double heard, other;  // Hz: its sample at unity note 72, and the sample it no longer plays
  } cases[] = {{3, 450, 350}, {4, 350, 450}};
  for (const auto& c : cases) {
    auto train = CTrainSound::Create(theApp.m_pSoundSystem);
    ASSERT_NE(train, nullptr);
    train->SendMidi(c.pchannel, 0x90, 60, 127);
    auto s = Render(0.2);
    const double heard = Both(s, c.heard);
    EXPECT_GT(heard, 1e-4) << "pchannel " << c.pchannel;
    EXPECT_LT(Both(s, c.other), heard / 100) << "pchannel " << c.pchannel;
  }
}

TEST_F(SoundEngine, FullPitchBendIsOneOctave) {
  Start();
  auto train = CTrainSound::Create(theApp.m_pSoundSystem);
  ASSERT_NE(train, nullptr);
  train->SendMidi(3, 0x90, 60, 127);
  auto base = Render(0.2);
  // Two data bytes of 127 make 127 * 128 + 127 = 16383, the highest 14-bit bend. No new note is
  // sent: the held one moves from 350 to 700 Hz.
  train->SendMidi(3, 0xE0, 127, 127);
  auto bent = Render(0.2);
  EXPECT_GT(Both(base, 350), 100 * Both(base, 700));
  EXPECT_GT(Both(bent, 700), 100 * Both(bent, 350));
}

TEST_F(SoundEngine, LoopsReleasesAndSustain) {
  Start();
  auto train = CTrainSound::Create(theApp.m_pSoundSystem);
  ASSERT_NE(train, nullptr);
  // Patch 1 loops past the sample's 0.5 s and stops at once on note off.
  train->SendMidi(2, 0x90, 60, 127);
  auto looped = Render(1.0);
  double level = Rms(looped, 0, 0, kRate / 4);
  // Measures from 0.75 s to 0.85 s, where a sample played only once would already be silent.
  EXPECT_GT(Rms(looped, 0, static_cast<size_t>(0.75 * kRate), kRate / 10), 0.8 * level);
  train->SendMidi(2, 0x80, 60, 0);
  EXPECT_LT(Rms(Render(0.05), 0), 1e-4);
  // Patch 3 sustains 9.6 dB below patch 1.
  train->SendMidi(3, 0x90, 60, 127);
  double sustained = Rms(Render(0.2), 0);
  // The bank's tones share one amplitude, so the difference comes from the instrument: -9.6 dB is
  // a ratio of about 0.33.
  EXPECT_NEAR(20 * std::log10(sustained / level), -9.6, 1.0);
  train->SendMidi(3, 0x80, 60, 0);
  // The output is dropped; this only lets the released note end before the next instrument is
  // measured.
  Render(0.05);
  // Patch 5 fades over half a second after note off.
  train->SendMidi(6, 0x90, 60, 127);
  double before = Rms(Render(0.1), 0);
  train->SendMidi(6, 0x80, 60, 0);
  auto release = Render(0.4);
  // The first 20 ms must still be loud, which rules out a stop at once; by 0.3 s less than a
  // hundredth of the amplitude may remain.
  EXPECT_GT(Rms(release, 0, 0, kRate / 50), 0.3 * before);
  EXPECT_LT(Rms(release, 0, static_cast<size_t>(0.3 * kRate), kRate / 20), 0.01 * before);
  EXPECT_EQ(train->GetSlot()->GetAudioPath()->VoiceCount(), 0);
}

TEST_F(SoundEngine, TrainPositionIsHeardAfterCommitOnTheRightSide) {
  Start();
  auto train = CTrainSound::Create(theApp.m_pSoundSystem);
  ASSERT_NE(train, nullptr);
  train->SendMidi(2, 0x90, 60, 127);
  train->SetDeferredPositionAndVelocity(D3DXVECTOR3(40.0f, 0.0f, 0.0f), D3DXVECTOR3(0.0f, 0.0f, 0.0f));
  auto deferred = Render(0.1);
  EXPECT_NEAR(Rms(deferred, 0) / Rms(deferred, 1), 1.0, 0.05) << "not moved before the commit";
  // Deferred settings of the 3D buffers wait for this one call on the listener.
  theApp.m_pListener->CommitDeferredSettings();
  auto moved = Render(0.1);
  // Facing +z with +y up, +x is to the right.
  EXPECT_GT(Rms(moved, 1), 5 * Rms(moved, 0));
  DS3DLISTENER turned = theApp.m_listenerParams;
  // Only the front vector changes. Facing -z with +y still up, the unmoved source at +x is now on
  // the left.
  turned.vOrientFront = {0.0f, 0.0f, -1.0f};
  theApp.m_pListener->SetAllParameters(turned, DS3D_DEFERRED);
  theApp.m_pListener->CommitDeferredSettings();
  auto behind = Render(0.1);
  EXPECT_GT(Rms(behind, 0), 5 * Rms(behind, 1));
}

TEST_F(SoundEngine, TrainSoundNeedsAnEffectSwitchAndFreesItsPath) {
  Start();
  theApp.m_sfxTrack = theApp.m_sfxLift = theApp.m_sfxPeople = theApp.m_sfxBrakes = 0;
  EXPECT_EQ(CTrainSound::Create(theApp.m_pSoundSystem), nullptr);
  // One switch out of the four is enough.
  theApp.m_sfxBrakes = 1;
  auto train = CTrainSound::Create(theApp.m_pSoundSystem);
  ASSERT_NE(train, nullptr);
  // The default path holds one slot and the train the other.
  EXPECT_EQ(theApp.m_pSoundSystem->GetSlotCount(), 2u);
  train->SendMidi(2, 0x90, 60, 127);
  Render(0.05);
  EXPECT_EQ(Perf().LiveSourceCount(), 1);
  train.reset();
  EXPECT_EQ(Perf().LiveSourceCount(), 0);
  EXPECT_EQ(theApp.m_pSoundSystem->GetSlotCount(), 1u);
}

TEST_F(SoundEngine, RemovingASlotClearsThePointer) {
  Start();
  CAudioPathSlot* slot = nullptr;
  ASSERT_EQ(theApp.m_pSoundSystem->CreateAudioPath(&slot, DMUS_APATH_DYNAMIC_3D, 64, TRUE), 0);
  ASSERT_NE(slot, nullptr);
  // Keeps the old address so that the last call can pass a pointer the system has already dropped;
  // it is never dereferenced here.
  CAudioPathSlot* copy = slot;
  theApp.m_pSoundSystem->RemoveAudioPath(&slot);
  EXPECT_EQ(slot, nullptr);
  theApp.m_pSoundSystem->RemoveAudioPath(&slot);
  theApp.m_pSoundSystem->RemoveAudioPath(&copy);  // no longer known: nothing happens
  EXPECT_EQ(theApp.m_pSoundSystem->GetSlotCount(), 1u);
}

TEST_F(SoundEngine, MusicFilesByStyle) {
  Start();
  CMusicTrack* track = nullptr;
  EXPECT_EQ(theApp.m_pSoundSystem->LoadMusicTrack(&track, 31), DMUS_E_LOADER_FAILEDOPEN);
  EXPECT_EQ(theApp.m_pSoundSystem->LoadMusicTrack(&track, 1), DMUS_E_LOADER_FAILEDOPEN) << "css5.dat is absent";
  WriteFile(m_game.path() / "DATA" / "CSS5.DAT", {'n', 'o', 't', ' ', 'a', ' ', 'w', 'a', 'v', 'e'});
  // Failing HRESULT values are negative, so this accepts any error code.
  EXPECT_LT(theApp.m_pSoundSystem->LoadMusicTrack(&track, 1), 0) << "not a wave";
  EXPECT_EQ(track, nullptr);
  ASSERT_EQ(theApp.m_pSoundSystem->LoadMusicTrack(&track, 0), 0);
  // The caller owns a loaded track.
  delete track;
  theApp.m_gameDir.clear();
  EXPECT_EQ(theApp.m_pSoundSystem->LoadMusicTrack(&track, 0), DMUS_E_LOADER_FAILEDOPEN);
}

TEST_F(SoundEngine, MusicRepeatsForEverAsOnePrimarySegment) {
  Start();
  CMusicTrack* loaded = nullptr;
  ASSERT_EQ(theApp.m_pSoundSystem->LoadMusicTrack(&loaded, 0), 0);
  std::unique_ptr<CMusicTrack> track(loaded);
  CAudioPathSlot* path = theApp.m_pDefaultAudioPath;
  EXPECT_EQ(track->Play(0, path), E_FAIL) << "not downloaded";
  ASSERT_EQ(track->Download(path), 0);
  // A repeated download succeeds without a second buffer, as the count of 7 below confirms.
  EXPECT_EQ(track->Download(path), 0);
  ASSERT_EQ(track->SetRepeats(DMUS_SEG_REPEAT_INFINITE), 0);
  ASSERT_EQ(track->Play(DMUS_SEGF_BEAT, path), 0);
  // Playing again replaces the running primary segment rather than adding to it, hence one voice.
  ASSERT_EQ(track->Play(0, path), 0);
  EXPECT_EQ(path->GetAudioPath()->VoiceCount(), 1);
  auto s = Render(1.0);  // four times the file's length
  // The window from 0.8 s to 0.9 s lies in the fourth pass of the 0.25 s file.
  EXPECT_GT(TonePower(s, 0, 300, kRate, static_cast<size_t>(0.8 * kRate), kRate / 10), 1e-4);
  ASSERT_EQ(track->Stop(0), 0);
  EXPECT_LT(Rms(Render(0.05), 0), 1e-4);
  EXPECT_EQ(path->GetAudioPath()->VoiceCount(), 0);
  // Stopping ends the voice but keeps the buffer, which goes only with the track.
  EXPECT_EQ(Perf().LiveBufferCount(), 7) << "six instrument waves and the music";
  track.reset();
  EXPECT_EQ(Perf().LiveBufferCount(), 6);
}

TEST_F(SoundEngine, MusicComesFromTheStation) {
  Start();
  CMusicTrack* loaded = nullptr;
  ASSERT_EQ(theApp.m_pSoundSystem->LoadMusicTrack(&loaded, 0), 0);
  std::unique_ptr<CMusicTrack> track(loaded);
  CAudioPathSlot* path = theApp.m_pDefaultAudioPath;
  ASSERT_EQ(track->Download(path), 0);
  track->SetRepeats(DMUS_SEG_REPEAT_INFINITE);
  // Station 0 starts at tile (10, 20) at height 5: the music sits at (168, 26, 328).
  path->Get3DBuffer()->SetMinDistance(64.0f, DS3D_DEFERRED);
  // Tiles are 16 units wide and the music sits at a tile's centre: 10 * 16 + 8 = 168 and 20 * 16 +
  // 8 = 328.
  path->Get3DBuffer()->SetPosition(168.0f, 26.0f, 328.0f, DS3D_DEFERRED);
  DS3DLISTENER listener = theApp.m_listenerParams;
  // 32 units towards -x at the same height and depth, so the offset is purely sideways and within
  // the minimum distance of 64, where distance does not yet weaken the sound.
  listener.vPosition = {136.0f, 26.0f, 328.0f};
  theApp.m_pListener->SetAllParameters(listener, DS3D_DEFERRED);
  theApp.m_pListener->CommitDeferredSettings();
  ASSERT_EQ(track->Play(0, path), 0);
  auto s = Render(0.2);
  EXPECT_GT(Rms(s, 1), 5 * Rms(s, 0)) << "the station is to the listener's right";
}

}  // namespace
