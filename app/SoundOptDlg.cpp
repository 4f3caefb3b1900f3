#include "app/SoundOptDlg.h"

#include "app/core/MovakApp.h"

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

void CSoundOpt::OnOK() {
    CDialog::OnOK();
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
