// The messages a train's sound state turns into, frame by frame.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "rides/Ride.h"
#include "rides/Train.h"
#include "sound/TrainSoundLogic.h"

namespace {

struct Msg {
  DWORD channel;
  int status, data1, data2;
  bool operator==(const Msg& o) const {
    return channel == o.channel && status == o.status && data1 == o.data1 && data2 == o.data2;
  }
};

// Lets a failed comparison print the messages readably; the stream is set back to decimal after
// the status so that the data bytes stay decimal.
std::ostream& operator<<(std::ostream& os, const Msg& m) {
  return os << "{ch " << m.channel << ", 0x" << std::hex << m.status << std::dec << ", " << m.data1 << ", "
            << m.data2 << "}";
}

// Stands in for a train's audio path and writes down each MIDI message in the order sent. It
// borrows the log, so the tests declare the log before the train or ride that holds this object.
class RecordingSound : public TrainSoundSource, public TrainSoundOutput {
 public:
  explicit RecordingSound(std::vector<Msg>* log) : m_log(log) {}
  void SetDeferredPositionAndVelocity(const D3DXVECTOR3&, const D3DXVECTOR3&) override {}
  HRESULT SendMidi(DWORD pchannel, BYTE status, BYTE data1, BYTE data2) override {
    m_log->push_back({pchannel, status, data1, data2});
    return S_OK;
  }

 private:
  std::vector<Msg>* m_log;
};

// The channels handed to UpdateTrainSounds, in its argument order. B is 0, for which a braking
// edge sends nothing; the brake test passes 7 instead.
constexpr int T = 6, L = 2, R = 3, B = 0;

// One frame: what changes before it and the messages it must send.
struct Frame {
  const char* what;
  int playing;
  float speed;
  int lift = -1;     // new m_onLift with its change flag, or -1
  int thrill = -1;   // new m_thrill with its change flag, or -1
  int braking = -1;  // new m_braking with its change flag, or -1
  std::vector<Msg> expected;
};

// One train goes through all the frames, so each row depends on the state left by the rows before
// it and the rows can't be reordered or run alone.
TEST(TrainSounds, FrameSequence) {
  std::vector<Msg> log;
  CTrain train(nullptr);
  train.m_pAudioPath = std::make_unique<RecordingSound>(&log);
  // A 0xE0 message carries a 14-bit bend, low 7 bits first, centred on 8192. {0, 64} is 64 * 128 =
  // 8192, no bend; {127, 127} is 16383, the top; {58, 78} is 78 * 128 + 58 = 10042, which is 1850
  // above the centre for a speed of -30.
  const std::vector<Frame> frames = {
      {"first frame at rest", 1, 0.0f, -1, -1, -1, {}},
      {"within 1 mph of rest", 1, 1.4f, -1, -1, -1, {}},
      {"starts moving", 1, 5.0f, -1, -1, -1, {{R, 0x90, 60, 127}}},
      {"below 6 mph plays the base pitch", 1, 8.0f, -1, -1, -1, {{R, 0xE0, 0, 64}}},
      {"change under 1 mph", 1, 9.5f, -1, -1, -1, {}},
      {"70 mph is a full octave", 1, 102.66f, -1, -1, -1, {{R, 0xE0, 127, 127}}},
      {"faster stays an octave up", 1, 150.0f, -1, -1, -1, {{R, 0xE0, 127, 127}}},
      {"backwards by magnitude", 1, -30.0f, -1, -1, -1, {{R, 0xE0, 58, 78}}},
      {"lift starts", 1, -30.0f, 1, -1, -1, {{L, 0x90, 60, 64}}},
      {"thrill starts", 1, -30.0f, -1, 1, -1, {{T, 0x90, 60, 127}}},
      {"brake channel 0 sends nothing", 1, -30.0f, -1, -1, 1, {}},
      {"lift ends", 1, -30.0f, 0, -1, -1, {{L, 0x80, 60, 64}}},
      {"thrill ends", 1, -30.0f, -1, 0, -1, {{T, 0x80, 60, 127}}},
      {"stands", 1, 0.0f, -1, -1, -1, {{R, 0x80, 60, 0}}},
      {"moves again", 1, 12.0f, -1, -1, -1, {{R, 0x90, 60, 127}}},
      {"leaves normal speed", 0, 12.0f, -1, -1, -1, {{T, 0x80, 60, 0}, {L, 0x80, 60, 0}, {R, 0x80, 60, 0}}},
      {"nothing starts off normal speed", 0, 40.0f, 1, 1, -1, {}},
      {"back at normal speed restarts the running note", 1, 40.0f, -1, -1, -1, {{R, 0x90, 60, 127}}},
  };
  for (const Frame& f : frames) {
    // Leaves just this frame's messages to compare, so a row with an empty list proves silence.
    log.clear();
    train.m_speed = f.speed;
    // The test raises the change flag but does not lower it. The row after "lift starts" expects
    // no second lift message, so an edge must count once.
    if (f.lift >= 0) {
      train.m_onLift = f.lift;
      train.m_liftChanged = 1;
    }
    // Edges that arrive while playing is 0 are lost, not kept for later: lift and thrill are
    // raised in the row before the last, yet the last row expects only the running note.
    if (f.thrill >= 0) {
      train.m_thrill = f.thrill;
      train.m_thrillChanged = 1;
    }
    if (f.braking >= 0) {
      train.m_braking = f.braking;
      train.m_brakingChanged = 1;
    }
    UpdateTrainSounds(train, f.playing, T, L, R, B, 0);
    // Order within a frame is compared too: on leaving normal speed the note-offs must come as
    // thrill, lift, running.
    EXPECT_EQ(log, f.expected) << f.what;
  }
}

TEST(TrainSounds, BrakeChannelFollowsBrakingEdges) {
  std::vector<Msg> log;
  CTrain train(nullptr);
  train.m_pAudioPath = std::make_unique<RecordingSound>(&log);
  // No braking edge yet, so this call adds nothing to the log.
  UpdateTrainSounds(train, 1, T, L, R, 7, 0);
  train.m_braking = 1;
  train.m_brakingChanged = 1;
  UpdateTrainSounds(train, 1, T, L, R, 7, 0);
  train.m_braking = 0;
  train.m_brakingChanged = 1;
  UpdateTrainSounds(train, 1, T, L, R, 7, 0);
  EXPECT_EQ(log, (std::vector<Msg>{{7, 0x90, 60, 64}, {7, 0x80, 60, 64}}));
}

TEST(TrainSounds, ConstantSoundStartsOnceAtFullVelocity) {
  std::vector<Msg> log;
  CTrain train(nullptr);
  train.m_pAudioPath = std::make_unique<RecordingSound>(&log);
  train.m_speed = 50.0f;
  // The last argument, 1 here, selects the constant sound: the note starts without following the
  // speed, so neither a bend nor a note-off is expected when the train stops below.
  UpdateTrainSounds(train, 1, T, L, R, B, 1);
  train.m_speed = 0.0f;
  UpdateTrainSounds(train, 1, T, L, R, B, 1);
  EXPECT_EQ(log, (std::vector<Msg>{{R, 0x90, 60, 127}}));
}

TEST(TrainSounds, TrainWithoutAudioPathSendsNothing) {
  CTrain train(nullptr);
  train.m_speed = 20.0f;
  UpdateTrainSounds(train, 1, T, L, R, B, 0);
  // Although the speed is 20, the train must not be marked as sounding when there was nothing to
  // send to.
  EXPECT_EQ(train.m_soundPlaying, 0);
  EXPECT_EQ(train.m_lastSoundSpeed, 0.0f);
}

TEST(TrainSounds, RideUsesItsChannelsAndHonoursOneTrainVisible) {
  std::vector<Msg> log;
  CRide ride(nullptr, nullptr);
  ride.m_thrillChannel = 6;
  ride.m_liftChannel = 2;
  ride.m_speedChannel = 4;  // a mine train's running sound
  for (int i = 0; i < 2; ++i) {
    ride.m_trains.emplace_back(new CTrain(&ride));
    // Both trains write to the same log, so the number of messages shows how many of them made a
    // sound.
    ride.m_trains.back()->m_pAudioPath = std::make_unique<RecordingSound>(&log);
    ride.m_trains.back()->m_speed = 10.0f;
  }
  UpdateRideSounds(ride, 1, 1);
  EXPECT_EQ(log, (std::vector<Msg>{{4, 0x90, 60, 127}})) << "only the first train";
  log.clear();
  // The first train's note is already on and its speed has not changed, so the one message must
  // come from the second.
  UpdateRideSounds(ride, 1, 0);
  EXPECT_EQ(log, (std::vector<Msg>{{4, 0x90, 60, 127}})) << "the second train starts; the first is unchanged";
  ride.m_trains.clear();
}

// Speeds here run at about 1.46666 units per mph. The cases fit a straight line from 0 at 6 mph to
// the top at 70 mph: 20.0 is about 13.6 mph, 12% of the way up, which gives 977.
TEST(TrainSounds, RunningSoundBend) {
  const struct {
    float speed;
    int bend;
  } cases[] = {{8.79996f, 0}, {8.0f, 0}, {20.0f, 977}, {102.66f, 8191}, {1000.0f, 8191}};
  for (const auto& c : cases) EXPECT_EQ(RunningSoundBend(c.speed), c.bend) << c.speed;
}

}  // namespace
