#include "track/TelPhysics.h"

#include <gtest/gtest.h>

#include "app/core/MovakApp.h"
#include "tests/app_core/SettingsFolder.h"
#include "track/TelCatalogue.h"
#include "track/TelClasses.h"

namespace {

class TelPhysics : public ::testing::Test {
 protected:
  void SetUp() override { cat.BuildCatalogue(true); }
  double Step(int id, float& v, float dt, float x, int k, float length) {
    return cat[id]->ExtraAcceleration(v, dt, x, k, length);
  }
  TelCatalogue cat;
};

TEST_F(TelPhysics, PiecesWithoutAHookLeaveTheSpeedAlone) {
  for (int id : {0, 1, 4, 16, 123}) {
    float v = 40.0f;
    EXPECT_EQ(Step(id, v, 0.01f, 5.0f, 3, 10.0f), 0.0) << id;
    EXPECT_EQ(v, 40.0f);
  }
}

TEST_F(TelPhysics, Brake) {
  const struct { int k; float v, x, length; double expected; } cases[] = {
      {0, 6.59997f, 10.0f, 10.0f, 0.0},             // at the limit: not slowed
      {0, 5.0f, 10.0f, 10.0f, 0.0},                 // below the limit
      {0, 16.59997f, 5.0f, 10.0f, -5.0},            // half way in, 10 ft/s over
      {3, 36.39994f, 10.0f, 10.0f, -10.0},          // limit 8 x 3.299985
      {0, -10.0f, 5.0f, 10.0f, 1.700015},           // backwards: toward -limit
      {0, -10.0f, 10.0f, 10.0f, 3.40003},           // at the far end, exactly to -limit
  };
  for (const auto& c : cases) {
    float v = c.v;
    EXPECT_NEAR(Step(99, v, 0.01f, c.x, c.k, c.length), c.expected, 1e-4) << "k " << c.k << " v " << c.v;
    EXPECT_EQ(v, c.v);
  }
}

TEST_F(TelPhysics, BoosterWithoutSpeedSettingUsesTheStoredRate) {
  SettingsFolder folder;
  theApp.SetRegistryKey("Quorvane");
  // Nothing stored: 22.5 mph/s, 32.99985 ft/s per second, whatever the speed or its sign.
  for (float v0 : {-20.0f, 0.0f, 100.0f}) {
    float v = v0;
    EXPECT_NEAR(Step(100, v, 0.1f, 3.0f, 0, 10.0f), 3.299985, 1e-5) << v0;
  }
  // A stored rate is read on every step.
  theApp.WriteProfileFloat("BoostAcceleration", 12.5f, "Physics");
  float v = 10.0f;
  EXPECT_NEAR(Step(182, v, 1.0f, 3.0f, 0, 10.0f), 12.5 * 1.46666, 1e-4);
  for (const char* bad : {"", "abc"}) {
    theApp.WriteProfileString("Physics", "BoostAcceleration", bad);
    EXPECT_NEAR(Step(100, v, 1.0f, 3.0f, 0, 10.0f), 32.99985, 1e-4) << '"' << bad << '"';
  }
  theApp.SetRegistryKey(static_cast<const char*>(nullptr));
}

TEST_F(TelPhysics, BoosterWithSpeedSetting) {
  const double limit = 4 * 3.299985;  // k = 1
  const struct { float v, x; double expected; } cases[] = {
      {-5.0f, 5.0f, 0.0},                            // never acts on a train running backwards
      {static_cast<float>(limit), 5.0f, 0.0},        // already at the limit
      {20.0f, 5.0f, 0.0},                            // faster than the limit
      {3.19994f, 5.0f, 5.0},                         // 10 below the limit, half way in
      {0.0f, 10.0f, limit},
  };
  for (const auto& c : cases) {
    float v = c.v;
    EXPECT_NEAR(Step(100, v, 0.01f, c.x, 1, 10.0f), c.expected, 1e-4) << c.v;
  }
}

TEST_F(TelPhysics, DropBrakeHoldsTheTrainAtOneMilePerHour) {
  float v = 10.0f;
  EXPECT_NEAR(Step(132, v, 0.01f, 4.9f, 0, 10.0f), -8.53334, 1e-5);
  EXPECT_EQ(v, 10.0f);
  for (float slow : {0.5f, 0.0f, -3.0f}) {
    v = slow;
    EXPECT_EQ(Step(132, v, 0.01f, 1.0f, 0, 10.0f), 0.0);
    EXPECT_FLOAT_EQ(v, 1.46666f);
  }
  v = 10.0f;
  EXPECT_EQ(Step(132, v, 0.01f, 5.0f, 0, 10.0f), 0.0);  // second half: free fall
  EXPECT_EQ(v, 10.0f);
}

}  // namespace
