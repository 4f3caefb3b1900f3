#pragma once
// What the ride view of an edition does differently; the defaults are the program's.
#include <cstdint>
#include <functional>
#include <memory>

#include "render/D3DEnvironment.h"
#include "rides/Ride.h"

class CMovakDoc;
struct D3DDeviceSetup;
struct SelectedRides;

// What an edition's own park scene builders read at a scene build: the park, the environment,
// the rides being ridden and the named batches of device creation.
struct EditionSceneInput {
    CMovakDoc* doc = nullptr;
    CD3DEnvironment* environment = nullptr;
    const SelectedRides* selected = nullptr;
    D3DDeviceSetup* setup = nullptr;
};

// An edition's own park scene in place of the shared ground, water, footpath and scenery
// builders: the view calls each step where the scene build calls the shared one (the guests right
// after the scenery), draws what the scene keeps after the rides and before the transparent
// geometry, and releases it with the device.
class CEditionScene {
public:
    virtual ~CEditionScene() = default;
    virtual void BuildGround(const EditionSceneInput&) {}
    virtual void BuildWater(const EditionSceneInput&) {}
    virtual void BuildPaths(const EditionSceneInput&) {}
    virtual void BuildScenery(const EditionSceneInput&) {}
    virtual void BuildPeeps(const EditionSceneInput&) {}
    virtual void DrawAfterRides(CD3DEnvironment&) {}
    virtual void Release() {}
};

struct RideViewEdition {
    // The edition's own park scene; empty builds the shared one.
    std::function<std::unique_ptr<CEditionScene>()> makeScene;
    // The 3D environment the view holds; empty makes the program's.
    std::function<std::unique_ptr<CD3DEnvironment>()> makeEnvironment;
    // The trains' rules, given to every ride the view makes.
    RideRules rideRules;
    // Key O's fog: its colour, whether it starts at half the cull distance (else at 0, the
    // device's default), and whether it is measured by range rather than depth.
    uint32_t fogColour = 0x808080;
    bool fogStartsAtHalf = true;
    bool rangeFog = false;
    // The cull distance, which is also the fog's end, when riding starts.
    float cullDistance = 2000.0f;
    // The camera stays within 16 and 16 * (limit + 1) on x and z; a negative limit takes the
    // park's map size.
    int cameraTileLimit = -1;
    // The ride music sounds from station 0's entrance rather than from its start tile.
    bool musicAtEntrance = false;
};
