#include "app/core/OptionKeys.h"

#include <iterator>

namespace {

// Six keys carry another option's name: "HideScenery" holds Hide Cars, "HideCars" holds Hide
// Scenery, "FrameTime" holds Only One Car Visible, "Mipmaps" holds Only One Train Visible,
// "OneCarVisible" holds Show Frame Time and "OneTrain" holds High Resolution Textures. Settings
// files written by earlier versions use these names, so they stay exactly so in both directions.
constexpr OptionKey kOptionKeys[] = {
    {"DefaultAdapter", &CMovakApp::m_defaultAdapter, 0},
    {"DisplayOpts", &CMovakApp::m_displayOpts, 16},
    {"Windowed3D", &CMovakApp::m_windowed3D, 1},
    {"FixTwists", &CMovakApp::m_fixTwists, 1},
    {"HideScenery", &CMovakApp::m_hideCars, 0},
    {"FrameTime", &CMovakApp::m_oneCarVisible, 0},
    {"Mipmaps", &CMovakApp::m_oneTrainVisible, 0},
    {"HideCars", &CMovakApp::m_hideScenery, 0},
    {"HidePaths", &CMovakApp::m_hidePaths, 0},
    {"HidePeople", &CMovakApp::m_hidePeople, 0},
    {"OneCarVisible", &CMovakApp::m_showFrameTime, 0},
    {"OneTrain", &CMovakApp::m_highResTextures, 1},
    {"MultiSampleType", &CMovakApp::m_multiSampleType, 0},
    {"Imperial", &CMovakApp::m_imperial, 1},
    {"ShowPhysics", &CMovakApp::m_showPhysics, 0},
    {"NoSound", &CMovakApp::m_noSound, 0},
    {"No3D", &CMovakApp::m_no3D, 0},
    {"MuteMusic", &CMovakApp::m_muteMusic, 0},
    {"MusicVolume", &CMovakApp::m_musicVolume, -2000},
    {"SfxVolume", &CMovakApp::m_sfxVolume, -2000},
    {"SfxTrack", &CMovakApp::m_sfxTrack, 1},
    {"SfxLift", &CMovakApp::m_sfxLift, 1},
    {"SfxPeople", &CMovakApp::m_sfxPeople, 1},
    {"SfxBrakes", &CMovakApp::m_sfxBrakes, 1},
};

std::span<const OptionKey> g_keys;

}  // namespace

std::span<const OptionKey> OptionKeys() {
    return g_keys.empty() ? std::span<const OptionKey>(kOptionKeys) : g_keys;
}

std::span<const OptionKey> DefaultOptionKeys() {
    return kOptionKeys;
}

void SetOptionKeys(std::span<const OptionKey> keys) {
    g_keys = keys;
}
