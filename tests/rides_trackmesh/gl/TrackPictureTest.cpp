// A mine train's straight track seen from above on the headless GL device: both rails run without
// a gap across the pieces in their colour, ties cross between them at their spacing in theirs.
// Set QV_PICTURE_DIR to keep the picture as "trackmesh-minetrain.tga".

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "park/MapElement.h"
#include "park/MovakDoc.h"
#include "park/RideRecord.h"
#include "platform/gfx/ImageWriter.h"
#include "render/D3DEnvironment.h"
#include "render/GeometryBatch.h"
#include "render/PrimitiveGroup.h"
#include "render/RenderState.h"
#include "rides/MineTrainRide.h"
#include "rides/RideCircuit.h"
#include "rides/TrackMesh.h"
#include "tests/gfx/gl/HeadlessDevice.h"
#include "track/Tel.h"
#include "track/TelCatalogue.h"

namespace {

using gfxtest::Rgba;

// Track colours: main 10 (the ties), additional 20 (the rails).
class ColourRecord : public CRideRecord {
 public:
  ColourRecord() : CRideRecord(m_bytes, nullptr) {}
  int IsSecondGame() const override { return 1; }
  // The scheme is ignored, so all four pieces share one tie colour and one rail colour and the
  // rails can be compared along their whole length.
  unsigned GetTrackColourMain(int) const override { return 10; }
  unsigned GetTrackColourAdditional(int) const override { return 20; }
  unsigned GetTrackColourSupports(int) const override { return 0; }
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

// The picture is cleared to pure black; the margin of 8 per channel allows for small rounding in
// what is read back.
bool IsBlack(const Rgba& p) { return p.r < 8 && p.g < 8 && p.b < 8; }

// Builds the mesh as the game's classes do, draws its batches by hand through a fixed camera and
// then judges single pixel rows: one through each rail, one between them and one outside the
// track.
TEST(TrackPicture, MineTrainRailsAndTiesFromAbove) {
  constexpr UINT kSize = 128;
  QV_HEADLESS_DEVICE(dev, kSize, kSize);
  TelCatalogue catalogue;
  catalogue.BuildCatalogue(true);

  // Four level pieces along +x at world height 40, centred on z = 72.
  RideCircuit circuit;
  // Sized in full before the loop, since each segment keeps a pointer to its element.
  std::vector<MapElement> elements(4, MapElement{});
  circuit.m_count = 4;
  circuit.m_open = 1;
  circuit.m_segments.assign(5, TrackSegment{});
  for (int i = 0; i < 4; ++i) {
    TrackSegment& s = circuit.m_segments[static_cast<std::size_t>(i)];
    s.tel = catalogue[i == 0 ? 1 : 0];
    s.x = static_cast<std::int16_t>(64 + 16 * i);
    s.y = 72;
    s.height = 20;
    s.placement = 2;
    s.element = &elements[static_cast<std::size_t>(i)];
    if (i > 0) s.prev = &circuit.m_segments[static_cast<std::size_t>(i - 1)];
    if (i < 3) s.next = &circuit.m_segments[static_cast<std::size_t>(i + 1)];
  }
  // The closing copy of the first piece, taken once its links are set.
  circuit.m_segments[4] = circuit.m_segments[0];

  dev->AddRef();  // the environment takes a reference of its own
  CD3DEnvironment env;
  env.Attach(dev.get(), nullptr);
  env.LoadMaterials();
  CMovakDoc doc;
  TrackMeshScene scene;
  scene.environment = &env;
  scene.document = &doc;
  ColourRecord record;
  CMineTrainRide ride(nullptr, &record);
  ride.m_pCircuit = &circuit;
  ride.PrepareCrossSections();
  ride.BuildPath(0);
  ASSERT_NE(ride.m_pPath, nullptr);
  ride.BuildTrackMesh(scene);
  ASSERT_EQ(ride.m_pieceBatches.size(), 4u);

  // Straight down from 30 above the track's middle, +x to the right and +z up on the screen.
  const float midX = (ride.m_pPath->position.x + 128.0f) / 2.0f;
  const float trackY = ride.m_pPath->position.y;
  // Looking straight down, the usual +y up vector would be parallel to the view and give no valid
  // matrix, so +z serves as up.
  const D3DXVECTOR3 eye(midX, trackY + 30.0f, 72.0f), at(midX, trackY, 72.0f), up(0.0f, 0.0f, 1.0f);
  D3DXMATRIX view, projection, world;
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  // 60 degrees high and as wide as high. The track, 30 units away, lies well between the planes at
  // 1 and 100.
  D3DXMatrixPerspectiveFovLH(&projection, 3.14159265f / 3.0f, 1.0f, 1.0f, 100.0f);
  D3DXMatrixIdentity(&world);
  dev->SetTransform(D3DTS_WORLD, &world);
  dev->SetTransform(D3DTS_VIEW, &view);
  dev->SetTransform(D3DTS_PROJECTION, &projection);
  dev->SetRenderState(D3DRS_LIGHTING, TRUE);
  // Full white ambient light shows the material colours without any lamp, so a face's direction
  // does not change its shade.
  dev->SetRenderState(D3DRS_AMBIENT, 0xFFFFFFFF);
  // Both sides of each triangle are drawn, so the picture does not depend on the winding as seen
  // from above.
  dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  dev->BeginScene();
  dev->SetVertexShader(kSceneVertexFvf);
  const CRenderState* previous = nullptr;
  for (const CGeometryBatch* batch : ride.m_pieceBatches) {
    dev->SetStreamSource(0, batch->m_vertexBuffer, sizeof(SceneVertex));
    for (const auto& g : batch->m_groups) {
      const auto& group = static_cast<const CIndexedPrimitiveGroup&>(*g);
      // The first group has no state before it and asks for a full apply; each later one hands
      // over the state it follows.
      group.m_state->Apply(dev.get(), previous, previous == nullptr);
      previous = group.m_state;
      // Set again after each Apply, so that whatever a material's state changes, all groups are
      // lit alike.
      dev->SetRenderState(D3DRS_LIGHTING, TRUE);
      dev->SetRenderState(D3DRS_AMBIENT, 0xFFFFFFFF);
      // The second argument is added to every index of the draw. The pieces can thus share one
      // index pattern: with m_minIndex 48, index 3 reads vertex 51.
      dev->SetIndices(batch->m_indexBuffer, group.m_minIndex);
      ASSERT_EQ(dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, group.m_vertexCount, group.m_start,
                                          group.m_primitiveCount),
                D3D_OK);
    }
  }
  dev->EndScene();
  // Unbinding makes the device drop its references to the ride's buffers before the ride goes
  // away.
  dev->SetStreamSource(0, nullptr, 0);
  dev->SetIndices(nullptr, 0);
  dev.Read();

  if (const char* dir = std::getenv("QV_PICTURE_DIR")) {
    std::vector<uint8_t> bgra;
    for (UINT y = 0; y < kSize; ++y)
      for (UINT x = 0; x < kSize; ++x) {
        const Rgba p = dev.Pixel(x, y);
        // Alpha is written as opaque, whatever the frame buffer held.
        bgra.insert(bgra.end(), {uint8_t(p.b), uint8_t(p.g), uint8_t(p.r), 255});
      }
    plat::gfx::TgaOptions options;
    // Rows are stored from y = 0 downwards, so the file has to say that its first row is the top
    // one.
    options.topOrigin = true;
    const std::vector<uint8_t> file = plat::gfx::EncodeTga(bgra.data(), kSize, kSize, options);
    std::ofstream(std::string(dir) + "/trackmesh-minetrain.tga", std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  }

  // 128 pixels span 2 x 30 x tan(30 degrees) = 34.6 units: 3.7 pixels a unit. The rails lie 3
  // units either side of the middle row, the ties reach 4.5 units.
  const double perUnit = kSize / (2.0 * 30.0 * 0.57735);
  const int mid = kSize / 2;
  // 3 units are 11.1 pixels, rounded to 11, which puts the rails on rows 53 and 75 around the
  // middle row 64.
  const int railRows[2] = {mid - static_cast<int>(3.0 * perUnit + 0.5), mid + static_cast<int>(3.0 * perUnit + 0.5)};
  EXPECT_TRUE(IsBlack(dev.Pixel(2, 2))) << "nothing but track is drawn";
  // 7 units up is 25 pixels, row 39. The ties end 4.5 units out, near row 47, so this pixel must
  // be background.
  EXPECT_TRUE(IsBlack(dev.Pixel(mid, mid - static_cast<int>(7.0 * perUnit)))) << "the track is 9 wide";
  // The upper rail's middle pixel is the reference for both rails, so the loop below finds gaps
  // and also a second rail of another colour.
  const Rgba rail = dev.Pixel(mid, static_cast<UINT>(railRows[0]));
  ASSERT_FALSE(IsBlack(rail));
  for (int row : railRows)
    for (UINT x = 0; x < kSize; ++x)
      EXPECT_TRUE(gfxtest::Near(dev.Pixel(x, static_cast<UINT>(row)), rail, 4)) << "rail gap at " << x;
  // Between the rails: ties in another colour, with gaps at their spacing.
  int tie = 0, gap = 0;
  Rgba tieColour{0, 0, 0, 0};
  // The middle row runs 3 units from either rail, so whatever is not black here belongs to a tie.
  for (UINT x = 0; x < kSize; ++x) {
    const Rgba p = dev.Pixel(x, static_cast<UINT>(mid));
    if (IsBlack(p)) {
      ++gap;
    } else {
      ++tie;
      tieColour = p;
    }
  }
  // Ties 8/3 units apart repeat about every 10 pixels, some 13 times over the row. More than 20
  // pixels of each kind therefore needs several ties and several gaps; one solid strip or an empty
  // middle would fail.
  EXPECT_GT(tie, 20);
  EXPECT_GT(gap, 20);
  EXPECT_FALSE(gfxtest::Near(tieColour, rail, 4)) << "ties and rails have their own colours";
}

}  // namespace
