/*
 * Builds the small rides that the train tests step, from straight pieces up to a CRide with trains
 * on it. Lay turns way points into a linked chain of nodes and segments, TestRide ties the ride to
 * that track, the record, the vehicle and the host, and Build creates the trains and places them.
 * The order is Lay, then changes to the record, then Build, then Play. Nodes, segments and the
 * ride hold addresses inside the Track, so it has to outlive the TestRide and must not be laid
 * again while the ride uses it.
 */
#include "tests/rides_train/TrainFixture.h"

#include <cmath>

#include "rides/RidePath.h"

namespace trainfix {

// The returned pointer stays good when tels_ grows, since only the unique_ptrs move and not the
// objects; it lives as long as the Track.
CTel* Track::Owned(std::unique_ptr<CTel> tel) {
  tels_.push_back(std::move(tel));
  return tels_.back().get();
}

CTel* Track::Station(int kind) {
  return Owned(std::make_unique<FakeTel>(static_cast<std::uint8_t>(kind), TF_STATION));
}

CTel* Track::Plain() { return Owned(std::make_unique<FakeTel>(0, 0)); }

void Track::Lay(const D3DXVECTOR3& start, const std::vector<Piece>& pieces, bool closed) {
  int total = closed ? 0 : 1;
  for (const Piece& p : pieces) total += p.nodes;
  // Sized once, with one extra node for the end of an open track: segments and neighbours keep
  // addresses into this vector, and growing it later would leave them dangling.
  nodes.assign(static_cast<std::size_t>(total), PathNode{});
  circuit.m_segments.assign(pieces.size() + 1, TrackSegment{});
  circuit.m_count = static_cast<int>(pieces.size());
  circuit.m_open = closed ? 0 : 1;

  std::size_t n = 0;
  D3DXVECTOR3 from = start;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const Piece& p = pieces[i];
    TrackSegment& s = circuit.m_segments[i];
    s.tel = p.tel;
    s.flags = p.flags;
    s.firstNode = &nodes[n];
    s.nodeCount = p.nodes;
    // Each piece needs at least one node. From z 96 to 160 in 4 nodes the step is 16, giving nodes
    // at 96, 112, 128 and 144; 160 belongs to whatever follows.
    const D3DXVECTOR3 step = (p.to - from) * (1.0f / static_cast<float>(p.nodes));
    const float yaw = std::atan2(step.x, step.z);
    const float flat = std::sqrt(step.x * step.x + step.z * step.z);
    // A positive D3DX pitch turns +z downwards, so a rising step needs a negative angle.
    const float pitch = -std::atan2(step.y, flat);
    for (int k = 0; k < p.nodes; ++k, ++n) {
      PathNode& node = nodes[n];
      node.position = from + step * static_cast<float>(k);
      D3DXQuaternionRotationYawPitchRoll(&node.orientation, yaw, pitch, 0.0f);
      node.segment = &s;
    }
    from = p.to;
  }
  if (!closed) {
    // An open track ends in a node of its last piece at the end point.
    PathNode& end = nodes[n];
    end.position = from;
    end.orientation = nodes[n - 1].orientation;
    end.segment = &circuit.m_segments[pieces.size() - 1];
    ++circuit.m_segments[pieces.size() - 1].nodeCount;
  }
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    if (i > 0) nodes[i].prev = &nodes[i - 1];
    if (i + 1 < nodes.size()) nodes[i].next = &nodes[i + 1];
  }
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    TrackSegment& s = circuit.m_segments[i];
    s.prev = i > 0 ? &circuit.m_segments[i - 1] : nullptr;
    s.next = i + 1 < pieces.size() ? &circuit.m_segments[i + 1] : nullptr;
  }
  if (closed) {
    nodes.front().prev = &nodes.back();
    nodes.back().next = &nodes.front();
    circuit.m_segments.front().prev = &circuit.m_segments[pieces.size() - 1];
    circuit.m_segments[pieces.size() - 1].next = &circuit.m_segments.front();
  }
  // The spare slot behind the counted segments repeats the first one, so it is filled after the
  // links are complete.
  circuit.m_segments.back() = circuit.m_segments.front();
  head = &nodes.front();
  ridepath::MeasureChain(head);
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    TrackSegment& s = circuit.m_segments[i];
    float units = 0.0f;
    PathNode* node = s.firstNode;
    for (int k = 0; k < s.nodeCount; ++k, node = node->next) units += node->length;
    // Node lengths are in units of 1.6 to the foot: a 32-unit piece is 20 ft long.
    s.length = units * 0.625f;
  }
}

TestHost::TestHost() : environment(std::make_unique<CD3DEnvironment>()) {
  environment->m_textures.resize(100);
  environment->m_textures[12].texture = Red();
  environment->m_textures[13].texture = Green();
}

TestHost::~TestHost() {
  // The lamp stand-ins are no textures: nothing may release them.
  for (TextureEntry& entry : environment->m_textures) entry.texture = nullptr;
}

IDirect3DTexture8* TestHost::Red() const {
  return reinterpret_cast<IDirect3DTexture8*>(const_cast<int*>(&red));
}
IDirect3DTexture8* TestHost::Green() const {
  return reinterpret_cast<IDirect3DTexture8*>(const_cast<int*>(&green));
}

TestRide::TestRide(Track& t, bool withModel) : track(t), ride(nullptr, &record) {
  vehicle.m_carSpacing = 6.5f;
  vehicle.m_firstCarOffset = 6.5f;
  vehicle.m_carsPerTrain = static_cast<int>(record.cars);
  vehicle.Drag = 0.0f;
  vehicle.BBOn = 0;
  if (withModel) vehicle.m_pCarMesh = std::make_unique<CMeshObject>("stand-in");
  ride.m_pHost = &host;
  ride.m_isCurrentRide = 1;
  ride.m_pPath = track.head;
}

TestRide::~TestRide() {
  // The fixture's nodes are not the ride's own: keep it from touching them on release.
  ride.m_pPath = nullptr;
  ride.m_pCircuit = nullptr;
}

// Car count and path head are read again here because tests change the record after construction.
void TestRide::Build(int stationCounter) {
  vehicle.m_carsPerTrain = static_cast<int>(record.cars);
  ride.m_pPath = track.head;
  ride.m_pAltPath = track.head;
  ride.BuildTrains(&record, &vehicle, &track.circuit, stationCounter);
  float moved = 0.0f;
  ride.AdvanceTrains(-200.0f, &camera, &cameraOrientation, &moved);
}

void TestRide::Play() {
  ride.m_stationHeld[0] = 1;
  ride.SetStationSignal(0, 1);
}

}  // namespace trainfix
