#pragma once
// The Qt side of our windows, for the layer's own code (platform/ only): the widget behind a CWnd,
// and the making of a CWnd for a widget.
#include <QPointer>
#include <QWidget>

#include "platform/mfc/qt/Wnd.h"

class QObject;

namespace plat::mfc {

// The widget of wnd, or null when it has none (or wnd is null).
QWidget* WidgetOf(const CWnd* wnd);
// Gives wnd its widget. With owned, the widget is deleted with the CWnd (or by DestroyWindow).
void AttachWidget(CWnd& wnd, QWidget* widget, bool owned);
// Forgets wnd's widget and its child controls without deleting the widget.
void DetachWidget(CWnd& wnd);
// Makes a child control wrapper for widget with that id, kept by parent for GetDlgItem.
CWnd& AddChildControl(CWnd& parent, QWidget* widget, int id);
// The CWnd whose widget is widget or one of its ancestors, or null.
CWnd* WndFromWidget(QWidget* widget);
// The widget that lost the keyboard focus last (the old focus of a focus-in), or null.
QWidget* LastFocusOutWidget();

}  // namespace plat::mfc
