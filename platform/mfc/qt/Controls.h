#pragma once
// The controls of the option dialogs: check boxes, drop-down combo boxes, horizontal sliders and
// edit boxes, with the data exchange that moves their values into a dialog's fields and back.
// A combo box keeps a number of the caller's with each item (its item data), as the list box does.
#include <cstdint>
#include <string>

#include "platform/mfc/qt/Wnd.h"

class CDataExchange;

// Check box states.
constexpr int BST_UNCHECKED = 0;
constexpr int BST_CHECKED = 1;

// Combo box results and notifications.
constexpr int CB_ERR = -1;
constexpr int CBN_SELCHANGE = 1;

class CComboBox : public CWnd {
public:
    CComboBox() = default;

    void ResetContent();
    // Adds text (at its sorted place in a sorted box, else at the end); returns its index.
    int AddString(const std::string& text);
    int GetCount() const;
    // The selected item, or CB_ERR when none is.
    int GetCurSel() const;
    // Selects index (-1: none); CB_ERR for an index outside the list. Sends no notification.
    int SetCurSel(int index);
    int SetItemData(int index, uintptr_t data);
    uintptr_t GetItemData(int index) const;

    // The control's flags from its template (CBS_SORT).
    unsigned m_style = 0;
};

class CSliderCtrl : public CWnd {
public:
    CSliderCtrl() = default;

    void SetRange(int minimum, int maximum, BOOL redraw = FALSE);
    // Positions outside the range are brought into it.
    void SetPos(int position);
    int GetPos() const;
    // A tick every frequency steps from the range's minimum.
    void SetTicFreq(int frequency);
};

// Binds control id of the dialog to control (once; later exchanges do nothing more).
void DDX_Control(CDataExchange* dx, int id, CComboBox& control);
void DDX_Control(CDataExchange* dx, int id, CSliderCtrl& control);
// A check box and an int field: BST_CHECKED or BST_UNCHECKED.
void DDX_Check(CDataExchange* dx, int id, int& value);
// An edit box and a float field. Saving a text that is not a number shows a message and fails the
// exchange.
void DDX_Text(CDataExchange* dx, int id, float& value);
// When saving: a value outside [minimum, maximum] (or not a number) shows a message and fails the
// exchange; the fields that follow are not exchanged.
void DDV_MinMaxFloat(CDataExchange* dx, float value, float minimum, float maximum);
