/*
 * Makes rides by type, and builds and frees the path nodes that the circuit's pieces link to.
 * BuildPath needs m_pCircuit and both offsets set first, and ApplyAltPaths needs the main path.
 * Nodes from both go into m_pathBlocks, which ReleasePaths empties; the destructor calls it too,
 * so the circuit must still exist then.
 */
#include "rides/Ride.h"

#include <new>

#include "rides/InvertedRide.h"
#include "rides/MineTrainRide.h"
#include "render/MeshObject.h"
#include "rides/RideCircuit.h"
#include "rides/RidePath.h"
#include "scene/StationSupports.h"
#include "track/Tel.h"

CRide::CRide(CD3DView* view, CRideRecord* record) : m_pRecord(record), m_pView(view) {
  // Stations start held and at red, since m_stationSignal starts at 0.
  for (int& held : m_stationHeld) held = 1;
}

CRide::~CRide() {
  ReleaseStationBuildings();
  ReleasePaths();
}

CRide* CRide::CreateRide(std::uint8_t rideType, CRideRecord* record) const {
  switch (rideType) {
    case 3:
      return new (std::nothrow) CInvertedRide(m_pView, record);
    case 17:
      return new (std::nothrow) CMineTrainRide(m_pView, record);
    default:
      return new (std::nothrow) CRide(m_pView, record);
  }
}

void CRide::FreeContents() {
  // The trains go first: their destructors still reach the ride's stations and vehicle.
  FreeTrains();
  m_pSupports.reset();
  m_pStationSupports.reset();
  m_pVehicle = nullptr;
}

int CRide::SupportPieceCount() const { return m_pCircuit ? m_pCircuit->m_count : 0; }

TrackSegment* CRide::SupportPiece(int i) const {
  // The limit is m_count because m_segments holds one more entry, a copy of the first piece: with
  // 40 pieces, index 40 gives null.
  if (!m_pCircuit || i < 0 || i >= m_pCircuit->m_count) return nullptr;
  return m_pCircuit->Segment(i);
}

double CRide::ExtraAcceleration(float& speed, float dt, float distance, TrackSegment* segment) {
  if (!segment || !segment->tel) return 0.0;
  return segment->tel->ExtraAcceleration(speed, dt, distance, segment->GetSpeedSetting(),
                                         segment->length);
}

void CRide::BuildPath(int alternative) {
  PathNode*& head = alternative ? m_pAltPath : m_pPath;
  if (head || !m_pCircuit) return;
  std::unique_ptr<PathNode[]> block;
  head = ridepath::BuildCircuitPath(*m_pCircuit, m_railOffset, m_heightOffset, alternative != 0,
                                    block);
  // Moving the owner leaves the nodes where they are, so head stays valid.
  if (block) m_pathBlocks.push_back(std::move(block));
}

void CRide::ApplyAltPaths() {
  if (!m_pCircuit || !m_pPath) return;
  ridepath::ApplyAltPaths(*m_pCircuit, m_railOffset, m_heightOffset, m_pPath, m_pathBlocks);
}

void CRide::ReleasePaths() {
  // The circuit outlives the ride (the document owns it): leave it no links into freed nodes.
  if (m_pCircuit && !m_pathBlocks.empty()) {
    // This reaches the closing copy too, which has node links of its own.
    for (TrackSegment& s : m_pCircuit->m_segments) {
      s.firstNode = nullptr;
      s.firstAltNode = nullptr;
      s.nodeCount = 0;
    }
  }
  m_pathBlocks.clear();
  m_pPath = nullptr;
  m_pAltPath = nullptr;
}
