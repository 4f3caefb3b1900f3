#pragma once
// Windows of our layer on Qt: a CWnd stands for one Qt widget. The header shows no Qt type, so code
// above the layer builds without Qt headers; the layer reaches the widget through QtBridge.h.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/mfc/CmdTarget.h"
#include "platform/win32/WinTypes.h"
#include "platform/win32/WinUser.h"

typedef uintptr_t UINT_PTR;

// What a window is created with; PreCreateWindow may change it before the window exists.
struct CREATESTRUCT {
    int x = 0, y = 0;
    int cx = 0, cy = 0;  // 0: the layer's default size
    DWORD style = 0;
    std::string lpszName;
};
typedef CREATESTRUCT* LPCREATESTRUCT;

// Mouse message flags: the buttons and keys held.
constexpr UINT MK_LBUTTON = 0x0001;
constexpr UINT MK_RBUTTON = 0x0002;
constexpr UINT MK_SHIFT = 0x0004;
constexpr UINT MK_CONTROL = 0x0008;
constexpr UINT MK_MBUTTON = 0x0010;
// Size message kinds.
constexpr UINT SIZE_RESTORED = 0;
// One notch of a mouse wheel.
constexpr short WHEEL_DELTA = 120;

// There is no GDI: views draw through the 3D device. Draw handlers receive a null context.
class CDC;

class CWnd : public CCmdTarget {
public:
    CWnd();
    ~CWnd() override;

    // SW_SHOW, SW_SHOWNORMAL or SW_HIDE; returns whether the window was visible before.
    BOOL ShowWindow(int command);
    // Paints what is waiting to be painted now.
    void UpdateWindow();
    void Invalidate(BOOL erase = TRUE);
    void SetWindowText(const std::string& text);
    std::string GetWindowText() const;
    // Returns whether the window was disabled before.
    BOOL EnableWindow(BOOL enable = TRUE);
    BOOL IsWindowEnabled() const;
    BOOL IsWindowVisible() const;
    // The client area: left and top 0.
    void GetClientRect(RECT* rect) const;
    // The window in screen coordinates.
    void GetWindowRect(RECT* rect) const;

    // A window timer of id that calls OnTimer(id) every elapse milliseconds; a timer of the same id
    // is replaced. Returns id (0 when the window does not exist or id is 0).
    UINT_PTR SetTimer(UINT_PTR id, UINT elapse);
    BOOL KillTimer(UINT_PTR id);
    virtual void OnTimer(UINT_PTR id);

    // Mouse, size and focus messages of a view, in client coordinates. The other window of a
    // focus change may be null (a window that is not ours). A menu opening changes no focus.
    virtual void OnLButtonDown(UINT flags, POINT point);
    virtual void OnLButtonUp(UINT flags, POINT point);
    virtual void OnRButtonDown(UINT flags, POINT point);
    virtual void OnRButtonUp(UINT flags, POINT point);
    virtual void OnMouseMove(UINT flags, POINT point);
    // TRUE when the wheel was dealt with.
    virtual BOOL OnMouseWheel(UINT flags, short delta, POINT point);
    virtual void OnSize(UINT type, int cx, int cy);
    virtual void OnSetFocus(CWnd* oldWnd);
    virtual void OnKillFocus(CWnd* newWnd);

    // The child control of that id made from this window's template, or null.
    CWnd* GetDlgItem(int id) const;
    int GetDlgCtrlID() const { return m_controlId; }
    // Removes the window (its children with it).
    virtual BOOL DestroyWindow();
    // The window exists (MFC's m_hWnd != NULL).
    bool HasWindow() const;

    // The layer's side of the window; see QtBridge.h.
    struct Impl;
    Impl& GetImpl() const { return *m_impl; }

protected:
    std::unique_ptr<Impl> m_impl;
    int m_controlId = 0;

    friend struct CWndAccess;
};
