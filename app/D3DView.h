#pragma once
// The one view of the main window: the form of template 101 that lists the rides of the open park
// (list box 1001, button 1000 "&View Ride") and, once View Ride is pressed, the 3D ride view: the
// selected rides with their vehicles, the device and scene, the frame, and the riding commands.
#include <cstdint>
#include <memory>
#include <vector>

#include "app/RideViewEdition.h"
#include "app/view/FrameLoop.h"
#include "app/view/RideList.h"
#include "app/view/RideViewState.h"
#include "app/view/ViewRideEntry.h"
#include "park/MovakDoc.h"
#include "platform/gfx/PresentTarget.h"
#include "platform/mfc/qt/ListBox.h"
#include "platform/mfc/qt/View.h"
#include "render/D3DDeviceSetup.h"
#include "render/D3DEnvironment.h"
#include "rides/TrainHost.h"

class CMovakDoc;
class CMusicTrack;
class CTextureFont;

class CD3DView : public CFormView, public RideViewState, public TrainHost, public CParkDocView {
public:
    CD3DView();
    explicit CD3DView(const RideViewEdition& edition);
    ~CD3DView() override;
    CD3DView(const CD3DView&) = delete;
    CD3DView& operator=(const CD3DView&) = delete;

    CMovakDoc* GetDocument() const;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    // Binds the list and, when loading the form, fills it with the rides that have a circuit.
    void DoDataExchange(CDataExchange* dx) override;
    void OnInitialUpdate() override;
    void OnActivateView(BOOL activate, CView* activated, CView* deactivated) override;
    // Draws one frame while riding with a device and a built scene; nothing otherwise.
    void OnDraw(CDC* dc) override;
    // The frame timer's messages (an empty handler).
    void OnTimer(UINT_PTR id) override;

    // Button 1000: starts riding the selected rides.
    void OnViewRide();
    // The riding state back to its start values.
    void ResetView();
    // One entry with a ride object and a vehicle per selected ride; 0 when nothing is selected or
    // a ride or vehicle cannot be made.
    int SetupTrains();
    // The first size while riding creates the device and builds the scene.
    void OnSize(UINT type, int cx, int cy) override;
    // Mouse looking (left drag), rolling (right drag) and the wheel's zoom.
    void OnLButtonDown(UINT flags, POINT point) override;
    void OnLButtonUp(UINT flags, POINT point) override;
    void OnRButtonDown(UINT flags, POINT point) override;
    void OnRButtonUp(UINT flags, POINT point) override;
    void OnMouseMove(UINT flags, POINT point) override;
    BOOL OnMouseWheel(UINT flags, short delta, POINT point) override;
    void ReleaseDeviceObjects();
    void DestroyViewObjects();
    // Command 32842 "Close view" (Escape): ends riding and shows the form again.
    void OnCloseView();
    // Before the document opens a park: riding ends and the controls' values are taken.
    void PrepareForOpen() override;
    void BuildScene();
    void RenderFrame();
    // Runs a riding command as the menus, keys and toolbar send it.
    void RunCommand(unsigned id);

    // Menu commands 149, 150, 156 and 153: the option dialogs and the release notes, modal; only
    // while riding mode is off (greyed while it is on).
    void OnOptionsDisplay();
    void OnOptionsSound();
    void OnOptionsPhysics();
    void OnHelpReleaseNotes();
    // The vehicle kind that the Physics Options dialog starts on: the kind of the ride at the
    // ride list's caret when exactly one ride is selected, else -1.
    int PhysicsPresetKind() const;

    // What the trains read of the view.
    float SpeedFactor() const override { return m_speedFactor; }
    int OneTrainVisible() const override;
    int OneCarVisible() const override;
    CD3DEnvironment* Environment() const override;
    // A train's own sound path while the sound engine runs; null (a silent train) otherwise.
    std::unique_ptr<TrainSoundSource> CreateTrainSound(CTrain& train) override;

    // Windowed riding: the ride music pauses while the view loses the keyboard focus.
    void OnKillFocus(CWnd* newWnd) override;
    void OnSetFocus(CWnd* oldWnd) override;

    CMovakDoc* m_pParkDoc = nullptr;
    std::vector<ViewRideEntry> m_rides;
    CRide* m_pCurrentRide = nullptr;
    ViewRideEntry* m_pCurrentEntry = nullptr;
    SelectedRides m_selectedRides;
    CListBox m_rideList;
    // The edition's ways; the environment it makes is owned here and reached through m_env.
    RideViewEdition m_edition;
    std::unique_ptr<CD3DEnvironment> m_envOwner;
    CD3DEnvironment& m_env;
    // The edition's own park scene, when it has one.
    std::unique_ptr<CEditionScene> m_editionScene;
    D3DDeviceSetup m_setup;
    std::unique_ptr<CTextureFont> m_pFont;
    // The park's path supports, made by each scene build's footpath step; drawn with the footpaths.
    std::unique_ptr<class CPathSupports> m_pPathSupports;
    int m_sceneBuilt = 0;
    UINT_PTR m_timerId = 0;  // the 100 ms window timer while the device exists
    int m_fog = 0;  // key O: the environment's fog and distance cull
    D3DXMATRIX m_billboard;
    AppTimer m_timer;
    // The ride music of the current ride, played on the engine's default path; null without music.
    std::unique_ptr<CMusicTrack> m_pMusic;
    // Where the look and roll cursors are placed at a drag's start: the back buffer's centre.
    POINT m_cursorCentre{0, 0};
    // Where the device presents: an off-screen target of the view's size until the view's window
    // target joins.
    std::unique_ptr<plat::gfx::PresentTarget> m_target;

private:
    class Actions;
    class Frame;
    class Scene;
    void ShowFormControls(bool show);
    void DestroyEntry(ViewRideEntry& entry);
    void LoadRideMusic();
    void PlayRideMusic(DWORD flags);
    void StopRideMusic();
    std::unique_ptr<Actions> m_actions;
};
