// A mine train's raised straight track over flat ground, built through the ride's own geometry
// build and drawn on the headless GL device as the frame draws it (the track pieces, then the
// transparent batch): seen from the side, wooden trestles fill the space between the track and
// the ground, and nothing stands below the ground or above the track. Set QV_PICTURE_DIR to keep
// the picture as "supports-trestle.tga".

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "park/MapElement.h"
#include "park/MovakDoc.h"
#include "park/RideRecord.h"
#include "platform/gfx/ImageWriter.h"
#include "platform/win32/Resources.h"
#include "render/AlphaBatch.h"
#include "render/D3DEnvironment.h"
#include "render/GeometryBatch.h"
#include "rides/MineTrainRide.h"
#include "rides/RideCircuit.h"
#include "rides/TrackMesh.h"
#include "tests/gfx/gl/HeadlessDevice.h"
#include "tests/scene_supports/SupportFixtures.h"
#include "track/TelCatalogue.h"

namespace {

using gfxtest::Rgba;

constexpr D3DCOLOR kClear = 0xFFFF00FFu;  // magenta: no support colour has it
bool IsClear(const Rgba& p) { return p.r > 245 && p.g < 10 && p.b > 245; }

TEST(TrestlePicture, ATrestleStandsBetweenItsTrackAndTheGround) {
  constexpr UINT kWidth = 160, kHeight = 120;
  QV_HEADLESS_DEVICE(dev, kWidth, kHeight);
  TelCatalogue catalogue;
  catalogue.BuildCatalogue(true);

  // Flat ground at 16; four level pieces along +x from tile (4, 4) at world height 60.
  CMovakDoc doc;
  fixture::TileMap map = fixture::Sv6Map(32);
  ASSERT_NO_FATAL_FAILURE(fixture::LoadSv6Map(doc, map, 32));
  RideCircuit circuit;
  std::vector<MapElement> elements(4, MapElement{});
  circuit.m_count = 4;
  circuit.m_open = 1;
  circuit.m_segments.assign(5, TrackSegment{});
  for (int i = 0; i < 4; ++i) {
    TrackSegment& s = circuit.m_segments[static_cast<std::size_t>(i)];
    s.tel = catalogue[i == 0 ? 1 : 0];
    s.x = static_cast<std::int16_t>(64 + 16 * i);
    s.y = 72;
    s.height = 30;
    s.placement = 2;
    s.element = &elements[static_cast<std::size_t>(i)];
    if (i > 0) s.prev = &circuit.m_segments[static_cast<std::size_t>(i - 1)];
    if (i < 3) s.next = &circuit.m_segments[static_cast<std::size_t>(i + 1)];
  }
  circuit.m_segments[0].placement |= TS_OPEN_END;
  circuit.m_segments[3].placement |= TS_OPEN_END;
  circuit.m_segments[4] = circuit.m_segments[0];

  // The program's own textures, compiled in.
  plat::SetResourceTable({});
  dev->AddRef();  // the environment takes a reference of its own
  CD3DEnvironment env;
  ASSERT_EQ(env.Attach(dev.get(), nullptr), D3D_OK);
  env.m_dxt1 = 1;
  env.m_installDir = "/nonexistent-quorvane-folder/";
  env.LoadTexturesAndMaterials();
  ASSERT_NE(env.m_textures[29].texture, nullptr) << "the trestle side texture";
  TrackMeshScene scene;
  scene.environment = &env;
  scene.document = &doc;
  scene.alphaMesh = env.NewAlphaBatch();
  supporttest::SupportRecord record;
  CMineTrainRide ride(nullptr, &record);
  ride.m_pCircuit = &circuit;
  ride.PrepareCrossSections();
  ride.BuildPath(0);
  ASSERT_NE(ride.m_pPath, nullptr);
  ASSERT_EQ(ride.BuildGeometry(scene), 1);
  ASSERT_TRUE(scene.alphaMesh->Commit("AlphaMesh", false));
  ASSERT_FALSE(scene.alphaMesh->m_groups.empty());

  // From the side (towards +z), level with the middle of the trestles.
  const D3DXVECTOR3 eye(96.0f, 38.0f, 72.0f - 90.0f), at(96.0f, 38.0f, 72.0f), up(0.0f, 1.0f, 0.0f);
  D3DXMatrixLookAtLH(&env.m_view, &eye, &at, &up);
  D3DXMatrixIdentity(&env.m_world);
  env.m_worldView = env.m_view;
  env.m_eye = eye;
  env.SetProjection(static_cast<float>(kWidth), static_cast<float>(kHeight));
  D3DXMATRIX billboard;
  D3DXMatrixIdentity(&billboard);
  scene.alphaMesh->m_billboardMatrix = &billboard;
  dev->SetTransform(D3DTS_WORLD, &env.m_world);
  dev->SetTransform(D3DTS_VIEW, &env.m_view);
  dev->SetTransform(D3DTS_PROJECTION, &env.m_projection);
  dev->SetRenderState(D3DRS_LIGHTING, TRUE);
  dev->SetRenderState(D3DRS_AMBIENT, 0xFFFFFFFF);
  dev->SetRenderState(D3DRS_ZENABLE, TRUE);
  dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClear, 1.0f, 0);
  dev->BeginScene();
  for (CGeometryBatch* batch : ride.m_pieceBatches) ASSERT_EQ(batch->Draw(), D3D_OK);
  dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  ASSERT_EQ(scene.alphaMesh->DrawSorted(), D3D_OK);
  dev->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  dev->EndScene();
  env.ResetRenderStateCache();
  dev.Read();

  if (const char* dir = std::getenv("QV_PICTURE_DIR")) {
    std::vector<uint8_t> bgra;
    for (UINT y = 0; y < kHeight; ++y)
      for (UINT x = 0; x < kWidth; ++x) {
        const Rgba p = dev.Pixel(x, y);
        bgra.insert(bgra.end(), {uint8_t(p.b), uint8_t(p.g), uint8_t(p.r), 255});
      }
    plat::gfx::TgaOptions options;
    options.topOrigin = true;
    const std::vector<uint8_t> file = plat::gfx::EncodeTga(bgra.data(), kWidth, kHeight, options);
    std::ofstream(std::string(dir) + "/supports-trestle.tga", std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  }

  // The screen row of a world height on the near side of the trestles (z = 68).
  D3DXMATRIX viewProjection;
  D3DXMatrixMultiply(&viewProjection, &env.m_view, &env.m_projection);
  auto row = [&](float y) {
    const D3DXVECTOR3 world(96.0f, y, 68.0f);
    D3DXVECTOR3 clip;
    D3DXVec3TransformCoord(&clip, &world, &viewProjection);
    return static_cast<int>((1.0f - clip.y) / 2.0f * static_cast<float>(kHeight));
  };
  auto column = [&](float x) {
    const D3DXVECTOR3 world(x, 38.0f, 68.0f);
    D3DXVECTOR3 clip;
    D3DXVec3TransformCoord(&clip, &world, &viewProjection);
    return static_cast<int>((1.0f + clip.x) / 2.0f * static_cast<float>(kWidth));
  };
  // Between the ground and the track, across the trestles' length, most pixels are wood.
  int wood = 0, total = 0;
  for (int y = row(54.0f); y <= row(20.0f); ++y)
    for (int x = column(70.0f); x <= column(122.0f); ++x) {
      ++total;
      if (!IsClear(dev.Pixel(static_cast<UINT>(x), static_cast<UINT>(y)))) ++wood;
    }
  ASSERT_GT(total, 200);
  EXPECT_GT(wood, total / 2) << wood << " of " << total << " pixels between track and ground";
  // Below the ground, and beyond the ends of the track, nothing stands.
  for (int x = column(70.0f); x <= column(122.0f); ++x)
    EXPECT_TRUE(IsClear(dev.Pixel(static_cast<UINT>(x), static_cast<UINT>(row(10.0f))))) << "below the ground at " << x;
  for (int y = row(54.0f); y <= row(20.0f); ++y) {
    EXPECT_TRUE(IsClear(dev.Pixel(static_cast<UINT>(column(50.0f)), static_cast<UINT>(y)))) << "before the track";
    EXPECT_TRUE(IsClear(dev.Pixel(static_cast<UINT>(column(142.0f)), static_cast<UINT>(y)))) << "after the track";
  }
}

}  // namespace
