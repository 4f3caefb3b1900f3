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

FullScreenView MakeFullScreenTarget(unsigned adapter, uint32_t width, uint32_t height) {
  FullScreenView view;
  const std::vector<QScreen*> screens = AdapterScreens();
  if (screens.empty() || width == 0 || height == 0) return view;
  QScreen* screen = adapter < screens.size() ? screens[adapter] : screens.front();
  auto target = std::make_unique<FullScreenTarget>(screen, width, height);
  view.show = &FullScreenTarget::ShowTarget;
  view.context = target.get();
  view.target = std::move(target);
  return view;
}

}  // namespace plat::gfx::qt
