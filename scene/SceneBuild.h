#pragma once
// The order in which the static scene is built and the selected rides are placed, once per device.
// The view supplies each step; the ground, water, footpath and scenery builders join through it.

// The steps of one scene build, in the order RunSceneBuild calls them.
class SceneBuildSteps {
public:
    virtual ~SceneBuildSteps() = default;
    virtual int EntryCount() const = 0;
    // The entry's ride builds its trains and numbers its stations from the shared counter.
    virtual void BuildTrains(int entry, int& stationCounter) = 0;
    // Riding has not been started since the last stop.
    virtual void ClearStarted() = 0;
    virtual void BuildGround() = 0;  // terrain and cliff edges
    virtual void BuildWater() = 0;
    virtual void BuildPaths() = 0;
    virtual void BuildScenery() = 0;
    virtual void ClearMeshPlacements() = 0;
    virtual void BuildGeometry(int entry) = 0;  // track mesh, stations, tunnels, supports
    virtual void ApplyAltPaths(int entry) = 0;
    // Places the entry's trains at their start (the train step with -200); the current entry also
    // places the camera.
    virtual void PlaceTrains(int entry) = 0;
    // The look orientation straight ahead, yaw, pitch and roll 0.
    virtual void ResetLook() = 0;
    // Finishes the transparent batch ("AlphaMesh") when it exists and is not finished.
    virtual void CommitAlphaBatch() = 0;
    virtual void StartMusic() = 0;
};

// Builds the scene unless sceneBuilt is set, then sets it.
void RunSceneBuild(SceneBuildSteps& steps, int& sceneBuilt);

// The ride music when the scene is built: played unless muted, stopped when muted, nothing without
// sound or music.
enum class SceneMusic { None, Play, Stop };
SceneMusic SceneMusicAction(bool soundReady, bool hasMusic, bool muted);
