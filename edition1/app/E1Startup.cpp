/*
 * Fills one startup profile with the values and factories that make the shared application run as
 * the first edition. Document, environment and scene are given as factories, so none of them is
 * built here; each comes into being when its lambda is called. The scene's casts in
 * CE1ViewScene::Input rely on these factories making CE1Doc and CE1Environment.
 */
#include "edition1/app/E1Startup.h"

#include "edition1/E1Doc.h"
#include "edition1/E1SoundTables.h"
#include "edition1/app/E1ViewScene.h"
#include "edition1/render/E1Environment.h"

MovakStartupProfile E1StartupProfile() {
    MovakStartupProfile profile;
    profile.appName = "zyk3d";
    profile.makeDocument = [] { return std::make_unique<CE1Doc>(); };
    profile.noDeviceCaps = true;
    profile.soundInstruments = kE1SoundInstruments;
    RideViewEdition& view = profile.viewEdition;
    view.makeEnvironment = [] { return std::make_unique<CE1Environment>(); };
    view.makeScene = [] { return std::make_unique<CE1ViewScene>(); };
    view.rideRules.liftSpeedFromVehicle = true;
    view.rideRules.thrillOnAccelerationOnly = true;
    view.rideRules.soundChannelsOfClassOne = true;
    view.fogColour = 0xFFFFFF;
    view.fogStartsAtHalf = false;
    view.rangeFog = true;
    view.cullDistance = 1000.0f;
    // The map's border ring is never drawn: the camera stays within 16 and 2032.
    view.cameraTileLimit = CE1Doc::kMapSize - 2;
    view.musicAtEntrance = true;
    return profile;
}
