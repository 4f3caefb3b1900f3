#pragma once
// CRide: one selected ride while it is ridden in 3D. The ride view makes one through the factory
// (CreateRide, on a prototype that carries the view) when riding starts and deletes it when riding
// ends. It holds the ride's circuit (owned by the document), its main and alternative paths and
// the state that the train simulation and the train sounds read.

#include <cstdint>
#include <memory>
#include <vector>

#include "rides/Bounds.h"
#include "rides/CrossSection.h"
#include "scene/Support.h"
#include "track/PathNode.h"

class CD3DView;
class CGeometryBatch;
class CSceneryMesh;
class CPointList;
class CRideRecord;
class CStationSupports;
class CTrain;
class CVehicle;
class RideCircuit;
class TrainHost;
struct CarMoveParams;
struct SceneVertex;
struct TrackMeshScene;
struct TrackSegment;

// Deletes a train where its class is complete (rides/RideTrains.cpp).
struct TrainDeleter {
  void operator()(CTrain* train) const;
};

// One station building: its model (owned) and where it stands.
struct MeshPlacement {
  MeshPlacement();
  MeshPlacement(MeshPlacement&&) noexcept;
  MeshPlacement& operator=(MeshPlacement&&) noexcept;
  ~MeshPlacement();
  std::unique_ptr<CSceneryMesh> mesh;
  D3DXMATRIX world;
};

// How long the parts of a ride's last geometry build took, in seconds (for the inspection tools).
struct GeometryBuildTimes {
  double stations = 0.0;
  double supports = 0.0;
  double track = 0.0;  // the track mesh with its columns and tunnels
};

// The view settings that decide what a ride draws: keys T, 0, 9 and 5 and the Hide Cars option.
// The view copies its settings here before it draws the ride.
struct RideDrawToggles {
  int hideTrack = 0;
  int hideTerrain = 0;
  int hidePathsAndTunnels = 0;
  int hideSupports = 0;
  int hideCars = 0;
};

// The rules of the trains that differ between the editions; the defaults are the program's.
struct RideRules {
  // The chain lift pulls at the vehicle's "LiftSpeed" setting (mph) in place of the ride record's
  // lift speed, and lifts every train slower than it, whichever way it runs.
  bool liftSpeedFromVehicle = false;
  // The thrill voice sounds on any gravity-minus-drag acceleration above 10 ft/s², at any speed.
  bool thrillOnAccelerationOnly = false;
  // Every ride sets its sound channels as rides of class code 1.
  bool soundChannelsOfClassOne = false;
};

class CRide : public SupportedRide {
 public:
  static constexpr const char* kClassName = "CRide";
  static constexpr int kStations = 10;

  CRide(CD3DView* view, CRideRecord* record);
  virtual ~CRide();
  CRide(const CRide&) = delete;
  CRide& operator=(const CRide&) = delete;

  // Run-time class name: "CRide", "CInvertedRide" or "CMineTrainRide".
  virtual const char* GetClassName() const { return kClassName; }

  // Called on a prototype ride that carries only the view: a new ride of the class for the ride
  // type (3 inverted coaster, 17 mine train, any other a plain ride) with the prototype's view and
  // the given record, or null when it cannot be allocated.
  CRide* CreateRide(std::uint8_t rideType, CRideRecord* record) const;

  // Lets go of what the ride holds for riding (trains, support builders, the vehicle); harmless
  // when called again.
  virtual void FreeContents();
  virtual double GetShakeAmount() const { return 0.0; }
  virtual int IsTrackLit() const { return 1; }
  virtual int IsTrainReversed(const CTrain*) const { return 0; }
  // The speed change of the piece under a train for one step: the piece's own hook (brakes,
  // boosters, the drop brake), which may also set the speed.
  virtual double ExtraAcceleration(float& speed, float dt, float distance, TrackSegment* segment);
  virtual int UseAltPath() const { return 0; }
  virtual int ReverseAtEnd(CTrain*, TrackSegment*) { return 0; }
  virtual void OnCameraPlaced(const D3DXQUATERNION&) {}
  virtual void TrainNotify(CTrain*, int) {}
  virtual void OnCarMoved(CarMoveParams&) {}

  // Prepares the ride for riding: the rail offset, both paths, the car models and the trains,
  // each placed in a station; the ride takes `stationCounter` signal slots on from the counter,
  // which grows by its station count. Returns 1.
  virtual int BuildTrains(CRideRecord* record, CVehicle* vehicle, RideCircuit* circuit,
                          int& stationCounter);
  // Moves every train by dt seconds of the view's time (dt below 0: the placement call or the Stop
  // step); the viewed train places the camera and its distance moved is reported. Returns 1.
  virtual int AdvanceTrains(float dt, D3DXVECTOR3* cameraPosition,
                            D3DXQUATERNION* cameraOrientation, float* moved);
  // Deletes every train; harmless when called again.
  void FreeTrains();

  // Station signals: the held flag and the lamp (green: a train may go) of each station, the lamp
  // mirrored into the view's signal texture slot where the station has one.
  void ReleaseStation(int station);
  int IsDepartureCleared(int station) const;
  void SetStationSignal(int station, int green);
  // The record's station count, kept within 1 to kStations.
  int StationCount() const;
  TrainHost& Host() const;

  // Builds the main path (alternative 0) into m_pPath or the alternative path (1) into m_pAltPath
  // from m_pCircuit with m_railOffset and m_heightOffset; does nothing when that head is already
  // set or there is no circuit.
  void BuildPath(int alternative);
  // Splices the pieces' second routes (the reverser's) into the main path.
  void ApplyAltPaths();
  // Frees every path node the ride allocated and nulls both heads and the circuit's node links.
  void ReleasePaths();

  // Track profiles ------------------------------------------------------------------------
  // Appends a zero-filled section and returns it; valid until the next append.
  CrossSection* AddCrossSection();
  // The class's track profiles. The base class's version is the tunnel profile, which every ride
  // has as section 0.
  virtual void BuildCrossSections();
  // Builds the sections once (the tunnel profile, then the class's own) and derives the rail
  // half-width m_railOffset from them; call it before the paths are built.
  void PrepareCrossSections();
  void AddBoxSection(float centreX, float centreY, float halfHeight, float halfWidth,
                     std::uint32_t material);
  void AddSmoothBoxSection(float centreX, float centreY, float halfHeight, float halfWidth,
                           std::uint32_t material);
  // A straight beam from `start` (a point of the profile plane) along the profile's y axis turned
  // by `angle` (radians, the matrix helpers' direction), placed as a piece of its own.
  void AddTubeSection(float length, float width, float height, const float* start, float angle,
                      float spacing, std::uint32_t material);
  void AddInvertedSections(float spineHalf, float railHalf, float railX, float railY, float braceX,
                           float braceY, float joinX, float joinY);

  // Track mesh --------------------------------------------------------------------------------
  // One geometry batch per circuit piece into m_pieceBatches: the track sections placed along
  // the main path and the support columns; ends with BuildTunnels.
  virtual void BuildTrackMesh(const TrackMeshScene& scene);
  // Encloses the underground runs of the circuit in the tunnel profile, with a portal where a
  // run meets the open air, into m_pTunnelBatch ("Tunnels"), which it commits. Reads the scene
  // that BuildGeometry is building; without one the batch is committed empty.
  virtual void BuildTunnels();

  // Static geometry -----------------------------------------------------------------------
  // Builds the ride's static geometry into the scene: the stations, the supports, then the track
  // mesh with its tunnels (the supports come first: the track mesh asks them for columns). Returns 1.
  virtual int BuildGeometry(const TrackMeshScene& scene);
  // Draws the ride on the host environment's device: tunnels, track pieces, trains (the current
  // train last) and stations, as m_drawToggles allow. distance goes to every train's Render.
  virtual void Render(float distance);
  // Frees the trains, the sections, the paths and the pools of the tunnel and station batches,
  // forgets the piece batches (the environment deletes them), releases the supports, lets the
  // vehicle release its meshes and deletes the station supports (the next station build makes
  // them anew); harmless when called again.
  virtual void ReleaseGeometry();
  RideDrawToggles m_drawToggles;
  GeometryBuildTimes m_buildTimes;
  // The scene BuildGeometry is building, for the stations (and their supports) and the tunnels;
  // null outside it.
  const TrackMeshScene* m_pGeometryScene = nullptr;

  // Stations --------------------------------------------------------------------------------
  // Every station's platform into m_pStationBatch (made here, committed as "Stations"): deck,
  // walkways `walkwayWidth` wide with fences, signal lamps at the exit end drawing the station's
  // signal slot, and a gantry over each tile when the track runs high above its stored height.
  // Each signal slot is first given the red lamp.
  virtual void BuildStations(float walkwayWidth);
  // One rectangle as two triangles at `write` (advanced by six): origin, origin + edgeA,
  // origin + edgeB and origin + edgeA + edgeB in the station frame, placed by `matrix` and
  // `offset`, one texture repeat per 16 units; the positions go into `points`.
  static void AddStationQuad(const D3DXMATRIX& matrix, const D3DXVECTOR3& offset, SceneVertex*& write,
                             const D3DXVECTOR3& normal, const D3DXVECTOR3& origin,
                             const D3DXVECTOR3& edgeA, const D3DXVECTOR3& edgeB, CPointList& points);
  // One ring of four vertices of the gantry tube at `write` (advanced by four): point +/- half of
  // `axis` and +/- half of the frame's z, each with its outward unit normal.
  static void AddStationStrip(SceneVertex*& write, const D3DXMATRIX& matrix, const D3DXVECTOR3& axis,
                              const D3DXVECTOR3& point, const D3DXVECTOR3& offset, CPointList& points);
  // The entrance or exit building on tile (x, y), when the tile holds a station entrance element:
  // "stationentry.x" for an entrance, "stationexit.x" for an exit, turned to the element's
  // direction at its floor height, appended to `buildings`. Nothing for a tile outside the map,
  // without such an element, or whose model cannot be loaded.
  void PlaceStationBuildings(std::vector<MeshPlacement>& buildings, int x, int y);
  // Lets go of the station buildings' models.
  void ReleaseStationBuildings();

  std::vector<CrossSection> m_sections;
  // One batch per piece in circuit order, owned by the environment.
  std::vector<CGeometryBatch*> m_pieceBatches;
  // The support builder of the track, made by the ride class (none for a plain ride), and the
  // blocks under the station buildings, made by the station build on first use. Both owned.
  std::unique_ptr<CSupport> m_pSupports;
  std::unique_ptr<CStationSupports> m_pStationSupports;
  // The station buildings, drawn every frame with the stations.
  std::vector<MeshPlacement> m_entranceBuildings;
  std::vector<MeshPlacement> m_exitBuildings;

  // The ride as its support structures read it: the circuit's pieces and the ride's record.
  int SupportPieceCount() const override;
  TrackSegment* SupportPiece(int i) const override;
  const CRideRecord* SupportRecord() const override { return m_pRecord; }

  CRide* m_pNextRide = nullptr;
  int m_currentTrain = 0;
  int m_isCurrentRide = 0;
  int m_crashed = 0;
  int m_reverseInStations = 0;
  CVehicle* m_pVehicle = nullptr;    // owned by the view's ride entry
  CRideRecord* m_pRecord = nullptr;  // owned by the document
  float m_poweredSpeed = 0.0f;
  float m_maxSpeed = 0.0f;
  CBounds m_bounds;
  CGeometryBatch* m_pTunnelBatch = nullptr;  // owned by the environment
  CGeometryBatch* m_pStationBatch = nullptr;
  int m_thrillChannel = 0;
  int m_liftChannel = 0;
  int m_speedChannel = 0;
  int m_brakeChannel = 0;
  int m_unusedChannel = 0;
  int m_constantSound = 0;
  int m_classCode = 0;
  // What an edition runs differently; the program's rules by default.
  RideRules m_rules;
  CD3DView* m_pView = nullptr;
  float m_railOffset = -1.0f;
  float m_heightOffset = 2.0f;
  RideCircuit* m_pCircuit = nullptr;  // owned by the document
  // Heads of the two lists; the nodes live in m_pathBlocks.
  PathNode* m_pPath = nullptr;
  PathNode* m_pAltPath = nullptr;
  int m_stationBase = 0;
  int m_stationHeld[kStations];
  int m_stationSignal[kStations] = {};  // 1 green, 0 red
  std::vector<std::unique_ptr<CTrain, TrainDeleter>> m_trains;
  TrainHost* m_pHost = nullptr;  // the view's train state; the default host when null

 protected:
  // Every block of path nodes the ride allocated: both lists and the spliced routes. Spliced-out
  // nodes stay here until the paths are released.
  std::vector<std::unique_ptr<PathNode[]>> m_pathBlocks;
};

// Run-time kind test: true when `ride` is of class T or derived from it.
template <class T>
bool IsRideKind(const CRide* ride) {
  return dynamic_cast<const T*>(ride) != nullptr;
}
