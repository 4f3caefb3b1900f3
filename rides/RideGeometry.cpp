// The ride's static geometry as a whole: its build (stations, then the track mesh that ends with
// the tunnels), its drawing every frame under the view's toggles, and its release.

#include <chrono>
#include <cstddef>

#include "platform/gfx/D3D8.h"
#include "render/D3DEnvironment.h"
#include "render/GeometryBatch.h"
#include "render/MeshObject.h"
#include "rides/Ride.h"
#include "rides/TrackMesh.h"
#include "rides/Train.h"
#include "rides/Vehicle.h"
#include "scene/StationSupports.h"
#include "scene/Support.h"

namespace {

// Light 1: a spot light at the front of the viewed train, pointing along it, so that the camera
// sees the tunnels of a ride whose track is not lit.
D3DLIGHT8 Headlight(const CTrain& train) {
  D3DLIGHT8 light{};
  light.Type = D3DLIGHT_SPOT;
  const D3DCOLORVALUE bright{5.0f, 5.0f, 5.0f, 5.0f};
  light.Diffuse = bright;
  light.Specular = bright;
  light.Ambient = bright;
  const D3DXVECTOR3 front = train.m_cars[0].Position();
  const D3DXVECTOR3 direction = front - train.m_cars[1].Position();
  light.Position = D3DVECTOR{front.x, front.y, front.z};
  light.Direction = D3DVECTOR{direction.x, direction.y, direction.z};
  light.Range = 50.0f;
  light.Falloff = 1.0f;
  light.Attenuation0 = 1.0f;
  light.Attenuation1 = 0.0f;
  light.Attenuation2 = 0.0f;
  light.Theta = 1.256637f;
  light.Phi = 1.570796f;
  return light;
}

void DrawBatch(CGeometryBatch* batch) {
  if (batch) batch->Draw();
}

}  // namespace

int CRide::BuildGeometry(const TrackMeshScene& scene) {
  using Clock = std::chrono::steady_clock;
  auto seconds = [](Clock::time_point from) {
    return std::chrono::duration<double>(Clock::now() - from).count();
  };
  // The station build reads the scene too: it creates the station supports on first use.
  m_pGeometryScene = &scene;
  Clock::time_point start = Clock::now();
  BuildStations(3.0f);
  m_buildTimes.stations = seconds(start);
  start = Clock::now();
  if (m_pSupports) m_pSupports->Build(SupportContextOf(scene), this);
  m_buildTimes.supports = seconds(start);
  start = Clock::now();
  BuildTrackMesh(scene);
  m_buildTimes.track = seconds(start);
  m_pGeometryScene = nullptr;
  return 1;
}

namespace {

// The station buildings in their own world matrices, each with the view's building colours (body
// 77, trim 78) when its bounding sphere may be seen.
constexpr int kBuildingBody = 77;
constexpr int kBuildingTrim = 78;

void DrawBuildings(CD3DEnvironment& environment, IDirect3DDevice8* device,
                   const std::vector<MeshPlacement>& buildings) {
  for (const MeshPlacement& b : buildings) {
    if (!b.mesh) continue;
    device->SetTransform(D3DTS_WORLD, &b.world);
    D3DXMatrixMultiply(&environment.m_worldView, &b.world, &environment.m_view);
    if (environment.IsSphereVisible(b.mesh->m_sphereCentre, b.mesh->m_sphereRadius))
      b.mesh->RenderWithColours(&environment, 0.0f, kBuildingBody, kBuildingTrim, nullptr, b.world);
  }
}

}  // namespace

void CRide::Render(float distance) {
  CD3DEnvironment* environment = Host().Environment();
  IDirect3DDevice8* device = environment ? environment->m_device : nullptr;
  if (!device) return;
  const RideDrawToggles& t = m_drawToggles;

  if (!t.hidePathsAndTunnels) {
    device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
    device->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
    const CTrain* viewed =
        m_currentTrain >= 0 && static_cast<std::size_t>(m_currentTrain) < m_trains.size()
            ? m_trains[static_cast<std::size_t>(m_currentTrain)].get()
            : nullptr;
    if (IsTrackLit() || t.hideTerrain) {
      DrawBatch(m_pTunnelBatch);
    } else if (!m_isCurrentRide || !viewed || viewed->m_cars.size() < 2) {
      // Seen from elsewhere (or with no train to carry a light), an unlit ride's tunnels get
      // only the ambient level.
      device->LightEnable(0, FALSE);
      DrawBatch(m_pTunnelBatch);
      device->LightEnable(0, TRUE);
    } else {
      const D3DLIGHT8 light = Headlight(*viewed);
      device->LightEnable(0, FALSE);
      device->SetLight(1, &light);
      device->LightEnable(1, TRUE);
      DrawBatch(m_pTunnelBatch);
      device->LightEnable(1, FALSE);
      device->LightEnable(0, TRUE);
    }
  }

  if (!t.hideTrack)
    for (CGeometryBatch* batch : m_pieceBatches) DrawBatch(batch);

  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);

  if (!t.hideCars) {
    // The train that carries the camera last.
    CTrain* current = nullptr;
    for (std::size_t i = 0; i < m_trains.size(); ++i) {
      CTrain* train = m_trains[i].get();
      if (!train) continue;
      if (static_cast<int>(i) == m_currentTrain)
        current = train;
      else
        train->Render(distance);
    }
    if (current) current->Render(distance);
  }

  environment->ResetRenderStateCache();
  DrawBuildings(*environment, device, m_entranceBuildings);
  DrawBuildings(*environment, device, m_exitBuildings);
  environment->ResetRenderStateCache();
  // A car or a building leaves its own world matrix on the device: the stations are drawn in the
  // scene's.
  device->SetTransform(D3DTS_WORLD, &environment->m_world);
  D3DXMatrixMultiply(&environment->m_worldView, &environment->m_world, &environment->m_view);
  DrawBatch(m_pStationBatch);

  if (m_pSupports && !t.hideSupports) m_pSupports->Render(distance);

  device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
}

void CRide::ReleaseGeometry() {
  FreeTrains();
  m_trains.clear();
  for (CrossSection& section : m_sections) section.Release();
  m_sections.clear();
  ReleaseStationBuildings();
  ReleasePaths();
  // The batches themselves belong to the environment, which deletes them.
  if (m_pTunnelBatch) m_pTunnelBatch->FreePools();
  if (m_pStationBatch) m_pStationBatch->FreePools();
  m_pTunnelBatch = nullptr;
  m_pStationBatch = nullptr;
  // The piece batches go with the environment's batches right after this: a frame drawn before
  // the next build must not reach them.
  m_pieceBatches.clear();
  if (m_pSupports) m_pSupports->Release();
  if (m_pVehicle) m_pVehicle->ReleaseMeshes();
  // Released station supports have lost their block child; the next station build makes them
  // anew rather than adding blocks through a structure that can no longer emit any.
  if (m_pStationSupports) m_pStationSupports->Release();
  m_pStationSupports.reset();
}
