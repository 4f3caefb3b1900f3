/*
 * Copies the application's sound settings into members, exchanges them with the sliders and check
 * boxes, and on OK writes them back and saves them. OnOK runs the saving exchange before
 * ApplyToApp, so the members hold the user's choices by then. ApplyToApp compares them with the
 * application's still old values to decide whether the engine stops or starts, and only then
 * overwrites those values.
 */
#include "app/SoundOptDlg.h"

#include <utility>

#include "app/core/MovakApp.h"
#include "platform/mfc/MessageBox.h"

CSoundOpt::CSoundOpt(CWnd* parent, CMovakApp* app) : CDialog(152, parent), m_app(app ? *app : theApp) {
    m_musicVolume = m_app.m_musicVolume;
    m_mute = m_app.m_muteMusic;
    m_sfxVolume = m_app.m_sfxVolume;
    m_track = m_app.m_sfxTrack;
    m_lift = m_app.m_sfxLift;
    m_people = m_app.m_sfxPeople;
    m_brakes = m_app.m_sfxBrakes;
    m_noSound = m_app.m_noSound;
    m_no3D = m_app.m_no3D;
}

void CSoundOpt::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, 1021, m_musicSlider);
    DDX_Control(dx, 1023, m_sfxSlider);
    DDX_Check(dx, 1022, m_mute);
    DDX_Check(dx, 1024, m_track);
    DDX_Check(dx, 1025, m_lift);
    DDX_Check(dx, 1026, m_people);
    DDX_Check(dx, 1027, m_brakes);
    DDX_Check(dx, 1031, m_noSound);
    DDX_Check(dx, 1032, m_no3D);
    const std::pair<CSliderCtrl*, int*> sliders[] = {{&m_musicSlider, &m_musicVolume}, {&m_sfxSlider, &m_sfxVolume}};
    for (const auto& [slider, volume] : sliders) {
        if (!slider->HasWindow())
            continue;
        if (dx->m_bSaveAndValidate) {
            *volume = slider->GetPos();
        } else {
            // The range is set before the position, since a slider clamps its position to the
            // range it has; a tick every 400 divides the 4000 into ten steps.
            slider->SetRange(-4000, 0);
            slider->SetTicFreq(400);
            slider->SetPos(*volume);
        }
    }
}

void CSoundOpt::OnOK() {
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
    ApplyToApp();
}

void CSoundOpt::ApplyToApp() {
    CWnd* mainWindow = m_app.m_pMainWnd;
    if ((m_noSound != 0) != (m_app.m_noSound != 0)) {
        if (m_noSound) {
            m_app.ShutdownSound();
        } else {
            m_app.m_soundReady = m_app.InitSound(mainWindow) == 0;
        }
    }
    // The engine's start depends on m_no3D, so the new value is stored between the stop and the
    // start; with sound disabled the change is only recorded further down.
    if ((m_no3D != 0) != (m_app.m_no3D != 0) && !m_noSound) {
        m_app.ShutdownSound();
        m_app.m_no3D = m_no3D;
        m_app.m_soundReady = m_app.InitSound(mainWindow) == 0;
    }
    m_app.m_musicVolume = m_musicVolume;
    m_app.m_muteMusic = m_mute;
    m_app.m_sfxVolume = m_sfxVolume;
    m_app.m_sfxTrack = m_track;
    m_app.m_sfxLift = m_lift;
    m_app.m_sfxPeople = m_people;
    m_app.m_sfxBrakes = m_brakes;
    m_app.m_anySfx = m_track || m_lift || m_people || m_brakes;
    m_app.m_noSound = m_noSound;
    m_app.m_no3D = m_no3D;
    m_app.SaveSettings();
}
