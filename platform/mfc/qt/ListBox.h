#pragma once
// A list box control of a dialog template, bound to a dialog's or form's control with DDX_Control.
// A sorted list orders its items as the platform does, without regard to case; every item carries a
// number of the caller's (its item data), which stays with it wherever sorting puts it.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/mfc/qt/Wnd.h"

class CDataExchange;

constexpr int LB_ERR = -1;

class CListBox : public CWnd {
public:
    CListBox() = default;

    // Removes every item.
    void ResetContent();
    // Adds text (at its sorted place in a sorted list, else at the end); returns its index.
    int AddString(const std::string& text);
    int GetCount() const;
    std::string GetText(int index) const;
    int SetItemData(int index, uintptr_t data);
    uintptr_t GetItemData(int index) const;
    // A single-selection list selects the item; a multiple-selection list only moves its caret.
    int SetCurSel(int index);
    int GetSelCount() const;
    // The indices of the selected items in ascending order, at most maxItems of them.
    int GetSelItems(int maxItems, int* items) const;
    int GetCaretIndex() const;
    // Selects (or clears) one item of a multiple-selection list.
    int SetSel(int index, BOOL select = TRUE);

    // The control's flags from its template (LBS_SORT, LBS_MULTIPLESEL).
    unsigned m_style = 0;
};

// Binds control id of the dialog or form to control (once; later exchanges do nothing more).
void DDX_Control(CDataExchange* dx, int id, CListBox& control);
