// The scene build's order of steps, once per device, and its ride music rule.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scene/SceneBuild.h"

namespace {

// Stands in for the real build steps and writes one log line per call, so a test can compare the
// whole order of a build as a list of strings.
class RecordingSteps : public SceneBuildSteps {
public:
    explicit RecordingSteps(int entries, std::vector<int> stations = {}) : m_entries(entries), m_stations(stations) {}
    int EntryCount() const override { return m_entries; }
    void BuildTrains(int entry, int& counter) override {
        // The counter is logged before this entry adds its own stations, so the text shows what
        // the earlier entries left behind: with {3, 1}, entry 1 logs "from 3".
        log.push_back("trains " + std::to_string(entry) + " from " + std::to_string(counter));
        // An entry beyond the list leaves the counter as it is, so a test may leave the station
        // counts out.
        if (static_cast<size_t>(entry) < m_stations.size())
            counter += m_stations[static_cast<size_t>(entry)];
    }
    void ClearStarted() override { log.push_back("not started"); }
    void BuildGround() override { log.push_back("ground"); }
    void BuildWater() override { log.push_back("water"); }
    void BuildPaths() override { log.push_back("paths"); }
    void BuildScenery() override { log.push_back("scenery"); }
    void ClearMeshPlacements() override { log.push_back("no meshes"); }
    void BuildGeometry(int entry) override { log.push_back("geometry " + std::to_string(entry)); }
    void ApplyAltPaths(int entry) override { log.push_back("alt paths " + std::to_string(entry)); }
    void PlaceTrains(int entry) override { log.push_back("place " + std::to_string(entry)); }
    void ResetLook() override { log.push_back("look"); }
    void CommitAlphaBatch() override { log.push_back("alpha"); }
    void StartMusic() override { log.push_back("music"); }
    std::vector<std::string> log;

private:
    int m_entries;
    std::vector<int> m_stations;
};

}  // namespace

TEST(SceneBuild, StepsInOrderWithTheSharedStationCounter) {
    RecordingSteps steps(2, {3, 1});
    int built = 0;
    RunSceneBuild(steps, built);
    EXPECT_EQ(built, 1);
    // The trains of both entries come first, before the shared world is built. Geometry, alt paths
    // and placing then run as a group for entry 0 before entry 1 begins.
    const std::vector<std::string> expected = {
        "trains 0 from 0", "trains 1 from 3", "not started", "ground",     "water",        "paths",
        "scenery",         "no meshes",       "geometry 0",  "alt paths 0", "place 0",     "geometry 1",
        "alt paths 1",     "place 1",         "look",        "alpha",       "music"};
    EXPECT_EQ(steps.log, expected);
}

TEST(SceneBuild, OncePerDevice) {
    RecordingSteps steps(1);
    int built = 0;
    RunSceneBuild(steps, built);
    const size_t first = steps.log.size();
    RunSceneBuild(steps, built);
    // built is still 1 from the first run, so the second run must add no log line.
    EXPECT_EQ(steps.log.size(), first);
    built = 0;  // the device objects were released
    RunSceneBuild(steps, built);
    EXPECT_EQ(steps.log.size(), 2 * first);
}

// With the first two flags true, the third decides between Stop and Play. If either of the first
// two is false while the third is false too, nothing happens.
TEST(SceneBuild, MusicRule) {
    EXPECT_EQ(SceneMusicAction(true, true, false), SceneMusic::Play);
    EXPECT_EQ(SceneMusicAction(true, true, true), SceneMusic::Stop);
    EXPECT_EQ(SceneMusicAction(false, true, false), SceneMusic::None);
    EXPECT_EQ(SceneMusicAction(true, false, false), SceneMusic::None);
}
