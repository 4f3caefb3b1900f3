#pragma once
// Command routing: a command target holds a map from command ids to handlers (what a message map's
// ON_COMMAND entries give) and to update handlers (ON_UPDATE_COMMAND_UI), which enable or disable
// the menu entries, toolbar buttons and keys that send the command.
#include <functional>
#include <vector>

#include "platform/win32/WinTypes.h"

// The two kinds of request OnCmdMsg answers.
constexpr int CN_COMMAND = 0;
constexpr int CN_UPDATE_COMMAND_UI = -1;

// The state of one user-interface item that sends a command, as update handlers set it.
class CCmdUI {
public:
    explicit CCmdUI(UINT id = 0) : m_nID(id) {}
    virtual ~CCmdUI() = default;

    virtual void Enable(BOOL on = TRUE) {
        m_enabled = on != FALSE;
        m_bEnableChanged = true;
    }
    virtual void SetCheck(int check = 1) { m_check = check; }

    UINT m_nID;
    bool m_enabled = true;
    bool m_bEnableChanged = false;
    int m_check = 0;
};

class CCmdTarget {
public:
    CCmdTarget() = default;
    CCmdTarget(const CCmdTarget&) = delete;
    CCmdTarget& operator=(const CCmdTarget&) = delete;
    virtual ~CCmdTarget() = default;

    // CN_COMMAND: runs the handler of id, TRUE when there is one. CN_UPDATE_COMMAND_UI: runs the
    // update handler of id on ui; an item with a handler but no update handler is enabled. TRUE
    // when this target handles id.
    virtual BOOL OnCmdMsg(UINT id, int code, CCmdUI* ui);

protected:
    // The entries of the target's map; a later entry for the same id wins.
    void MapCommand(UINT id, std::function<void()> handler);
    void MapCommandRange(UINT first, UINT last, std::function<void(UINT id)> handler);
    void MapUpdateCommandUI(UINT id, std::function<void(CCmdUI*)> handler);
    // A control's notification other than a click (code above 0, such as a combo box's selection
    // change), which reaches OnCmdMsg with that code.
    void MapNotify(UINT id, int code, std::function<void()> handler);

private:
    struct Entry {
        UINT first, last;
        std::function<void(UINT)> handler;
    };
    struct UpdateEntry {
        UINT id;
        std::function<void(CCmdUI*)> handler;
    };
    struct NotifyEntry {
        UINT id;
        int code;
        std::function<void()> handler;
    };
    std::vector<Entry> m_commands;
    std::vector<UpdateEntry> m_updates;
    std::vector<NotifyEntry> m_notifies;
};
