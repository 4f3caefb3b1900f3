// The device's targets in Qt windows: a child widget inside a parent (the ride view's 3D window)
// and a frameless full-screen window on a chosen screen. The device renders off screen through
// OpenGL and hands each presented frame to its target, which paints it scaled to its size.
#pragma once

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gfx/D3D8.h"
#include "platform/gfx/PresentTarget.h"

class QScreen;

namespace plat::gfx::qt {

class FrameWidget;
class DisplayAwake;

// Both targets must outlive the devices that present to them.

// A child widget of the parent that fills the parent and shows the frames. Its size in device
// pixels is a windowed back buffer's size.
class WindowTarget final : public PresentTarget {
 public:
  explicit WindowTarget(QWidget* parent);
  ~WindowTarget() override;
  WindowTarget(const WindowTarget&) = delete;
  WindowTarget& operator=(const WindowTarget&) = delete;

  uint32_t Width() const override;
  uint32_t Height() const override;
  bool WantsFrames() const override { return true; }
  void ShowFrame(const uint8_t* bgra, uint32_t width, uint32_t height) override;
  uint8_t* FrameMemory(uint32_t width, uint32_t height) override;
  void FrameWritten() override;
  void SetCursorImage(const uint8_t* bgra, uint32_t width, uint32_t height, uint32_t hotX,
                      uint32_t hotY) override;
  void ShowCursorImage(bool show) override;
  void MoveCursor(int x, int y) override;

  // Null once the parent has deleted it.
  QWidget* Widget() const;

 private:
  QPointer<FrameWidget> widget_;
};

// A frameless window covering one screen. The back buffer keeps the chosen mode's size and each
// frame is scaled into the screen with its aspect kept. The target is lost from the moment its
// window stops being the active one or is minimised until it is shown again. The window refuses the
// window manager's close, move, resize and maximise requests, hides the system pointer over the
// picture, and keeps the display awake while it is shown.
class FullScreenTarget final : public PresentTarget {
 public:
  FullScreenTarget(QScreen* screen, uint32_t width, uint32_t height);
  ~FullScreenTarget() override;
  FullScreenTarget(const FullScreenTarget&) = delete;
  FullScreenTarget& operator=(const FullScreenTarget&) = delete;

  // Shows the window full screen on its screen, on top and active; the target is no longer lost.
  void Show();
  void Hide();
  // Show() of the target that `self` points to, in the shape device creation calls before it
  // creates a full-screen device (D3DDeviceRequest::showFullScreenWindow).
  static void ShowTarget(void* self) { static_cast<FullScreenTarget*>(self)->Show(); }

  uint32_t Width() const override { return width_; }
  uint32_t Height() const override { return height_; }
  bool IsLost() const override;
  bool WantsFrames() const override { return true; }
  void ShowFrame(const uint8_t* bgra, uint32_t width, uint32_t height) override;
  uint8_t* FrameMemory(uint32_t width, uint32_t height) override;
  void FrameWritten() override;
  void SetCursorImage(const uint8_t* bgra, uint32_t width, uint32_t height, uint32_t hotX,
                      uint32_t hotY) override;
  void ShowCursorImage(bool show) override;
  void MoveCursor(int x, int y) override;

  QWidget* Widget() const;
  // The window's points to back-buffer pixels and back (the frame is scaled and centred).
  QPointF WindowToBackBuffer(const QPointF& window) const;
  QPointF BackBufferToWindow(const QPointF& backBuffer) const;

 private:
  QPointer<FrameWidget> widget_;
  uint32_t width_, height_;
  std::unique_ptr<DisplayAwake> awake_;
};

// Adapters are the screens, the primary one first.
std::vector<QScreen*> AdapterScreens();

// The program's Direct3D object in a Qt application: one adapter per screen, whose modes are the
// standard sizes that fit the screen and its own size; devices render through OpenGL. Null when no OpenGL 3.3 context can be made (`error` says why).
IDirect3D8* CreateQtDirect3D(std::string* error = nullptr);

}  // namespace plat::gfx::qt
