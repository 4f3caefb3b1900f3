/*
 * Shows the form with a park's ride list and, in its place, the 3D ride-through of the chosen
 * rides. OnViewRide sets riding mode, SetupTrains turns the selected rows into ride entries, and
 * OnSize creates the device and builds the scene that RenderFrame then draws. Three nested
 * adapters, Actions, Scene and Frame, refer back to the view and give the command code, the scene
 * build and the frame loop access to its state. m_active3D says that riding is on and m_sceneBuilt
 * that there is a scene; drawing needs both and a device. Teardown goes through
 * DestroyViewObjects, where the rides have to go before the device they built on.
 */
#include "app/D3DView.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>

#include <iostream>

#include "app/ScriptRun.h"
#include "app/core/MovakApp.h"
#include "app/view/Camera.h"
#include "app/view/Commands.h"
#include "app/view/MusicPlace.h"
#include "park/MovakDoc.h"
#include "platform/gfx/qt/ViewTarget.h"
#include "platform/gfx/D3DXTex.h"
#include "platform/mfc/MessageBox.h"
#include "platform/mfc/qt/DocTemplate.h"
#include "platform/mfc/qt/FrameWnd.h"
#include "resources/FrameResources.h"
#include "platform/win32/Timers.h"
#include "platform/win32/WinUser.h"
#include "render/AlphaBatch.h"
#include "render/GeometryBatch.h"
#include "render/InstanceBatch.h"
#include "render/MeshObject.h"
#include "render/TextureFont.h"
#include "rides/Ride.h"
#include "rides/TrackMesh.h"
#include "rides/Train.h"
#include "rides/Vehicle.h"
#include "scene/GroundBuilder.h"
#include "scene/PathBuilder.h"
#include "scene/PathSupports.h"
#include "scene/SceneBuild.h"
#include "scene/SceneryBuilder.h"
#include "scene/WaterBuilder.h"
#include "sound/AudioPathSlot.h"
#include "sound/MusicTrack.h"
#include "sound/SoundSystem.h"
#include "sound/TrainSound.h"
#include "sound/TrainSoundLogic.h"

namespace {

// Control ids of the form. ShowFormControls hides and shows all three together, and the list is
// also bound to m_rideList in DoDataExchange.
constexpr int kListId = 1001;
constexpr int kViewRideId = 1000;
constexpr int kCaptionId = 1003;

// The riding commands that the view maps; the rest of the frame's accelerators are the frame's.
constexpr unsigned kViewCommands[] = {
    viewcmd::kPlay, viewcmd::kStop, viewcmd::kCloseView, viewcmd::kMoveLeft, viewcmd::kMoveRight,
    viewcmd::kMoveForward, viewcmd::kMoveBack, viewcmd::kMoveUp, viewcmd::kMoveDown, viewcmd::kSpeedUp,
    viewcmd::kSlowDown, viewcmd::kNormalSpeed, viewcmd::kSlowestSpeed, viewcmd::kZoomIn, viewcmd::kZoomOut,
    viewcmd::kToggleFrameTime, viewcmd::kToggleFog, viewcmd::kScreenshot, viewcmd::kToggleDoppler,
    viewcmd::kToggleMute, viewcmd::kToggleRideView, viewcmd::kToggleTrack, viewcmd::kToggleTerrain,
    viewcmd::kTogglePathsAndTunnels, viewcmd::kToggleSupports, viewcmd::kNextTrain, viewcmd::kNextRide,
    viewcmd::kNextSeat, viewcmd::kSkipWait, viewcmd::kViewRide};

}  // namespace

// The commands' view of the rides, the device and the options.
class CD3DView::Actions : public RideViewActions {
public:
    // Holds nothing but the reference, so the view can keep one for its whole life in m_actions
    // while Frame::CurrentTrain makes a short-lived one for a lookup.
    explicit Actions(CD3DView& view) : v(view) {}
    void RenderFrame() override { v.RenderFrame(); }
    void ViewRide() override { v.OnViewRide(); }
    void CloseView() override { v.OnCloseView(); }
    // Both pointers are needed: AdvanceCurrentRide calls through the ride and passes the address
    // of the entry's distance.
    bool HasCurrentRide() override { return v.m_pCurrentRide && v.m_pCurrentEntry; }
    void AdvanceCurrentRide(double dt) override {
        if (HasCurrentRide())
            v.m_pCurrentRide->AdvanceTrains(static_cast<float>(dt), &v.m_cameraPos, &v.m_trainOrientation,
                                            &v.m_pCurrentEntry->distance);
    }
    void GreenLightStations() override {
        for (ViewRideEntry& e : v.m_rides)
            if (e.ride) {
                // The loop holds and signals index 0 on every ride in the list, not just on the
                // current ride.
                e.ride->m_stationHeld[0] = 1;
                e.ride->SetStationSignal(0, 1);
            }
    }
    // Pausing or stopping the trains ends their notes; the next frame at normal speed starts them
    // again.
    void SilenceTrains() override {
        if (!theApp.m_soundReady)
            return;
        // A playing value of 0 is what Frame::UpdateSounds also passes when the trains are not
        // playing, so a pause and an ordinary frame silence the notes by the same route.
        for (ViewRideEntry& e : v.m_rides)
            if (e.ride)
                UpdateRideSounds(*e.ride, 0, theApp.m_oneTrainVisible);
    }
    // Moves on by one and wraps: with three trains, index 2 goes to (2 + 1) % 3 = 0. The empty
    // check also keeps the modulo from dividing by zero. A current ride is a precondition.
    void NextTrain() override {
        CRide* ride = v.m_pCurrentRide;
        if (!ride->m_trains.empty())
            ride->m_currentTrain = (ride->m_currentTrain + 1) % static_cast<int>(ride->m_trains.size());
    }
    void NextRide() override {
        if (v.m_pCurrentRide)
            v.m_pCurrentRide->m_isCurrentRide = 0;
        const int next = AdvanceCurrentEntry(v.m_rides);
        if (next < 0)
            return;
        // The entry and ride pointers have to change as a pair. The entry pointer leads into the
        // storage of m_rides, so that vector must not grow or shrink while the pointer is in use.
        v.m_pCurrentEntry = &v.m_rides[static_cast<size_t>(next)];
        v.m_pCurrentRide = v.m_pCurrentEntry->ride;
        v.m_pCurrentRide->m_isCurrentRide = 1;
    }
    void NextSeat() override {
        if (CTrain* t = CurrentTrain())
            t->NextSeat();
    }
    // Gives out the address of the train's own field, so a command can change the wait in place.
    // Null means that there is no current train.
    float* CurrentTrainDwell() override {
        CTrain* t = CurrentTrain();
        return t ? &t->m_dwell : nullptr;
    }
    // A write through this reference changes the environment's field directly; UpdateProjection is
    // the separate step that sets the projection again from the back buffer's size.
    float& FieldOfView() override { return v.m_env.m_fieldOfView; }
    void UpdateProjection() override {
        v.m_env.SetProjection(static_cast<float>(v.m_setup.width), static_cast<float>(v.m_setup.height));
    }
    int& FogFlag() override { return v.m_fog; }
    int& ShowFrameTimeOption() override { return theApp.m_showFrameTime; }
    int& MuteMusicOption() override { return theApp.m_muteMusic; }
    bool HasMusic() override { return theApp.m_soundReady && v.m_pMusic; }
    void StopMusic() override { v.StopRideMusic(); }
    void PlayMusic() override { v.PlayRideMusic(0); }
    // The look (left) or roll (right) image at the back buffer's centre, shown over the picture.
    void ShowDragCursor(bool right) override {
        IDirect3DDevice8* d = v.m_env.m_device;
        IDirect3DSurface8* image = right ? v.m_setup.cursorRoll : v.m_setup.cursorMove;
        if (!d || !image)
            return;
        // The hotspot is pixel 16, 16 of the image, so that is the pixel which SetCursorPosition
        // puts on the centre. The image is set before the cursor is shown, and a refused image
        // leaves the cursor as it was.
        if (FAILED(d->SetCursorProperties(16, 16, image)))
            return;
        d->SetCursorPosition(v.m_cursorCentre.x, v.m_cursorCentre.y, 0);
        d->ShowCursor(TRUE);
    }
    void HideDragCursor() override {
        if (IDirect3DDevice8* d = v.m_env.m_device)
            d->ShowCursor(FALSE);
    }

    // Checks m_currentTrain before using it as an index: no ride, a negative value or one past the
    // end gives null. With two trains, index 1 is the last that gives a train. The ride still owns
    // the result.
    CTrain* CurrentTrain() {
        CRide* ride = v.m_pCurrentRide;
        if (!ride || ride->m_currentTrain < 0 || static_cast<size_t>(ride->m_currentTrain) >= ride->m_trains.size())
            return nullptr;
        return ride->m_trains[static_cast<size_t>(ride->m_currentTrain)].get();
    }

private:
    CD3DView& v;
};

// The scene build's steps on this view.
class CD3DView::Scene : public SceneBuildSteps {
public:
    explicit Scene(CD3DView& view) : v(view) {}
    int EntryCount() const override { return static_cast<int>(v.m_rides.size()); }
    // The counter belongs to the caller and goes on by reference, so a count can carry over from
    // one entry's trains to the next.
    void BuildTrains(int i, int& counter) override {
        ViewRideEntry& e = v.m_rides[static_cast<size_t>(i)];
        e.ride->BuildTrains(e.record, e.vehicle, e.circuit, counter);
    }
    void ClearStarted() override { v.m_started = 0; }
    // An edition scene, where there is one, takes the place of the standard builder altogether and
    // is called even without a park document. The water, path and scenery steps choose in the same
    // way.
    void BuildGround() override {
        if (v.m_editionScene)
            return v.m_editionScene->BuildGround(EditionInput());
        if (!v.m_pParkDoc)
            return;
        // The builder asks about rides through a predicate over the view's selection, which is
        // captured by reference and therefore has to outlast the call.
        const SelectedRides& selected = v.m_selectedRides;
        ::BuildGround(*v.m_pParkDoc, [&selected](int ride) { return selected.Has(ride); }, v.m_env, v.m_setup.edges,
                      v.m_setup.ground);
    }
    void BuildWater() override {
        if (v.m_editionScene)
            return v.m_editionScene->BuildWater(EditionInput());
        if (v.m_pParkDoc && v.m_setup.water)
            ::BuildWater(v.m_env, *v.m_pParkDoc, *v.m_setup.water);
    }
    void BuildPaths() override {
        if (v.m_editionScene)
            return v.m_editionScene->BuildPaths(EditionInput());
        // The old supports go before the checks, so when there is no park or no batch the pointer
        // stays null and DrawPathsAndTunnels falls back to the plain path batch.
        v.m_pPathSupports.reset();
        if (!v.m_pParkDoc || !v.m_setup.paths || !v.m_setup.pathTunnels)
            return;
        // The rails, posts and blocks of the footpaths are transparent faces like the rest of the
        // supports, but in a batch of their own, so that the footpath toggle hides them with the
        // paths they line.
        CAlphaBatch* pathAlpha = v.m_env.NewAlphaBatch();
        // Hide Paths as the park was opened with: its ground was built for it.
        const bool hidden = v.m_pParkDoc->m_hidePathsAtOpen != 0;
        v.m_pPathSupports =
            BuildFootpaths(v.m_env, *v.m_pParkDoc, hidden, *v.m_setup.paths, *v.m_setup.pathTunnels, pathAlpha);
        // The check keeps a batch that is already finished from being committed a second time.
        if (pathAlpha && !pathAlpha->IsFinished())
            pathAlpha->Commit("PathAlphaMesh", false);
    }
    void BuildScenery() override {
        if (v.m_editionScene) {
            // The peeps are built in the same step, after the scenery; the standard route below
            // makes no such call.
            v.m_editionScene->BuildScenery(EditionInput());
            v.m_editionScene->BuildPeeps(EditionInput());
            return;
        }
        if (!v.m_pParkDoc)
            return;
        // Borrows batches that the device setup points to. The alpha batch is shared with the
        // track geometry of BuildGeometry, which is why it is not committed here but in
        // CommitAlphaBatch, a step that belongs after both.
        SceneryBatches batches;
        batches.scenery = v.m_setup.scenery;
        batches.alpha = v.m_setup.alphaMesh;
        batches.instances = v.m_setup.instances;
        CD3DEnvironment& env = v.m_env;
        ::BuildScenery(env, *v.m_pParkDoc, theApp.m_hideScenery != 0, batches,
                       [&env](const std::string& name) { return LoadSceneryMesh(env, name); });
    }
    void ClearMeshPlacements() override {}
    void BuildGeometry(int i) override {
        TrackMeshScene scene;
        scene.environment = &v.m_env;
        scene.document = v.m_pParkDoc;
        scene.alphaMesh = v.m_setup.alphaMesh;
        // Copies the selection number by number for rides 0 to 255: with rides 3 and 7 selected,
        // bits 3 and 7 are set. Each ride thus sees the whole selection while it builds, not just
        // itself.
        for (int ride = 0; ride < 256; ++ride)
            if (v.m_selectedRides.Has(ride))
                scene.selectedRides.set(static_cast<size_t>(ride));
        v.m_rides[static_cast<size_t>(i)].ride->BuildGeometry(scene);
    }
    void ApplyAltPaths(int i) override { v.m_rides[static_cast<size_t>(i)].ride->ApplyAltPaths(); }
    void PlaceTrains(int i) override {
        ViewRideEntry& e = v.m_rides[static_cast<size_t>(i)];
        // Both branches advance by the same amount and differ in where the position and
        // orientation go. The current entry gets the view's camera; the others get locals that are
        // thrown away, so placing their trains cannot move the camera. The distance is kept in the
        // entry either way.
        if (e.current) {
            e.ride->AdvanceTrains(-200.0f, &v.m_cameraPos, &v.m_trainOrientation, &e.distance);
        } else {
            D3DXVECTOR3 position(0.0f, 0.0f, 0.0f);
            D3DXQUATERNION orientation(0.0f, 0.0f, 0.0f, 0.0f);
            e.ride->AdvanceTrains(-200.0f, &position, &orientation, &e.distance);
        }
    }
    void ResetLook() override {
        v.m_lookOrientation = D3DXQUATERNION(0.0f, 0.0f, 0.0f, 1.0f);
        // The angles are worked out from the quaternion just set, so the two forms of the look
        // direction start in agreement.
        QuatToYawPitchRoll(v.m_lookOrientation, v.m_yaw, v.m_pitch, v.m_roll);
    }
    void CommitAlphaBatch() override {
        // Finishes the batch that the scenery and the track geometry share. The edition's own
        // batches are committed in the same step, whether or not there is a shared one.
        if (v.m_setup.alphaMesh && !v.m_setup.alphaMesh->IsFinished())
            v.m_setup.alphaMesh->Commit("AlphaMesh", false);
        v.m_env.CommitEditionBatches();
    }
    // The music starts with the built scene at the MusicVolume option, on the beat; muted, it
    // stays stopped.
    void StartMusic() override {
        if (!theApp.m_soundReady || !v.m_pMusic || !theApp.m_pSoundSystem)
            return;
        if (theApp.m_muteMusic) {
            v.StopRideMusic();
            return;
        }
        // The volume goes on the path before Play, so the first notes already sound at the chosen
        // level; a duration of 0 applies it without a fade.
        if (CAudioPathSlot* path = theApp.m_pSoundSystem->GetDefaultAudioPath())
            if (path->GetAudioPath())
                path->GetAudioPath()->SetVolume(theApp.m_musicVolume, 0);
        v.PlayRideMusic(DMUS_SEGF_BEAT);
    }

private:
    // Made afresh for each edition step from pointers to the view's live state, which the edition
    // can therefore change. The document may be null here, because the edition steps run before
    // the park checks.
    EditionSceneInput EditionInput() const {
        EditionSceneInput in;
        in.doc = v.m_pParkDoc;
        in.environment = &v.m_env;
        in.selected = &v.m_selectedRides;
        in.setup = &v.m_setup;
        return in;
    }
    CD3DView& v;
};

// One frame's steps on this view's device.
class CD3DView::Frame : public FrameSteps {
public:
    // Keeps a plain copy of the device pointer that the steps use unchecked. A Frame may therefore
    // be made only while a device exists and must not outlive it; RenderFrame checks first and
    // makes a new one for every frame.
    explicit Frame(CD3DView& view) : v(view), d(view.m_env.m_device) {}
    // Any answer other than D3D_OK counts, so a device that is merely waiting for a reset is
    // reported as lost too.
    bool DeviceLost() override { return d->TestCooperativeLevel() != D3D_OK; }
    // Closing destroys the device that d points to, so no device step may follow in this frame.
    void CloseView() override { v.OnCloseView(); }
    int EntryCount() override { return static_cast<int>(v.m_rides.size()); }
    bool IsCurrentEntry(int i) override { return v.m_rides[static_cast<size_t>(i)].current != 0; }
    void AdvanceRide(int i, float dt) override {
        ViewRideEntry& e = v.m_rides[static_cast<size_t>(i)];
        e.ride->AdvanceTrains(dt, &v.m_cameraPos, &v.m_trainOrientation, &e.distance);
    }
    void UpdateSounds(int i, bool playing) override {
        if (theApp.m_soundReady)
            UpdateRideSounds(*v.m_rides[static_cast<size_t>(i)].ride, playing ? 1 : 0, theApp.m_oneTrainVisible);
    }
    float ShakeAmount(int i) override {
        return static_cast<float>(v.m_rides[static_cast<size_t>(i)].ride->GetShakeAmount());
    }
    int Random() override { return std::rand(); }
    float TimerElapsed() override { return v.m_timer.Elapsed(); }
    // The edition's limit wins over the park's size when it is 0 or more; a negative limit leaves
    // the size alone. A park of 100 by 80 gives 100 and 80 with a limit of -1, but 128 and 128
    // with a limit of 128. Without a park or a limit both are 0.
    void MapSize(int& maxX, int& maxY) override {
        maxX = v.m_pParkDoc ? v.m_pParkDoc->m_maxX : 0;
        maxY = v.m_pParkDoc ? v.m_pParkDoc->m_maxY : 0;
        if (v.m_edition.cameraTileLimit >= 0)
            maxX = maxY = v.m_edition.cameraTileLimit;
    }
    void SetCamera(const D3DXVECTOR3& p, const D3DXQUATERNION& q, const D3DXVECTOR3& dir) override {
        CD3DEnvironment& env = v.m_env;
        v.m_env.ResetRenderStateCache();
        D3DXMatrixIdentity(&env.m_world);
        D3DXQUATERNION inverse;
        // The view matrix undoes the camera's placing: first move the world by -p, then turn it by
        // the inverse of q. With the camera at (10, 5, 0) and no rotation, the point (10, 5, 3)
        // lands at (0, 0, 3). Multiplying in the other order would swing the offset round with the
        // rotation.
        D3DXQuaternionInverse(&inverse, &q);
        D3DXMATRIX translation, rotation;
        D3DXMatrixTranslation(&translation, -p.x, -p.y, -p.z);
        D3DXMatrixRotationQuaternion(&rotation, &inverse);
        D3DXMatrixMultiply(&env.m_view, &translation, &rotation);
        d->SetTransform(D3DTS_WORLD, &env.m_world);
        // The world matrix is the identity, so this product equals the view matrix. The view
        // itself reaches the device in BeginScene.
        D3DXMatrixMultiply(&env.m_worldView, &env.m_world, &env.m_view);
        env.m_eye = p;
        env.m_viewDirection = dir;
        // The plane passes through the eye at right angles to the view direction. The dot product
        // of a point with it is positive ahead of the camera and negative behind.
        D3DXPlaneFromPointNormal(&env.m_eyePlane, &p, &dir);
    }
    // The listener at the camera, facing along the view, moving with the ridden train; committed
    // with the trains' deferred positions once per frame.
    void UpdateListener(float speed) override {
        if (!theApp.m_soundReady || theApp.m_no3D || !theApp.m_pListener)
            return;
        // The parameters are the application's and are edited in place, so the fields not assigned
        // below, such as the rolloff and distance factors, keep their values when the whole
        // structure is sent.
        DS3DLISTENER& p = theApp.m_listenerParams;
        D3DXMATRIX rotation;
        D3DXMatrixRotationQuaternion(&rotation, &v.m_orientation);
        const D3DXVECTOR3 upIn(0.0f, 1.0f, 0.0f);
        D3DXVECTOR3 up;
        D3DXVec3TransformNormal(&up, &upIn, &rotation);
        const D3DXVECTOR3& dir = v.m_viewDir;
        p.vPosition = D3DVECTOR{v.m_cameraPos.x, v.m_cameraPos.y, v.m_cameraPos.z};
        p.vOrientFront = D3DVECTOR{dir.x, dir.y, dir.z};
        p.vOrientTop = D3DVECTOR{up.x, up.y, up.z};
        // The velocity is the scalar speed laid along the view direction: a speed of 20 facing (0,
        // 0, 1) gives (0, 0, 20). The listener's top vector is the Y axis turned by the view's
        // orientation, so it tilts with the train.
        p.vVelocity = D3DVECTOR{speed * dir.x, speed * dir.y, speed * dir.z};
        // A factor of 0 turns the Doppler effect off while the velocity is still passed on.
        p.flDopplerFactor = v.m_doppler ? 1.0f : 0.0f;
        theApp.m_pListener->SetAllParameters(p, DS3D_DEFERRED);
        theApp.m_pListener->CommitDeferredSettings();
    }
    void SetBillboard(const D3DXMATRIX& billboard) override {
        // The alpha batch keeps a pointer, not a copy, so the matrix is stored in the view first.
        // The caller's matrix then only has to last for this call.
        v.m_billboard = billboard;
        if (v.m_setup.alphaMesh)
            v.m_setup.alphaMesh->m_billboardMatrix = &v.m_billboard;
    }
    // Returns false when the clear or the start of the scene fails. No scene is open then, so
    // neither drawing nor EndScene should follow.
    bool BeginScene() override {
        CD3DEnvironment& env = v.m_env;
        d->SetTransform(D3DTS_VIEW, &env.m_view);
        d->SetTransform(D3DTS_PROJECTION, &env.m_projection);
        d->SetLight(0, &v.m_setup.light);
        d->SetRenderState(D3DRS_ZENABLE, TRUE);
        d->SetRenderState(D3DRS_AMBIENT, v.m_ambient);
        d->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
        // Clears depth alone. The colours of the previous picture stay in the buffer until the sky
        // is drawn over them.
        if (FAILED(d->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0)))
            return false;
        if (FAILED(d->BeginScene()))
            return false;
        // The lines below set states straight on the device, past the environment's cache. Without
        // the reset the cache could still hold older values and skip a change that is needed.
        env.ResetRenderStateCache();
        d->SetRenderState(D3DRS_FOGENABLE, FALSE);
        d->SetRenderState(D3DRS_ZBIAS, 0);
        d->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        // The texture's colour and alpha pass through unmodulated, which suits the unlit sky drawn
        // next. Clamped addressing keeps linear filtering from blending in the opposite edge of a
        // texture, which would show as seams.
        d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        d->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
        d->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
        d->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
        d->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
        d->SetTexture(0, nullptr);
        return true;
    }
    void DrawSky() override {
        CD3DEnvironment& env = v.m_env;
        // Keeps the rotation of the view but replaces its translation, so the sky turns with the
        // camera and never comes nearer as the train moves. The -1 shifts it one unit down in
        // camera space.
        D3DXMATRIX skyView = env.m_view;
        skyView._41 = 0.0f;
        skyView._42 = -1.0f;
        skyView._43 = 0.0f;
        d->SetTransform(D3DTS_VIEW, &skyView);
        // With depth testing and depth writes both off, the sky covers the picture but leaves no
        // depth behind, so whatever is drawn later goes in front of it. All three states are put
        // back afterwards.
        d->SetRenderState(D3DRS_LIGHTING, FALSE);
        d->SetRenderState(D3DRS_ZENABLE, FALSE);
        d->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
        if (v.m_setup.sky)
            v.m_setup.sky->Draw();
        d->SetTransform(D3DTS_VIEW, &env.m_view);
        d->SetRenderState(D3DRS_ZENABLE, TRUE);
        d->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
        d->SetRenderState(D3DRS_LIGHTING, TRUE);
        // Fog comes on after the sky has been drawn, so the sky stays clear. It is complete at the
        // cull distance, which hides objects dropping out there. With a cull distance of 600 it
        // runs from 300 to 600 when the edition starts it at half, and otherwise from 0 to 600.
        if (env.m_distanceCull) {
            d->SetRenderState(D3DRS_FOGENABLE, TRUE);
            d->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
            const RideViewEdition& edition = v.m_edition;
            const float end = env.m_cullDistance, start = edition.fogStartsAtHalf ? 0.5f * end : 0.0f;
            d->SetRenderState(D3DRS_FOGSTART, FloatBits(start));
            d->SetRenderState(D3DRS_FOGEND, FloatBits(end));
            d->SetRenderState(D3DRS_FOGCOLOR, edition.fogColour);
            if (edition.rangeFog)
                d->SetRenderState(D3DRS_RANGEFOGENABLE, TRUE);
        }
        // Prepares the states for the world after the sky: wrapped addressing lets textures repeat
        // across a surface, and disabling stage 1 ends the texture cascade after stage 0. The
        // blend factors are only made ready, as blending itself was switched off in BeginScene.
        d->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
        d->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
        d->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
        d->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_LINEAR);
        d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
        d->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
        d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        d->SetRenderState(D3DRS_ZBIAS, 1);
    }
    void DrawTerrain() override {
        Draw(v.m_setup.ground);
        Draw(v.m_setup.edges);
        Draw(v.m_setup.water);
    }
    void DrawPathsAndTunnels() override {
        // The path supports draw their decks and columns, then the footpaths.
        if (v.m_pPathSupports)
            v.m_pPathSupports->Draw(v.m_setup.paths);
        else
            Draw(v.m_setup.paths);
        Draw(v.m_setup.pathTunnels);
    }
    void DrawScenery() override {
        Draw(v.m_setup.scenery);
        if (v.m_setup.instances)
            v.m_setup.instances->DrawInstances();
    }
    void DrawRide(int i) override {
        // Before the first ride of a frame, texturing left over from the scenery is switched off
        // on the device and the state cache is told to forget it. The flag starts false in each
        // new Frame, so this happens at most once per frame.
        if (!drewRides) {
            d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_DISABLE);
            d->SetTexture(0, nullptr);
            v.m_env.ResetRenderStateCache();
            drewRides = true;
        }
        ViewRideEntry& e = v.m_rides[static_cast<size_t>(i)];
        // The toggles are copied into the ride before every draw, so a command that changes the
        // view's flags shows up in the next frame without reaching into the rides.
        RideDrawToggles& t = e.ride->m_drawToggles;
        t.hideTrack = v.m_hideTrack;
        t.hideTerrain = v.m_hideTerrain;
        t.hidePathsAndTunnels = v.m_hidePathsAndTunnels;
        t.hideSupports = v.m_hideSupports;
        t.hideCars = theApp.m_hideCars;
        e.ride->Render(e.distance);
    }
    // The order among the batches is fixed by these calls: the edition's pass, the footpath rails,
    // the shared alpha batch, then the edition's transparent batches. The cache is reset again
    // after the edition's pass, which may have left other states on the device.
    void DrawTransparent() override {
        if (v.m_editionScene) {
            v.m_env.ResetRenderStateCache();
            v.m_editionScene->DrawAfterRides(v.m_env);
        }
        v.m_env.ResetRenderStateCache();
        // The footpath toggle has to be tested here as well, because this pass runs apart from
        // DrawPathsAndTunnels and would otherwise leave rails standing along hidden paths.
        if (v.m_pPathSupports && !v.m_hidePathsAndTunnels)
            if (CAlphaBatch* pathAlpha = v.m_pPathSupports->Owner().alphaMesh)
                pathAlpha->DrawSorted();
        if (v.m_setup.alphaMesh)
            v.m_setup.alphaMesh->DrawSorted();
        v.m_env.DrawEditionTransparent(&v.m_billboard);
    }
    bool HasCurrentRide() override { return v.m_pCurrentRide != nullptr; }
    // Uses the pointer unchecked, so HasCurrentRide has to be true before this is asked.
    bool CurrentRideCrashed() override { return v.m_pCurrentRide->m_crashed != 0; }
    // Copies the train's values into the hud member and returns its address. The pointer holds
    // good until the next call overwrites it or the Frame ends. Null means that there is no train
    // to report on.
    const HudTrain* CurrentTrain() override {
        Actions actions(v);
        CTrain* t = actions.CurrentTrain();
        if (!t)
            return nullptr;
        hud.speed = t->m_speed;
        hud.acceleration = t->m_acceleration;
        hud.dwell = t->m_dwell;
        hud.reversed = v.m_pCurrentRide->IsTrainReversed(t) != 0;
        return &hud;
    }
    HudOptions Options() override {
        HudOptions o;
        o.imperial = theApp.m_imperial != 0;
        o.showPhysics = theApp.m_showPhysics != 0;
        o.speedFactor = v.m_speedFactor;
        return o;
    }
    bool ShowFrameTime() override { return theApp.m_showFrameTime != 0; }
    bool HideScenery() override { return theApp.m_hideScenery != 0; }
    void DrawText(int x, int y, const std::string& text) override {
        if (v.m_pFont)
            v.m_pFont->DrawText(static_cast<float>(x), static_cast<float>(y), kHudColour, text.c_str());
    }
    // Counts ticks, which turn into seconds only when divided by CounterFrequency: at 10,000,000
    // ticks per second, a difference of 200,000 is 0.02 seconds.
    int64_t Counter() override {
        LARGE_INTEGER now{};
        QueryPerformanceCounter(&now);
        return now.QuadPart;
    }
    int64_t CounterFrequency() override {
        LARGE_INTEGER frequency{};
        QueryPerformanceFrequency(&frequency);
        return frequency.QuadPart;
    }
    bool EndScene() override { return SUCCEEDED(d->EndScene()); }
    std::string StartFolder() override { return theApp.m_startDir; }
    ScreenshotSave SaveBackBuffer(const std::string& path) override {
        IDirect3DSurface8* surface = nullptr;
        // GetRenderTarget adds a reference to the surface, so it is released below whether or not
        // the file could be written. The save's result is kept in hr until then.
        if (FAILED(d->GetRenderTarget(&surface)) || !surface)
            return ScreenshotSave::NoSurface;
        const HRESULT hr = D3DXSaveSurfaceToFileA(path.c_str(), D3DXIFF_BMP, surface, nullptr, nullptr);
        surface->Release();
        return SUCCEEDED(hr) ? ScreenshotSave::Written : ScreenshotSave::WriteFailed;
    }
    void Present() override { d->Present(nullptr, nullptr, nullptr, nullptr); }

private:
    // Render states are passed as DWORDs, and the fog distances are expected as the bit pattern of
    // a float, not as a converted integer: 1.0f has to arrive as 0x3F800000, not as 1. Copying the
    // bytes avoids an aliasing cast.
    static DWORD FloatBits(float f) {
        DWORD bits;
        static_assert(sizeof bits == sizeof f);
        std::memcpy(&bits, &f, sizeof bits);
        return bits;
    }
    // Batches that the device setup does not have are null and are passed over, so the drawing
    // steps above need no checks of their own.
    void Draw(CRenderBatch* batch) {
        if (batch)
            batch->Draw();
    }
    CD3DView& v;
    IDirect3DDevice8* d;
    HudTrain hud;
    bool drewRides = false;
};

namespace {
// An edition may supply its own kind of environment. Its factory must return an object, because
// the constructor binds the m_env reference to the result without a check.
std::unique_ptr<CD3DEnvironment> MakeEnvironment(const RideViewEdition& edition) {
    return edition.makeEnvironment ? edition.makeEnvironment() : std::make_unique<CD3DEnvironment>();
}
}  // namespace

CD3DView::CD3DView() : CD3DView(RideViewEdition()) {}

// m_env refers to the object that m_envOwner owns, so the owner has to be initialised first;
// members are initialised in the order in which the class declares them, not the order written
// here. Actions receives a view still under construction, which works because its constructor only
// stores the reference.
CD3DView::CD3DView(const RideViewEdition& edition)
    : CFormView(101),
      m_edition(edition),
      m_envOwner(MakeEnvironment(edition)),
      m_env(*m_envOwner),
      m_editionScene(edition.makeScene ? edition.makeScene() : nullptr),
      m_actions(std::make_unique<Actions>(*this)) {
    // The first view is made before the park named on the command line is opened, so the script
    // also answers the message boxes of a failed open at start-up.
    StartTestScriptRun();
    D3DXMatrixIdentity(&m_billboard);
    ResetView();
    // The id is captured by value, so each handler keeps its own command after the loop has moved
    // on. They all meet in RunCommand.
    for (unsigned id : kViewCommands)
        MapCommand(id, [this, id] { RunCommand(id); });
    // Open, Release Notes, Web, Sound, Display, About and Physics only while riding mode is off.
    for (unsigned id : {57601u, 153u, 142u, 150u, 149u, 57664u, 156u})
        MapUpdateCommandUI(id, [this](CCmdUI* ui) { ui->Enable(m_active3D ? FALSE : TRUE); });
    MapCommand(ID_OPTIONS_DISPLAY, [this] { OnOptionsDisplay(); });
    MapCommand(ID_OPTIONS_SOUND, [this] { OnOptionsSound(); });
    MapCommand(ID_OPTIONS_PHYSICS, [this] { OnOptionsPhysics(); });
    MapCommand(ID_HELP_RELEASENOTES, [this] { OnHelpReleaseNotes(); });
    // A recent park chosen while riding ends riding, also when it is the park already open (which
    // is not read again, so the document's own open never tells the view).
    MapCommandRange(ID_FILE_MRU_FILE1, ID_FILE_MRU_LAST, [this](UINT id) {
        // Riding ends before another park is opened, because the ride entries hold pointers to
        // records of the present one. The first id of the range gives index 0.
        OnCloseView();
        AfxGetDocManager().OnOpenRecentFile(static_cast<int>(id - ID_FILE_MRU_FILE1));
    });
}

CD3DView::~CD3DView() {
    // Clears the registration only when it is this view's own, so another view that is registered
    // keeps its place.
    if (CMovakDoc* doc = GetDocument(); doc && doc->GetFirstView() == this)
        doc->SetFirstView(nullptr);
    DestroyViewObjects();
}

void CD3DView::PrepareForOpen() {
    // Must come while the old park is still there, since the ride entries point to its records.
    OnCloseView();
    // In the saving direction DoDataExchange returns before it refills the list, so the list is
    // not read from a document about to be replaced.
    UpdateData(TRUE);
}

// Gives null both when there is no document and when it is of another type, which is why the
// callers test the result.
CMovakDoc* CD3DView::GetDocument() const { return dynamic_cast<CMovakDoc*>(CFormView::GetDocument()); }

BOOL CD3DView::PreCreateWindow(CREATESTRUCT& cs) {
    // The document tells its first view before each open, whichever route the open takes.
    if (CMovakDoc* doc = GetDocument(); doc && !doc->GetFirstView())
        doc->SetFirstView(this);
    return CFormView::PreCreateWindow(cs);
}

void CD3DView::DoDataExchange(CDataExchange* dx) {
    CFormView::DoDataExchange(dx);
    DDX_Control(dx, kListId, m_rideList);
    if (dx->m_bSaveAndValidate)
        return;
    const CMovakDoc* doc = GetDocument();
    const bool park = doc && doc->HasPark();
    m_rideList.EnableWindow(park ? TRUE : FALSE);
    if (!park)
        return;  // the list keeps what it showed
    // The list is rebuilt from the document on each loading exchange, so old rows and their data
    // never mix with the new ones.
    m_rideList.ResetContent();
    for (const RideListItem& item : BuildRideList(*doc)) {
        const int index = m_rideList.AddString(item.text);
        // The row carries its circuit as item data, and SetupTrains reads it back from the
        // selected rows. The text is therefore for display and can change without affecting which
        // ride is chosen. A negative index means that the row could not be added.
        if (index >= 0)
            m_rideList.SetItemData(index, static_cast<uintptr_t>(item.circuit));
    }
    m_rideList.SetCurSel(0);
}

namespace {
constexpr UINT_PTR kFrameTimer = 1;
}

void CD3DView::OnInitialUpdate() {
    CFormView::OnInitialUpdate();
}

void CD3DView::OnTimer(UINT_PTR id) {
    if (id == kFrameTimer)
        return;  // its message alone restarts idle processing
    CFormView::OnTimer(id);
}

void CD3DView::OnActivateView(BOOL activate, CView* activated, CView* deactivated) {
    CFormView::OnActivateView(activate, activated, deactivated);
}

void CD3DView::OnDraw(CDC*) {
    if (m_active3D && m_env.m_device && m_sceneBuilt)
        RenderFrame();
}

void CD3DView::RunCommand(unsigned id) {
    ExecuteViewCommand(id, *this, *m_actions);
    // The fog command changes m_fog through FogFlag, and this copy passes it on to the culling and
    // to the fog set up in DrawSky. It runs after every command, so the two flags, both cleared in
    // ResetView, stay equal.
    m_env.m_distanceCull = static_cast<uint32_t>(m_fog);
}

void CD3DView::ShowFormControls(bool show) {
    for (int id : {kListId, kViewRideId, kCaptionId})
        if (CWnd* control = GetDlgItem(id))
            control->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CD3DView::OnViewRide() {
    CMovakDoc* doc = GetDocument();
    if (!doc || !doc->HasPark())
        return;
    // The hidden button can still be pressed as the form's default button (Enter): riding goes on.
    if (m_active3D)
        return;
    // What a failed device creation left set up goes before the new start.
    DestroyViewObjects();
    // Set before OnSize is called below, because OnSize does nothing unless riding is on.
    m_active3D = 1;
    ShowFormControls(false);
    ResetView();
    if (!SetupTrains()) {
        OnCloseView();
        return;
    }
    RECT client{0, 0, 0, 0};
    GetClientRect(&client);
    // Calls the size handler directly with the present client size, since no size message is due
    // just because riding starts. This is what creates the device and builds the scene.
    OnSize(0, client.right - client.left, client.bottom - client.top);
    // Tested again because OnSize clears the flag when the device cannot be created.
    if (m_active3D)
        RenderFrame();
}

void CD3DView::ResetView() {
    m_pParkDoc = nullptr;
    // Drops the entries without running DestroyEntry on them, so their rides and vehicles must
    // already be gone. OnViewRide calls DestroyViewObjects first, and in the constructor the list
    // is still empty.
    m_rides.clear();
    m_pCurrentRide = nullptr;
    m_pCurrentEntry = nullptr;
    ResetRidingState();
    m_sceneBuilt = 0;
    m_fog = 0;
    m_env.m_distanceCull = 0;
    m_env.m_cullDistance = m_edition.cullDistance;
}

// Frees the ride's contents, then the ride, then its vehicle. The pointers are cleared, so a
// second call on the same entry does nothing. The record is not touched, as the entry does not own
// it.
void CD3DView::DestroyEntry(ViewRideEntry& e) {
    if (e.ride) {
        e.ride->FreeContents();
        delete e.ride;
        e.ride = nullptr;
    }
    delete e.vehicle;
    e.vehicle = nullptr;
}

int CD3DView::SetupTrains() {
    // Serves only to call CreateRide, which makes the rides that are kept; it is gone when the
    // function returns.
    CRide prototype(this, nullptr);
    m_pParkDoc = GetDocument();
    if (!m_pParkDoc)
        return 0;
    const int n = m_rideList.GetSelCount();
    if (n <= 0)
        return 0;
    std::vector<int> positions(static_cast<size_t>(n));
    const int got = m_rideList.GetSelItems(n, positions.data());
    // The call can report fewer rows than were counted, or a negative error. The clamp matters
    // because -1 cast to size_t would ask for an enormous vector; with it, an error gives an empty
    // list.
    positions.resize(static_cast<size_t>(std::max(got, 0)));
    std::vector<int> circuits;
    for (int position : positions)
        circuits.push_back(static_cast<int>(m_rideList.GetItemData(position)));

    CMovakDoc* doc = m_pParkDoc;
    // The callbacks capture locals by reference, so they may only be used during the
    // SetupRideEntries call below.
    RideFactories factories;
    factories.makeRide = [&](CRideRecord* record) -> CRide* {
        CRide* ride = prototype.CreateRide(static_cast<uint8_t>(record->GetRideType()), record);
        if (ride) {
            ride->m_pHost = this;
            ride->m_rules = m_edition.rideRules;
        }
        return ride;
    };
    factories.makeVehicle = [&](CRideRecord* record, CRide* ride) -> CVehicle* {
        // Ownership leaves the smart pointer here and passes to the entry, whose vehicle
        // DestroyEntry deletes.
        return CVehicle::CreateVehicle(static_cast<uint8_t>(record->GetVehicleKind()), ride, record, doc).release();
    };
    factories.destroy = [this](ViewRideEntry& e) { DestroyEntry(e); };
    factories.link = [](CRide* ride, CRide* next, bool current) {
        ride->m_pNextRide = next;
        ride->m_isCurrentRide = current ? 1 : 0;
    };
    if (!SetupRideEntries(*doc, circuits, factories, m_rides, m_selectedRides))
        return 0;
    for (ViewRideEntry& e : m_rides)
        e.ride->m_pVehicle = e.vehicle;
    // Taken only after the entries are complete, since a vector that still grew could move them
    // and leave this pointer dangling. The first entry is the current one at the start.
    m_pCurrentEntry = &m_rides[0];
    m_pCurrentRide = m_rides[0].ride;
    LoadRideMusic();
    // Made before the device exists, because OnSize passes the font to CreateDevice.
    m_pFont = std::make_unique<CTextureFont>("Arial", 12, CTextureFont::kBold);
    return 1;
}

// The current ride's music, repeating for ever on the default path; under 3D sound it comes from
// the centre of the first station's start tile, 16 units above its base. Any failure leaves the
// view without music and says nothing.
void CD3DView::LoadRideMusic() {
    m_pMusic.reset();
    CSoundSystem* system = theApp.m_pSoundSystem;
    CRideRecord* record = m_pCurrentEntry ? m_pCurrentEntry->record : nullptr;
    if (!theApp.m_soundReady || !system || !record || !record->HasMusic())
        return;
    CMusicTrack* loaded = nullptr;
    if (FAILED(system->LoadMusicTrack(&loaded, static_cast<int>(record->GetMusicTrack()))) || !loaded)
        return;
    // Takes ownership of the raw pointer at once, so the early return after a failed download also
    // frees the track. m_pMusic is set only when everything has succeeded.
    std::unique_ptr<CMusicTrack> track(loaded);
    CAudioPathSlot* path = system->GetDefaultAudioPath();
    if (!path || FAILED(track->Download(path)))
        return;
    track->SetRepeats(DMUS_SEG_REPEAT_INFINITE);
    if (!theApp.m_no3D && path->Get3DBuffer() && m_pParkDoc) {
        plat::audio::Buffer3D* buffer = path->Get3DBuffer();
        // Deferred settings wait for a commit, which comes with CommitDeferredSettings in
        // UpdateListener.
        buffer->SetMinDistance(64.0f, DS3D_DEFERRED);
        D3DXVECTOR3 atEntrance;
        if (m_edition.musicAtEntrance) {
            if (EntranceMusicPosition(*m_pParkDoc, *record, atEntrance))
                buffer->SetPosition(atEntrance.x, atEntrance.y, atEntrance.z, DS3D_DEFERRED);
            m_pMusic = std::move(track);
            return;
        }
        uint16_t start = 0xFFFF;
        record->GetStationStart(&start, 0);
        // The tile is packed with x in the low byte and y in the high byte, and the starting value
        // 0xFFFF means none. 0x0A14 gives x = 20 and y = 10, so the source goes to 20 * 16 + 8 =
        // 328 and 10 * 16 + 8 = 168. An element height of 16 puts it at 2 * 16 + 16 = 48.
        const int x = start & 0xFF, y = start >> 8;
        const CMovakDoc& doc = *m_pParkDoc;
        // A station without a start tile, or one outside the map, leaves the source where it was.
        if (x != 0xFF && y != 0xFF && static_cast<size_t>(y) < doc.m_tileRows.size() &&
            static_cast<size_t>(x) < doc.m_tileRows[static_cast<size_t>(y)].size() &&
            doc.m_tileRows[static_cast<size_t>(y)][static_cast<size_t>(x)]) {
            const int h = doc.GetElementHeight(doc.m_tileRows[static_cast<size_t>(y)][static_cast<size_t>(x)]);
            buffer->SetPosition(static_cast<float>(x * 16 + 8), static_cast<float>(2 * h + 16),
                                static_cast<float>(y * 16 + 8), DS3D_DEFERRED);
        }
    }
    m_pMusic = std::move(track);
}

void CD3DView::PlayRideMusic(DWORD flags) {
    if (!theApp.m_soundReady || !m_pMusic || !theApp.m_pSoundSystem)
        return;
    if (CAudioPathSlot* path = theApp.m_pSoundSystem->GetDefaultAudioPath())
        m_pMusic->Play(flags, path);
}

void CD3DView::StopRideMusic() {
    if (theApp.m_soundReady && m_pMusic)
        m_pMusic->Stop(0);
}

void CD3DView::OnKillFocus(CWnd* newWnd) {
    CFormView::OnKillFocus(newWnd);
    // Losing focus stops the music only when riding in a window; a full-screen picture has a
    // window of its own. Muted music is already stopped.
    if (newWnd != this && m_pMusic && !theApp.m_muteMusic && theApp.m_windowed3D)
        StopRideMusic();
}

void CD3DView::OnSetFocus(CWnd* oldWnd) {
    CFormView::OnSetFocus(oldWnd);
    // Mirrors the conditions of OnKillFocus, so the music that was stopped there is what starts
    // again here.
    if (oldWnd != this && m_pMusic && !theApp.m_muteMusic && theApp.m_windowed3D)
        PlayRideMusic(0);
}

// Without a ready sound system the result is null; otherwise the caller owns the new source.
std::unique_ptr<TrainSoundSource> CD3DView::CreateTrainSound(CTrain& train) {
    if (!theApp.m_soundReady || !theApp.m_pSoundSystem)
        return nullptr;
    return CTrainSound::CreateForTrain(train);
}

void CD3DView::OnSize(UINT type, int cx, int cy) {
    CFormView::OnSize(type, cx, cy);
    // Once the scene is built, later size changes leave the device alone, and the back buffer
    // keeps the size it was made with. A view with no area waits for a usable size.
    if (cx <= 0 || cy <= 0 || !m_active3D || m_sceneBuilt)
        return;
    ReleaseDeviceObjects();
    D3DDeviceRequest request;
    // The picture is drawn at the view's size and shown in a child of the view's window; a view
    // without a window (a test) draws off screen.
    request.windowed = true;
    request.width = static_cast<UINT>(cx);
    request.height = static_cast<UINT>(cy);
    m_target = plat::gfx::qt::MakeViewTarget(this);
    if (!m_target)
        m_target = std::make_unique<plat::gfx::HeadlessTarget>(static_cast<uint32_t>(cx), static_cast<uint32_t>(cy));
    request.viewWindow = m_target.get();
    // Full screen: the device presents to a frameless window on the chosen adapter's screen, at
    // the stored display mode; without a screen for it the view rides windowed.
    if (!theApp.m_windowed3D) {
        const DisplayModeRecord& mode = theApp.m_displayMode;
        plat::gfx::qt::FullScreenView full = plat::gfx::qt::MakeFullScreenTarget(
            static_cast<unsigned>(std::max(theApp.m_defaultAdapter, 0)), mode.Width, mode.Height);
        if (full.target) {
            request.windowed = false;
            request.displayWidth = mode.Width;
            request.displayHeight = mode.Height;
            request.displayFormat = static_cast<D3DFORMAT>(mode.Format);
            request.defaultAdapter = static_cast<UINT>(std::max(theApp.m_defaultAdapter, 0));
            // Replacing the target destroys the windowed one made above, so the request's
            // viewWindow, which pointed to it, has to be cleared as well.
            m_target = std::move(full.target);
            request.viewWindow = nullptr;
            request.fullScreenWindow = m_target.get();
            request.showFullScreenWindow = full.show;
            request.showContext = full.context;
            plat::gfx::qt::ForwardFullScreenMouse(m_target.get(), this);
        }
    }
    GetWindowRect(&request.mainWindowRect);
    // An empty window rectangle, as from a view without a window, is replaced by one of the client
    // size at the origin.
    if (request.mainWindowRect.right <= request.mainWindowRect.left)
        request.mainWindowRect = RECT{0, 0, cx, cy};
    request.multiSampleType = theApp.m_multiSampleType;
    request.installDir = theApp.m_installDir;
    // Starts from an empty setup, so no pointer from an earlier device can be mistaken for a batch
    // of the new one.
    m_setup = D3DDeviceSetup();
    const HRESULT hr = theDirect3D ? m_env.CreateDevice(theDirect3D, request, m_pFont.get(), m_setup) : E_FAIL;
    if (hr != D3D_OK) {
        char text[256];
        std::snprintf(text, sizeof text, "Failed to create 3D device - %s", DXGetErrorString8(hr));
        // The target goes before the message box opens, so a full-screen one cannot cover it.
        m_target.reset();
        AfxMessageBox(text, MB_ICONEXCLAMATION);
        m_active3D = 0;
        return;
    }
    // Each timer message lets idle processing start again, so frames resume soon after a message
    // that does not restart it.
    m_timerId = SetTimer(kFrameTimer, 100);
    // The drag cursors are placed in back-buffer pixels, which both targets map to their window.
    m_cursorCentre = POINT{static_cast<LONG>(m_setup.width / 2), static_cast<LONG>(m_setup.height / 2)};
    BuildScene();
}

namespace {
// The same bits as MK_LBUTTON and MK_RBUTTON in the flags of Windows mouse messages.
constexpr UINT kLeftButton = 0x0001;
constexpr UINT kRightButton = 0x0002;
}  // namespace

void CD3DView::OnLButtonDown(UINT flags, POINT point) {
    ::OnMouseButtonDown(*this, *m_actions, false);
    // The base handler still gets the press after the ride view has used it; the other button and
    // move handlers follow the same order.
    CFormView::OnLButtonDown(flags, point);
}

void CD3DView::OnRButtonDown(UINT flags, POINT point) {
    ::OnMouseButtonDown(*this, *m_actions, true);
    CFormView::OnRButtonDown(flags, point);
}

void CD3DView::OnLButtonUp(UINT flags, POINT point) {
    ::OnMouseButtonUp(*this, *m_actions);
    CFormView::OnLButtonUp(flags, point);
}

void CD3DView::OnRButtonUp(UINT flags, POINT point) {
    ::OnMouseButtonUp(*this, *m_actions);
    CFormView::OnRButtonUp(flags, point);
}

void CD3DView::OnMouseMove(UINT flags, POINT point) {
    ::OnMouseMove(*this, *m_actions, (flags & kLeftButton) != 0, (flags & kRightButton) != 0, point.x, point.y);
    // The move handler reads the buttons from the message's own flags, so a drag does not depend
    // on an earlier press having been seen.
    CFormView::OnMouseMove(flags, point);
}

BOOL CD3DView::OnMouseWheel(UINT flags, short delta, POINT point) {
    // While riding, the wheel is used up and TRUE reported; otherwise the form gets it as usual.
    if (!m_active3D)
        return CFormView::OnMouseWheel(flags, delta, point);
    ::OnMouseWheel(*this, *m_actions, delta);
    return TRUE;
}

void CD3DView::BuildScene() {
    Scene scene(*this);
    // Hands over m_sceneBuilt, the flag that OnDraw, RenderFrame and OnSize test, together with
    // the steps.
    RunSceneBuild(scene, m_sceneBuilt);
}

void CD3DView::RenderFrame() {
    if (!m_active3D || !m_env.m_device || !m_sceneBuilt)
        return;
    Frame frame(*this);
    // A lost device ends riding only when it is a full-screen one; a window's frames go on.
    RunFrame(*this, frame, !m_setup.parameters.Windowed);
}

void CD3DView::ReleaseDeviceObjects() {
    // The cursor images are released before the device check and before m_setup is replaced, which
    // would lose the only pointers to them.
    for (IDirect3DSurface8** cursor : {&m_setup.cursorMove, &m_setup.cursorRoll})
        if (*cursor) {
            (*cursor)->Release();
            *cursor = nullptr;
        }
    if (!m_env.m_device)
        return;
    // Cleared first so that a repaint during the teardown draws nothing, and so that OnSize can
    // build again.
    m_sceneBuilt = 0;
    // The rides let go of what they built on this device (the environment deletes their batches
    // with it); the next scene build makes it all again.
    for (ViewRideEntry& e : m_rides)
        if (e.ride)
            e.ride->ReleaseGeometry();
    if (m_pFont)
        m_pFont->DeleteDeviceObjects();
    if (m_editionScene)
        m_editionScene->Release();
    // The path supports point at batches of the environment: they go first.
    m_pPathSupports.reset();
    // The environment takes its batches with it, so m_setup, which still points to them, is
    // emptied straight after. The target goes last because the device presents to it.
    m_env.Destroy();
    m_setup = D3DDeviceSetup();
    m_target.reset();
}

void CD3DView::DestroyViewObjects() {
    if (m_timerId) {
        KillTimer(kFrameTimer);
        m_timerId = 0;
    }
    // The rides and vehicles go before the device: their trains' car models hold buffers and
    // textures of it.
    for (ViewRideEntry& e : m_rides)
        DestroyEntry(e);
    m_rides.clear();
    m_pCurrentRide = nullptr;
    m_pCurrentEntry = nullptr;
    // The entries are already gone on this route, so the geometry loop inside has nothing to do;
    // it matters when OnSize replaces a device under living rides.
    ReleaseDeviceObjects();
    if (m_pMusic) {
        if (theApp.m_soundReady) {
            m_pMusic->Stop(0);
            m_pMusic.reset();
        } else {
            // The engine that loaded the track is gone with its loader and performance; the
            // track cannot be unloaded from them any more.
            (void)m_pMusic.release();
        }
    }
    // Goes after ReleaseDeviceObjects, which has the font delete what it made on the device.
    m_pFont.reset();
}

void CD3DView::OnCloseView() {
    // The flag falls before the teardown, so a repaint in between does not try to render. Closing
    // while not riding is allowed, and happens before a park is opened: each part is released only
    // if present.
    m_active3D = 0;
    m_running = 0;
    DestroyViewObjects();
    ShowFormControls(true);
    Invalidate();
}

int CD3DView::OneTrainVisible() const { return theApp.m_oneTrainVisible; }
int CD3DView::OneCarVisible() const { return theApp.m_oneCarVisible; }
// Null until a device exists, so a caller has to test the result before building or drawing with
// it.
CD3DEnvironment* CD3DView::Environment() const { return m_env.m_device ? &m_env : nullptr; }
