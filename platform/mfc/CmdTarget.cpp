/*
 * Keeps commands, update handlers and notifications in three lists that only grow here and are
 * searched from the newest entry back. The request's code picks the list: above 0 a notification,
 * -1 an update, 0 a command.
 */
#include "platform/mfc/CmdTarget.h"

#include <utility>

BOOL CCmdTarget::OnCmdMsg(UINT id, int code, CCmdUI* ui) {
    if (code > 0) {
        for (auto it = m_notifies.rbegin(); it != m_notifies.rend(); ++it) {
            if (it->id == id && it->code == code) {
                // Runs on a copy, since a handler that maps another notification may move the
                // vector's storage.
                auto handler = it->handler;
                handler();
                return TRUE;
            }
        }
        return FALSE;
    }
    const Entry* command = nullptr;
    for (auto it = m_commands.rbegin(); it != m_commands.rend() && !command; ++it)
        if (id >= it->first && id <= it->last)
            command = &*it;
    if (code == CN_UPDATE_COMMAND_UI) {
        for (auto it = m_updates.rbegin(); it != m_updates.rend(); ++it) {
            if (it->id == id) {
                if (ui)
                    it->handler(ui);
                return TRUE;
            }
        }
        if (!command)
            return FALSE;
        if (ui)
            ui->Enable(TRUE);
        return TRUE;
    }
    if (code != CN_COMMAND || !command)
        return FALSE;
    // Copied: the handler may change this target's map.
    auto handler = command->handler;
    handler(id);
    return TRUE;
}

void CCmdTarget::MapCommand(UINT id, std::function<void()> handler) {
    // Stored as the range id to id, so single commands and ranges share one list and the newest
    // match wins; the wrapper drops the id.
    m_commands.push_back({id, id, [h = std::move(handler)](UINT) { h(); }});
}

void CCmdTarget::MapCommandRange(UINT first, UINT last, std::function<void(UINT)> handler) {
    m_commands.push_back({first, last, std::move(handler)});
}

void CCmdTarget::MapUpdateCommandUI(UINT id, std::function<void(CCmdUI*)> handler) {
    m_updates.push_back({id, std::move(handler)});
}

void CCmdTarget::MapNotify(UINT id, int code, std::function<void()> handler) {
    m_notifies.push_back({id, code, std::move(handler)});
}
