/*
 * Makes a view's presentation target and brings mouse input to the view. In a window, the picture
 * is a child widget that lets the mouse through to the view. In full screen the events arrive at a
 * separate window, so an event filter on it turns them into calls to the view's handlers, with
 * positions mapped to the back buffer. That forwarding needs its own call once the target exists.
 */
#include "platform/gfx/qt/ViewTarget.h"

#include "platform/gfx/qt/QtTargets.h"
#include "platform/mfc/qt/QtBridge.h"

#include <algorithm>

#include <QEvent>
#include <QMouseEvent>
#include <QObject>
#include <QWheelEvent>
#include <QWidget>

#include "platform/mfc/qt/Wnd.h"

namespace plat::gfx::qt {

namespace {

// Takes the full-screen window's mouse events and hands them to the view as its own window's
// messages would, the positions mapped from the window to the back buffer that the view draws.
class FullScreenMouse : public QObject {
 public:
  FullScreenMouse(FullScreenTarget* target, CWnd* view, QObject* parent)
      : QObject(parent), target_(target), view_(view) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      // Qt sends the second press of a quick double click as a double-click event, so it is
      // handled as a press; otherwise that press would be lost.
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        // Qt's buttons() gives the state after the event, so on a release the released button is
        // already missing from the flags.
        const UINT flags = Flags(e->buttons(), e->modifiers());
        const POINT pt = Point(e->position());
        if (event->type() == QEvent::MouseMove) {
          view_->OnMouseMove(flags, pt);
        } else if (event->type() == QEvent::MouseButtonRelease) {
          if (e->button() == Qt::LeftButton) view_->OnLButtonUp(flags, pt);
          if (e->button() == Qt::RightButton) view_->OnRButtonUp(flags, pt);
        } else {
          if (e->button() == Qt::LeftButton) view_->OnLButtonDown(flags, pt);
          if (e->button() == Qt::RightButton) view_->OnRButtonDown(flags, pt);
        }
        // Consumed even when no handler ran, as for the middle button, which reaches the view only
        // as a flag.
        return true;
      }
      case QEvent::Wheel: {
        auto* e = static_cast<QWheelEvent*>(event);
        const int dy = e->angleDelta().y();
        // Clamped before narrowing, so 40000 becomes 32767 instead of wrapping to a negative
        // delta. A purely horizontal scroll calls no handler.
        if (dy != 0)
          view_->OnMouseWheel(Flags(e->buttons(), e->modifiers()),
                              static_cast<short>(std::clamp(dy, -32768, 32767)), Point(e->position()));
        return true;
      }
      default:
        return QObject::eventFilter(watched, event);
    }
  }

 private:
  static UINT Flags(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) {
    UINT flags = 0;
    if (buttons & Qt::LeftButton) flags |= MK_LBUTTON;
    if (buttons & Qt::RightButton) flags |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton) flags |= MK_MBUTTON;
    if (mods & Qt::ShiftModifier) flags |= MK_SHIFT;
    if (mods & Qt::ControlModifier) flags |= MK_CONTROL;
    return flags;
  }
  POINT Point(const QPointF& window) const {
    const QPointF p = target_->WindowToBackBuffer(window);
    return {static_cast<int32_t>(p.x()), static_cast<int32_t>(p.y())};
  }

  FullScreenTarget* target_;
  CWnd* view_;
};

}  // namespace

std::unique_ptr<PresentTarget> MakeViewTarget(CWnd* view) {
  QWidget* parent = plat::mfc::WidgetOf(view);
  if (!parent) return nullptr;
  auto target = std::make_unique<WindowTarget>(parent);
  // The view handles the mouse (looking, rolling, the wheel): the picture must not take it.
  if (QWidget* frame = target->Widget()) {
    frame->setAttribute(Qt::WA_TransparentForMouseEvents);
    frame->show();
    frame->raise();
  }
  return target;
}

FullScreenView MakeFullScreenTarget(unsigned adapter, uint32_t width, uint32_t height) {
  FullScreenView view;
  const std::vector<QScreen*> screens = AdapterScreens();
  if (screens.empty() || width == 0 || height == 0) return view;
  // An adapter number past the list, such as 2 with two screens, falls back to the primary screen.
  QScreen* screen = adapter < screens.size() ? screens[adapter] : screens.front();
  auto target = std::make_unique<FullScreenTarget>(screen, width, height);
  view.show = &FullScreenTarget::ShowTarget;
  // Taken before the move empties the local pointer. The object itself does not move, so the
  // context is valid for as long as the target lives.
  view.context = target.get();
  view.target = std::move(target);
  return view;
}

// The filter keeps both arguments as plain pointers, so they must stay valid while the window can
// still receive mouse events.
void ForwardFullScreenMouse(PresentTarget* target, CWnd* view) {
  auto* full = dynamic_cast<FullScreenTarget*>(target);
  QWidget* widget = full ? full->Widget() : nullptr;
  if (!widget || !view) return;
  // The filter is a child of the window, so it goes with it.
  widget->installEventFilter(new FullScreenMouse(full, view, widget));
}

}  // namespace plat::gfx::qt
