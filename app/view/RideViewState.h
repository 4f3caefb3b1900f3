#pragma once
// The riding state of the ride view: the fields that the frame, the commands and the mouse work on.
// CD3DView holds it as a base, so the rides read these fields through their view pointer.
#include "app/view/Hud.h"
#include "platform/gfx/D3DX8Math.h"

struct RideViewState {
    // Back to the values of a new riding start.
    void ResetRidingState();

    int m_active3D = 0;   // riding mode is on
    int m_running = 0;    // the trains run
    int m_started = 0;    // riding has been started with Play since the last Stop
    float m_frameTime = 0.0f;
    float m_speedFactor = 1.0f;  // 0.1 to 3.0
    D3DXVECTOR3 m_cameraPos{1024.0f, 400.0f, 500.0f};
    D3DXVECTOR3 m_viewDir{0.0f, 0.0f, 1.0f};
    D3DXQUATERNION m_trainOrientation{0.0f, 0.0f, 0.0f, 1.0f};
    D3DXQUATERNION m_lookOrientation{0.0f, 0.0f, 0.0f, 1.0f};
    D3DXQUATERNION m_orientation{0.0f, 0.0f, 0.0f, 1.0f};
    int m_dragging = 0;
    float m_yaw = 0.0f;
    float m_pitch = 0.0f;
    float m_roll = 0.0f;
    int m_lastMouse[2] = {-1, 0};  // x = -1: no position yet in this drag
    unsigned m_ambient = 0xC0C0C0C0;
    int m_hideTrack = 0;            // key T
    int m_rideView = 1;             // key V: the camera rides the train (1) or stays free (0)
    int m_hideTerrain = 0;          // key 0
    int m_hidePathsAndTunnels = 0;  // key 9
    int m_hideSupports = 0;         // key 5
    int m_screenshotRequest = 0;
    int m_doppler = 0;  // key D
    StatusLine m_status;  // the status line's text and deadline
};
