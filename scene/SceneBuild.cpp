/*
 * Drives a scene build through the steps interface, guarded by a flag the caller owns, and
 * separately decides what the music does.
 */
#include "scene/SceneBuild.h"

void RunSceneBuild(SceneBuildSteps& steps, int& sceneBuilt) {
    if (sceneBuilt)
        return;
    const int n = steps.EntryCount();
    // Declared outside the loop so that station numbers run on from entry to entry.
    int stationCounter = 0;
    for (int i = 0; i < n; ++i)
        steps.BuildTrains(i, stationCounter);
    steps.ClearStarted();
    steps.BuildGround();
    steps.BuildWater();
    steps.BuildPaths();
    steps.BuildScenery();
    steps.ClearMeshPlacements();
    for (int i = 0; i < n; ++i) {
        steps.BuildGeometry(i);
        steps.ApplyAltPaths(i);
        steps.PlaceTrains(i);
    }
    steps.ResetLook();
    steps.CommitAlphaBatch();
    steps.StartMusic();
    sceneBuilt = 1;
}

SceneMusic SceneMusicAction(bool soundReady, bool hasMusic, bool muted) {
    if (!soundReady || !hasMusic)
        return SceneMusic::None;
    return muted ? SceneMusic::Stop : SceneMusic::Play;
}
