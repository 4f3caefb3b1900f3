#include "platform/gfx/qt/ViewTarget.h"

#include "platform/gfx/qt/QtTargets.h"
#include "platform/mfc/qt/QtBridge.h"

namespace plat::gfx::qt {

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

}  // namespace plat::gfx::qt
