#pragma once
// What the support tests share: an environment on the recording device with the view's
// transparent batch, a composed second-game map, a ride record whose support colour is known, and
// a summary of the faces a support set has kept.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "park/MovakDoc.h"
#include "park/RideRecord.h"
#include "platform/gfx/RecordingDevice.h"
#include "render/AlphaBatch.h"
#include "render/D3DEnvironment.h"
#include "scene/SupportSet.h"
#include "tests/support/SceneFixtures.h"

namespace supporttest {

// Support colour 5 + scheme; park colours start at 111.
class SupportRecord : public CRideRecord {
 public:
  SupportRecord() : CRideRecord(m_bytes, nullptr) {}
  int IsSecondGame() const override { return 1; }
  unsigned GetTrackColourMain(int) const override { return 10; }
  unsigned GetTrackColourAdditional(int) const override { return 20; }
  unsigned GetTrackColourSupports(int scheme) const override { return 5u + static_cast<unsigned>(scheme); }
  unsigned GetStationCount() const override { return 0; }
  unsigned GetStationLength(int) const override { return 0; }
  unsigned GetStationHeight(int) const override { return 0; }
  uint16_t* GetStationEntrance(uint16_t* out, int) const override { return out; }
  uint16_t* GetStationExit(uint16_t* out, int) const override { return out; }
  uint16_t* GetStationStart(uint16_t* out, int) const override { return out; }
  unsigned GetCarsPerTrain() const override { return 0; }
  unsigned GetOperatingMode() const override { return 0; }
  unsigned GetOperationOption() const override { return 0; }
  uint8_t* GetDepartFlags(uint8_t* out) const override { return out; }
  unsigned GetMinWaitTime() const override { return 0; }
  unsigned GetMusicTrack() const override { return 0; }
  void SetCarsPerTrain(unsigned) override {}
  unsigned GetTrainCount() const override { return 0; }
  int HasCustomName() const override { return 0; }
  unsigned GetNameIndex() const override { return 0; }
  uint32_t GetNameArguments() const override { return 0; }
  int GetColourBase() const override { return 111; }
  const char* GetTypeName() const override { return ""; }
  float GetLiftSpeed() const override { return 0.0f; }

 private:
  uint8_t m_bytes[608] = {};
};

// An environment with the transparent batch and a 32 x 32 second-game map (surface height 4,
// world 16) that each test changes before calling Load.
class SupportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    device = plat::gfx::RecordingDevice::Create(64, 48);
    ASSERT_NE(device, nullptr);
    env.Attach(device, nullptr);
    env.LoadMaterials();
    alpha = env.NewAlphaBatch();
    context.environment = &env;
    context.document = &doc;
    context.alphaMesh = alpha;
  }
  void Load() { ASSERT_NO_FATAL_FAILURE(fixture::LoadSv6Map(doc, map, 32)); }

  CD3DEnvironment env;
  plat::gfx::RecordingDevice* device = nullptr;
  CAlphaBatch* alpha = nullptr;
  CMovakDoc doc;
  fixture::TileMap map = fixture::Sv6Map(32);
  SupportContext context;
};

// One kept face, its corners' height range and its texture.
struct Face {
  int texture;
  int material;
  float minY, maxY;
  std::uint32_t corners;
  D3DXVECTOR3 centre;
};

inline std::vector<Face> Faces(const CSupportSet& set) {
  std::vector<Face> faces;
  for (const auto& q : set.m_quads) {
    Face f{q->texture, q->material, 1e30f, -1e30f, q->vertexCount, q->centre};
    for (std::uint32_t i = 0; i < q->vertexCount; ++i) {
      f.minY = std::min(f.minY, q->vertices[i].position.y);
      f.maxY = std::max(f.maxY, q->vertices[i].position.y);
    }
    faces.push_back(f);
  }
  return faces;
}

// Heights of the horizontal faces (boards and caps), rounded to a tenth.
inline std::multiset<float> Boards(const std::vector<Face>& faces) {
  std::multiset<float> out;
  for (const Face& f : faces)
    if (f.maxY - f.minY < 1e-4f) out.insert(std::round(f.minY * 10.0f) / 10.0f);
  return out;
}

// The vertical faces grouped by the section they span: (bottom, top) -> textures, one per face.
inline std::map<std::pair<float, float>, std::multiset<int>> Sections(const std::vector<Face>& faces) {
  std::map<std::pair<float, float>, std::multiset<int>> out;
  for (const Face& f : faces)
    if (f.maxY - f.minY >= 1e-4f) out[{f.minY, f.maxY}].insert(f.texture);
  return out;
}

}  // namespace supporttest
