// The ride view with the sound engine on a loopback device: every train gets its own sound path,
// the frame moves the listener to the camera, Stop silences the trains, the ride music plays from
// the built scene until M mutes it, and Close view removes the paths and the music. Without an
// engine the same ride runs silent. The mouse drags show and hide the device's cursor, also on the
// full-screen window, whose mouse reaches the view in back-buffer pixels.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/D3DView.h"
#include "app/view/Commands.h"
#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

#include "platform/audio/AudioEngine.h"
#include "platform/gfx/qt/QtTargets.h"
#include "rides/Ride.h"
#include "rides/Train.h"
#include "sound/AudioPathSlot.h"
#include "sound/MusicTrack.h"
#include "sound/SoundSystem.h"
#include "sound/SoundTables.h"
#include "tests/app/AppFixture.h"
#include "tests/sound/SoundFixtures.h"

namespace fs = std::filesystem;

namespace {

using soundtest::MakeToneBank;
using soundtest::MakeWave;
using soundtest::Sine16;
using soundtest::TempFolder;
using soundtest::TonePower;

// Used both for the loopback device and for measuring the tone. The two must agree, or the power
// would be measured at the wrong frequency.
constexpr int kRate = 44100;
constexpr double kMusicHz = 300.0;  // apart from every train sound's tone

// Prepares a temporary game folder with made-up sound files. A test that wants sound calls
// UseLoopbackEngine before Start; one that doesn't call it goes without the loopback engine.
class RideSoundTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        // OpenAL Soft reads its configuration file and its list of drivers from these variables.
        // No driver has the name given below, so the tests don't open the sound hardware of the
        // machine they run on.
        setenv("ALSOFT_CONF", "/dev/null", 1);
        setenv("ALSOFT_DRIVERS", "qv-no-such-driver", 1);
        soundtest::WriteFile(game.path() / "DATA" / "CSS1.DAT", MakeToneBank());
        // Every style's music file holds the same steady tone, so whatever style the ride names
        // plays it.
        const std::vector<uint8_t> music = MakeWave(Sine16(kMusicHz, 22050, 22050), 1, 22050, 16);
        // A negative number means that the style has no music file, so it is skipped.
        for (int style = 0; style < 256; ++style) {
            const int n = MusicFileNumber(style);
            if (n >= 0)
                soundtest::WriteFile(game.path() / "DATA" / ("css" + std::to_string(n) + ".dat"), music);
        }
    }
    void TearDown() override {
        AppFixture::TearDown();
        // The device options and theApp outlive a single test, so both are reset here to keep the
        // loopback setting and the game folder from reaching the next one.
        plat::audio::SetDeviceOptions({});
        theApp.m_gameDir.clear();
    }
    // The real engine on a loopback device starts with the program.
    void UseLoopbackEngine() {
        plat::audio::DeviceOptions options;
        options.loopback = true;
        options.sampleRate = kRate;
        plat::audio::SetDeviceOptions(options);
        // Names the temporary folder as the installed game, which leads the program to the sound
        // files written in SetUp.
        WriteMachineStore("[Software\\Infogrames\\RollerCoaster Tycoon 2 Setup]\nPath=" + game.path().string() +
                          "\n");
        // The start function switches on all sound effects and unmutes the music before it starts
        // the engine, so the result does not depend on stored settings. Its return value is the
        // engine's own result, and the second function stops the engine again.
        plat::SetSoundEngineService({[](CWnd*) {
                                         theApp.m_no3D = 0;
                                         theApp.m_sfxTrack = theApp.m_sfxLift = 1;
                                         theApp.m_sfxPeople = theApp.m_sfxBrakes = 1;
                                         theApp.m_anySfx = 1;
                                         theApp.m_muteMusic = 0;
                                         return static_cast<int>(theApp.StartSoundEngine(nullptr));
                                     },
                                     [] { theApp.StopSoundEngine(); }});
    }
    // Gives null when there is no main window or when its active view is of another class, so
    // callers check the result before use.
    CD3DView* View() {
        CFrameWnd* frame = AfxGetMainFrame();
        return frame ? dynamic_cast<CD3DView*>(frame->GetActiveView()) : nullptr;
    }
    // Picks the first ride whose text matches exactly. The answer is false both for an unknown
    // ride and for a selection that the list refuses.
    bool Select(CD3DView* v, const std::string& text) {
        for (int i = 0; i < v->m_rideList.GetCount(); ++i)
            if (v->m_rideList.GetText(i) == text)
                return v->m_rideList.SetSel(i, TRUE) != LB_ERR;
        return false;
    }
    std::string Park() { return std::string(QV_PARKS_DIR) + "/bpb.sv6"; }
    // The frame time is set again before each frame, so ride time does not depend on the speed of
    // the machine: 120 frames are two seconds of riding.
    static void Run(CD3DView* v, int frames) {
        for (int i = 0; i < frames; ++i) {
            v->m_frameTime = 1.0f / 60.0f;
            v->RenderFrame();
        }
    }
    // Power of the music's tone over `seconds` of the engine's output, after a second to settle.
    static double MusicPower(double seconds) {
        plat::audio::Performance& perf = *theApp.m_pSoundSystem->GetPerformance();
        // The output is stereo, so one second needs 2 * 44100 floats, while RenderLoopback is
        // given the count of frames, 44100. This second is thrown away so that a change just made
        // does not blur the measurement.
        std::vector<float> settle(2 * static_cast<size_t>(kRate));
        EXPECT_TRUE(perf.RenderLoopback(settle.data(), kRate));
        // For 0.5 seconds this makes 2 * 22050 = 44100 floats, and half of that, 22050 frames, is
        // what gets rendered.
        std::vector<float> out(2 * static_cast<size_t>(seconds * kRate));
        EXPECT_TRUE(perf.RenderLoopback(out.data(), static_cast<int>(out.size() / 2)));
        // Adding both channels keeps the result useful wherever the music source lies relative to
        // the listener.
        return TonePower(out, 0, kMusicHz, kRate) + TonePower(out, 1, kMusicHz, kRate);
    }

    TempFolder game{"qv-ride-sound-game"};
};

}  // namespace

TEST_F(RideSoundTest, TrainsListenerAndMusicFollowTheRide) {
    if (!fs::exists(Park()))
        GTEST_SKIP() << "the real park " << Park() << " is absent; skipping";
    UseLoopbackEngine();
    ASSERT_TRUE(Start({Park()}));
    // The test stops here if the engine is missing, because the lines below use the sound system
    // and the listener without further checks.
    ASSERT_EQ(theApp.m_soundReady, 1) << "the loopback engine did not start";
    ASSERT_NE(theApp.m_pListener, nullptr);
    CD3DView* v = View();
    ASSERT_NE(v, nullptr);
    ASSERT_TRUE(Select(v, "Danglefeet - Inverted Roller Coaster"));
    v->OnViewRide();
    ASSERT_EQ(v->m_active3D, 1);
    ASSERT_EQ(v->m_sceneBuilt, 1);
    CRide* ride = v->m_pCurrentRide;
    ASSERT_FALSE(ride->m_trains.empty());
    for (const auto& train : ride->m_trains)
        EXPECT_NE(train->m_pAudioPath, nullptr) << "a train of the ridden ride has no sound path";
    // One slot exists apart from the trains' own, and it is the one that is still there after
    // Close view at the end of this test.
    EXPECT_EQ(theApp.m_pSoundSystem->GetSlotCount(), 1 + ride->m_trains.size());
    ASSERT_NE(v->m_pMusic, nullptr) << "the ride's music did not load";
    EXPECT_TRUE(v->m_pMusic->IsDownloaded());

    v->RunCommand(viewcmd::kPlay);
    Run(v, 120);
    // The frame committed the music source's deferred placement over the first station.
    plat::audio::Buffer3D* music3D = theApp.m_pSoundSystem->GetDefaultAudioPath()->Get3DBuffer();
    ASSERT_NE(music3D, nullptr);
    EXPECT_FLOAT_EQ(music3D->GetMinDistance(), 64.0f);
    const D3DVECTOR source = music3D->GetPosition();
    // Tiles are 16 units wide, so a remainder of 8 is the middle of a tile, for example x = 40 = 2
    // * 16 + 8. The cast drops any fraction first.
    EXPECT_EQ(static_cast<int>(source.x) % 16, 8);
    EXPECT_EQ(static_cast<int>(source.z) % 16, 8);
    EXPECT_GE(source.y, 16.0f);
    // The listener sits at the camera and faces along the view.
    DS3DLISTENER listener;
    ASSERT_EQ(theApp.m_pListener->GetAllParameters(&listener), 0);
    EXPECT_FLOAT_EQ(listener.vPosition.x, v->m_cameraPos.x);
    EXPECT_FLOAT_EQ(listener.vPosition.y, v->m_cameraPos.y);
    EXPECT_FLOAT_EQ(listener.vPosition.z, v->m_cameraPos.z);
    EXPECT_FLOAT_EQ(listener.vOrientFront.z, v->m_viewDir.z);
    // A Doppler factor of 0 turns the pitch shift off, however fast the camera moves.
    EXPECT_FLOAT_EQ(listener.flDopplerFactor, 0.0f);
    // One sounding train is enough, since the others may be standing at this moment.
    bool anyPlaying = false;
    for (const auto& train : ride->m_trains)
        anyPlaying = anyPlaying || train->m_soundPlaying;
    EXPECT_TRUE(anyPlaying) << "no train's sounds started at normal speed";

    // Stop silences every train.
    v->RunCommand(viewcmd::kStop);
    for (const auto& train : ride->m_trains)
        EXPECT_EQ(train->m_soundPlaying, 0);

    // The music is heard until M mutes it.
    const double playing = MusicPower(0.5);
    // The command flips the mute flag, so the same key command is used further down to bring the
    // music back.
    v->RunCommand(viewcmd::kToggleMute);
    EXPECT_EQ(theApp.m_muteMusic, 1);
    const double muted = MusicPower(0.5);
    EXPECT_GT(playing, 0.0);
    // The muted output need not be exactly zero, as something else may leave a trace at 300 Hz.
    // The test asks for a clear ratio instead of silence.
    EXPECT_GT(playing, 20.0 * muted) << "playing " << playing << ", muted " << muted;
    v->RunCommand(viewcmd::kToggleMute);
    EXPECT_GT(MusicPower(0.5), 20.0 * muted) << "M did not play the music again";

    v->RunCommand(viewcmd::kCloseView);
    EXPECT_EQ(v->m_pMusic, nullptr);
    // Back to the single slot that does not belong to a train.
    EXPECT_EQ(theApp.m_pSoundSystem->GetSlotCount(), 1u) << "the trains' sound paths outlived riding";
    // theApp is shared by the tests of this process, so the flag is left unmuted for whichever
    // runs next.
    theApp.m_muteMusic = 0;
}

TEST_F(RideSoundTest, WithoutAnEngineTheRideRunsSilent) {
    if (!fs::exists(Park()))
        GTEST_SKIP() << "the real park " << Park() << " is absent; skipping";
    soundResult = -1;  // the engine does not start
    ASSERT_TRUE(Start({Park()}));
    ASSERT_EQ(theApp.m_soundReady, 0);
    CD3DView* v = View();
    ASSERT_NE(v, nullptr);
    ASSERT_TRUE(Select(v, "Goldmine - Mine Train Coaster"));
    v->OnViewRide();
    ASSERT_EQ(v->m_sceneBuilt, 1);
    // Music and sound paths stay null without an engine, and the commands below must cope with
    // that.
    EXPECT_EQ(v->m_pMusic, nullptr);
    for (const auto& train : v->m_pCurrentRide->m_trains)
        EXPECT_EQ(train->m_pAudioPath, nullptr);
    v->RunCommand(viewcmd::kPlay);
    Run(v, 60);
    v->RunCommand(viewcmd::kPlay);  // pause
    v->RunCommand(viewcmd::kToggleMute);
    // The second toggle takes the unmuting branch, which has no music to start here.
    v->RunCommand(viewcmd::kToggleMute);
    v->RunCommand(viewcmd::kCloseView);
    EXPECT_EQ(v->m_active3D, 0);
    // A missing engine must not bring up a message box.
    EXPECT_TRUE(boxes->Texts().empty());
}

TEST_F(RideSoundTest, DragsShowTheLookCursorAndReleaseHidesIt) {
    if (!fs::exists(Park()))
        GTEST_SKIP() << "the real park " << Park() << " is absent; skipping";
    ASSERT_TRUE(Start({Park()}));
    CD3DView* v = View();
    ASSERT_NE(v, nullptr);
    ASSERT_TRUE(Select(v, "Danglefeet - Inverted Roller Coaster"));
    v->OnViewRide();
    ASSERT_NE(v->m_env.m_device, nullptr);
    ASSERT_NE(v->m_setup.cursorMove, nullptr);
    ASSERT_NE(v->m_setup.cursorRoll, nullptr);
    IDirect3DDevice8* d = v->m_env.m_device;
    const POINT centre{0, 0};
    // Both buttons must behave alike, so the same checks run for each of them.
    for (bool right : {false, true}) {
        SCOPED_TRACE(right ? "right drag" : "left drag");
        if (right)
            v->OnRButtonDown(0x0002, centre);
        else
            v->OnLButtonDown(0x0001, centre);
        // The flag is set by the press alone; no mouse movement is needed.
        EXPECT_EQ(v->m_dragging, 1);
        // ShowCursor answers the visibility it had: the drag showed the device cursor.
        EXPECT_TRUE(d->ShowCursor(TRUE));
        if (right)
            v->OnRButtonUp(0, centre);
        else
            v->OnLButtonUp(0, centre);
        EXPECT_EQ(v->m_dragging, 0);
        // The ShowCursor(TRUE) above left the cursor visible, so an answer of false proves that
        // the release hid it. The call also leaves it hidden for the next button.
        EXPECT_FALSE(d->ShowCursor(FALSE)) << "the button's release left the cursor shown";
    }
    // The centre is half the back buffer in each direction, not a place taken from the press.
    EXPECT_EQ(v->m_cursorCentre.x, static_cast<LONG>(v->m_setup.width / 2));
    EXPECT_EQ(v->m_cursorCentre.y, static_cast<LONG>(v->m_setup.height / 2));
    v->RunCommand(viewcmd::kCloseView);
}

namespace {

// sendEvent delivers the event before it returns, so the checks can follow at once. The held
// buttons are those after the event: a press includes its own button, a release does not.
void SendMouse(QWidget* w, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent e(type, at, w->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

}  // namespace

TEST_F(RideSoundTest, TheFullScreenWindowsMouseLooksAndZoomsInBackBufferPixels) {
    if (!fs::exists(Park()))
        GTEST_SKIP() << "the real park " << Park() << " is absent; skipping";
    ASSERT_TRUE(Start({Park()}));
    CD3DView* v = View();
    ASSERT_NE(v, nullptr);
    // View Ride takes the windowed flag and the display mode into account when it makes its
    // device, so both are set before it is called.
    theApp.m_windowed3D = 0;
    theApp.m_displayMode = DisplayModeRecord{640, 480, 0, 23};
    ASSERT_TRUE(Select(v, "Danglefeet - Inverted Roller Coaster"));
    v->OnViewRide();
    // Set back as soon as the device exists, because theApp keeps the value for the tests that
    // follow.
    theApp.m_windowed3D = 1;
    ASSERT_NE(v->m_env.m_device, nullptr);
    // The cast doubles as the check that riding went full screen, as a target of any other class
    // gives null.
    auto* full = dynamic_cast<plat::gfx::qt::FullScreenTarget*>(v->m_target.get());
    ASSERT_NE(full, nullptr) << "riding did not go full screen";
    QWidget* w = full->Widget();
    ASSERT_NE(w, nullptr);

    // A left drag of 90 back-buffer pixels to the right turns the look by 90 degrees, whatever
    // the window's scale.
    const QPointF from = full->BackBufferToWindow(QPointF(100, 200));
    const QPointF to = full->BackBufferToWindow(QPointF(190, 200));
    SendMouse(w, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(v->m_dragging, 1);
    EXPECT_TRUE(v->m_env.m_device->ShowCursor(TRUE)) << "the press did not show the look cursor";
    // This move goes nowhere, so the whole 90 pixels come from the next one.
    SendMouse(w, QEvent::MouseMove, from, Qt::NoButton, Qt::LeftButton);
    SendMouse(w, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    // One pixel turns the view by one degree, so 90 pixels give pi / 2, about 1.571. The tolerance
    // of 0.03 is about 1.7 degrees, room for rounding between window and back-buffer pixels.
    EXPECT_NEAR(v->m_yaw, 3.14159265f / 2.0f, 0.03f);
    // Both points have the same height, 200, so the view must not tilt.
    EXPECT_NEAR(v->m_pitch, 0.0f, 0.03f);
    SendMouse(w, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(v->m_dragging, 0);
    EXPECT_FALSE(v->m_env.m_device->ShowCursor(FALSE));

    // The wheel away from the user zooms in one step.
    const float fov = v->m_env.m_fieldOfView;
    // Qt counts the wheel in eighths of a degree, so 120 is 15 degrees, one notch of a usual
    // wheel.
    QWheelEvent wheel(to, w->mapToGlobal(to), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &wheel);
    // A smaller field of view shows less of the scene at a larger size, so zooming in takes 0.1
    // away.
    EXPECT_NEAR(v->m_env.m_fieldOfView, fov - 0.1f, 1e-5f);

    v->RunCommand(viewcmd::kCloseView);
    EXPECT_EQ(v->m_active3D, 0);
}

TEST_F(RideSoundTest, QuittingWhileRidingWithSoundEndsCleanly) {
    if (!fs::exists(Park()))
        GTEST_SKIP() << "the real park " << Park() << " is absent; skipping";
    UseLoopbackEngine();
    ASSERT_TRUE(Start({Park()}));
    ASSERT_EQ(theApp.m_soundReady, 1);
    CD3DView* v = View();
    ASSERT_NE(v, nullptr);
    ASSERT_TRUE(Select(v, "Goldmine - Mine Train Coaster"));
    v->OnViewRide();
    ASSERT_EQ(v->m_sceneBuilt, 1);
    // Playing is started first so that the trains are running when the program ends.
    v->RunCommand(viewcmd::kPlay);
    Run(v, 30);
    // Close view is never run here, so the exit itself has to take down the ride, its sound paths,
    // its music and then the engine.
    EXPECT_EQ(Stop(), 0);  // the program's exit with riding on
    EXPECT_EQ(theApp.m_soundReady, 0);
    // The sound system must be gone as well as marked not ready, or its devices would outlive the
    // program's exit.
    EXPECT_EQ(theApp.m_pSoundSystem, nullptr);
}
