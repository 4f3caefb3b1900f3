#include "platform/gfx/qt/QtTargets.h"

#include <QCloseEvent>
#include <QCursor>
#include <QEvent>
#include <QTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/gfx/gl/GlDirect3D.h"

#ifdef QV_HAVE_QTDBUS
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#endif

namespace plat::gfx::qt {

// Paints the last frame: stretched over the widget (windowed) or letterboxed (full screen).
class FrameWidget final : public QWidget {
 public:
  FrameWidget(QWidget* parent, bool keepAspect) : QWidget(parent), keepAspect_(keepAspect) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    if (parent) {
      parent->installEventFilter(this);
      setGeometry(parent->rect());
    }
    // Over the picture the system pointer is hidden; a drag shows the device's cursor instead.
    CursorOwner()->setCursor(Qt::BlankCursor);
  }
  ~FrameWidget() override {
    if (!keepAspect_ && parentWidget()) parentWidget()->unsetCursor();
  }

  // The frame's own pixels, for the device to write the next frame into; null when the image's
  // rows are not packed.
  uint8_t* FrameMemory(uint32_t width, uint32_t height) {
    if (frame_.width() != int(width) || frame_.height() != int(height))
      frame_ = QImage(int(width), int(height), QImage::Format_RGB32);
    if (frame_.isNull() || frame_.bytesPerLine() != qsizetype(width) * 4) return nullptr;
    return frame_.bits();
  }
  void FrameWritten() { update(); }

  // Copies the pixels, so the caller may reuse its buffer on return, and reallocates only when the
  // size changes. Painting is merely scheduled: of several frames set before the next paint event,
  // only the last is seen.
  void SetFrame(const uint8_t* bgra, uint32_t width, uint32_t height) {
    if (frame_.width() != int(width) || frame_.height() != int(height))
      frame_ = QImage(int(width), int(height), QImage::Format_RGB32);
    // Format_RGB32 is B, G, R, A in memory on little-endian machines, as the frame.
    for (uint32_t y = 0; y < height; ++y)
      std::memcpy(frame_.scanLine(int(y)), bgra + size_t(y) * width * 4, size_t(width) * 4);
    update();
  }

  // The smaller of the two scales makes the whole frame fit, and the rest is split into equal
  // bars. A 1024 by 768 frame in a 1920 by 1080 widget has scales 1.875 and 1.40625; the second
  // gives 1440 by 1080 with the left edge at 240. Before the first frame the result is the whole
  // widget.
  QRectF FrameRect() const {
    if (!keepAspect_ || frame_.isNull()) return QRectF(rect());
    const double sx = double(width()) / frame_.width(), sy = double(height()) / frame_.height();
    const double s = std::min(sx, sy);
    const double w = frame_.width() * s, h = frame_.height() * s;
    return QRectF((width() - w) / 2, (height() - h) / 2, w, h);
  }

  QSize FrameSize() const { return frame_.size(); }

  // The device's cursor replaces the widget's own while it is shown.
  void SetCursorImage(const uint8_t* bgra, uint32_t width, uint32_t height, uint32_t hotX, uint32_t hotY) {
    QImage image(int(width), int(height), QImage::Format_ARGB32);
    for (uint32_t y = 0; y < height; ++y)
      std::memcpy(image.scanLine(int(y)), bgra + size_t(y) * width * 4, size_t(width) * 4);
    cursor_ = QCursor(QPixmap::fromImage(image), int(hotX), int(hotY));
    haveCursor_ = true;
    if (cursorShown_) CursorOwner()->setCursor(cursor_);
  }
  // Shown: the device's cursor (or the system's arrow while a drag has no image); hidden: no
  // pointer at all over the picture.
  void ShowCursorImage(bool show) {
    cursorShown_ = show;
    if (!show)
      CursorOwner()->setCursor(Qt::BlankCursor);
    else if (haveCursor_)
      CursorOwner()->setCursor(cursor_);
    else
      CursorOwner()->unsetCursor();
  }
  // Moves the pointer to a point of the widget.
  void MovePointer(const QPointF& local) { QCursor::setPos(mapToGlobal(local.toPoint())); }

  // Set by changeEvent and cleared only by FullScreenTarget::Show, so it stays set when the window
  // becomes active again by itself.
  bool lost = false;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    if (frame_.isNull()) {
      painter.fillRect(rect(), Qt::black);
      return;
    }
    const QRectF target = FrameRect();
    // Blackens the bars beside the frame. A stretched frame covers the widget and needs no fill.
    if (keepAspect_) painter.fillRect(rect(), Qt::black);
    // Smoothing is used only when the frame is scaled; at equal size its pixels are drawn
    // unfiltered.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, target.size() != QSizeF(frame_.size()));
    painter.drawImage(target, frame_);
  }

  void changeEvent(QEvent* event) override {
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && keepAspect_ && isVisible())
      lost = true;
    if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized)) lost = true;
    // A maximise or restore asked of the full-screen window: it stays full screen.
    if (event->type() == QEvent::WindowStateChange && keepAspect_ && isVisible() &&
        !(windowState() & (Qt::WindowMinimized | Qt::WindowFullScreen)))
      QTimer::singleShot(0, this, [this] {
        if (isVisible() && !(windowState() & Qt::WindowMinimized)) showFullScreen();
      });
    QWidget::changeEvent(event);
  }

  // The window manager's close request (Alt+F4, the close button of a task bar) is refused: the
  // full-screen window lives as long as riding does, and Escape ends riding.
  void closeEvent(QCloseEvent* event) override {
    if (keepAspect_) {
      event->ignore();
      return;
    }
    QWidget::closeEvent(event);
  }

  // A move or resize of the full-screen window is undone: it keeps covering its screen.
  void moveEvent(QMoveEvent* event) override {
    QWidget::moveEvent(event);
    KeepCoveringTheScreen();
  }
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    KeepCoveringTheScreen();
  }

  // Keeps the widget over its whole parent, taking the new size from the event. The base class
  // result is returned so that the parent still handles its own resize.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
      setGeometry(QRect(QPoint(0, 0), static_cast<QResizeEvent*>(event)->size()));
    return QWidget::eventFilter(watched, event);
  }

 private:
  QWidget* CursorOwner() {
    // The view's picture lets the mouse through to the view, whose pointer shows over it.
    return keepAspect_ || !parentWidget() ? static_cast<QWidget*>(this) : parentWidget();
  }
  void KeepCoveringTheScreen() {
    if (!keepAspect_ || !isVisible() || !screen() || (windowState() & Qt::WindowMinimized)) return;
    if (geometry() == screen()->geometry()) return;
    QTimer::singleShot(0, this, [this] {
      if (isVisible() && screen() && !(windowState() & Qt::WindowMinimized) && geometry() != screen()->geometry())
        setGeometry(screen()->geometry());
    });
  }

  bool keepAspect_;
  QImage frame_;
  QCursor cursor_;
  bool haveCursor_ = false;
  bool cursorShown_ = false;
};

// Keeps the display awake while riding full screen, through the desktop's screen saver service
// (org.freedesktop.ScreenSaver on the session bus, which GNOME, KDE, Xfce and others offer).
// Without a session bus or the service nothing is held, and nothing is said.
class DisplayAwake {
 public:
  DisplayAwake() {
#ifdef QV_HAVE_QTDBUS
    // Only a session that has a bus: asking for one elsewhere could start a bus daemon of its own.
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!address || !*address) return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    QDBusInterface saver(QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("/org/freedesktop/ScreenSaver"),
                         QStringLiteral("org.freedesktop.ScreenSaver"), bus);
    if (!saver.isValid()) return;
    const QDBusReply<uint> reply =
        saver.call(QStringLiteral("Inhibit"), QStringLiteral("Quorvane"), QStringLiteral("Riding full screen"));
    if (reply.isValid()) {
      cookie_ = reply.value();
      held_ = true;
    }
#endif
  }
  ~DisplayAwake() {
#ifdef QV_HAVE_QTDBUS
    if (!held_) return;
    QDBusInterface saver(QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("/org/freedesktop/ScreenSaver"),
                         QStringLiteral("org.freedesktop.ScreenSaver"), QDBusConnection::sessionBus());
    if (saver.isValid()) saver.call(QDBus::NoBlock, QStringLiteral("UnInhibit"), cookie_);
#endif
  }
  DisplayAwake(const DisplayAwake&) = delete;
  DisplayAwake& operator=(const DisplayAwake&) = delete;

 private:
  [[maybe_unused]] uint cookie_ = 0;
  [[maybe_unused]] bool held_ = false;
};

namespace {

// Rounds to the nearest pixel: 101 logical pixels at a ratio of 1.25 are 126.25, which becomes
// 126. Negative sizes become 0 before the unsigned cast.
uint32_t DevicePixels(int logical, const QWidget* widget) {
  return uint32_t(std::max(0, int(logical * widget->devicePixelRatioF() + 0.5)));
}

}  // namespace

// ---- windowed ------------------------------------------------------------------------------

WindowTarget::WindowTarget(QWidget* parent) : widget_(new FrameWidget(parent, false)) {
  widget_->show();
}

// When widget_ is already null this does nothing, as delete ignores a null pointer.
WindowTarget::~WindowTarget() { delete widget_.data(); }

uint32_t WindowTarget::Width() const { return widget_ ? DevicePixels(widget_->width(), widget_) : 0; }

uint32_t WindowTarget::Height() const {
  return widget_ ? DevicePixels(widget_->height(), widget_) : 0;
}

void WindowTarget::ShowFrame(const uint8_t* bgra, uint32_t width, uint32_t height) {
  if (widget_) widget_->SetFrame(bgra, width, height);
}

uint8_t* WindowTarget::FrameMemory(uint32_t width, uint32_t height) {
  return widget_ ? widget_->FrameMemory(width, height) : nullptr;
}

void WindowTarget::FrameWritten() {
  if (widget_) widget_->FrameWritten();
}

void WindowTarget::SetCursorImage(const uint8_t* bgra, uint32_t width, uint32_t height, uint32_t hotX,
                                  uint32_t hotY) {
  if (widget_) widget_->SetCursorImage(bgra, width, height, hotX, hotY);
}

void WindowTarget::ShowCursorImage(bool show) {
  if (widget_) widget_->ShowCursorImage(show);
}

void WindowTarget::MoveCursor(int x, int y) {
  // The back buffer is the widget's size in device pixels.
  if (widget_) widget_->MovePointer(QPointF(x, y) / widget_->devicePixelRatioF());
}

QWidget* WindowTarget::Widget() const { return widget_.data(); }

// ---- full screen ---------------------------------------------------------------------------

FullScreenTarget::FullScreenTarget(QScreen* screen, uint32_t width, uint32_t height)
    : widget_(new FrameWidget(nullptr, true)), width_(width), height_(height) {
  // Having no parent, the widget is a top-level window. It is placed on its screen here but stays
  // hidden until Show.
  widget_->setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  if (screen) {
    widget_->setScreen(screen);
    widget_->setGeometry(screen->geometry());
  }
}

FullScreenTarget::~FullScreenTarget() {
  awake_.reset();
  delete widget_.data();
}

void FullScreenTarget::Show() {
  if (!widget_) return;
  widget_->showFullScreen();
  widget_->raise();
  widget_->activateWindow();
  widget_->setFocus();
  widget_->lost = false;
  if (!awake_) awake_ = std::make_unique<DisplayAwake>();
}

void FullScreenTarget::Hide() {
  if (widget_) widget_->hide();
  awake_.reset();
}

// A widget that no longer exists counts as lost too.
bool FullScreenTarget::IsLost() const { return !widget_ || widget_->lost; }

void FullScreenTarget::ShowFrame(const uint8_t* bgra, uint32_t width, uint32_t height) {
  if (widget_) widget_->SetFrame(bgra, width, height);
}

uint8_t* FullScreenTarget::FrameMemory(uint32_t width, uint32_t height) {
  return widget_ ? widget_->FrameMemory(width, height) : nullptr;
}

void FullScreenTarget::FrameWritten() {
  if (widget_) widget_->FrameWritten();
}

void FullScreenTarget::SetCursorImage(const uint8_t* bgra, uint32_t width, uint32_t height, uint32_t hotX,
                                      uint32_t hotY) {
  if (widget_) widget_->SetCursorImage(bgra, width, height, hotX, hotY);
}

void FullScreenTarget::ShowCursorImage(bool show) {
  if (widget_) widget_->ShowCursorImage(show);
}

// The point is in back buffer pixels and has to pass through the letterbox mapping to become a
// widget position.
void FullScreenTarget::MoveCursor(int x, int y) {
  if (widget_) widget_->MovePointer(BackBufferToWindow(QPointF(x, y)));
}

QWidget* FullScreenTarget::Widget() const { return widget_.data(); }

// Removes the bar offset, then scales to back buffer pixels. With a 1024 by 768 back buffer and
// frame shown at x 240, 1440 wide, window x 960 gives (960 - 240) * 1024 / 1440 = 512. Points on
// the bars are not clamped: x 0 gives about -171.
QPointF FullScreenTarget::WindowToBackBuffer(const QPointF& window) const {
  if (!widget_) return window;
  const QRectF r = widget_->FrameRect();
  if (r.width() <= 0 || r.height() <= 0) return window;
  return QPointF((window.x() - r.left()) * width_ / r.width(), (window.y() - r.top()) * height_ / r.height());
}

// The inverse of WindowToBackBuffer: x 512 in that example returns to 240 + 512 * 1440 / 1024 =
// 960. A zero back buffer side would be a divisor, so the point then comes back unchanged.
QPointF FullScreenTarget::BackBufferToWindow(const QPointF& backBuffer) const {
  if (!widget_ || width_ == 0 || height_ == 0) return backBuffer;
  const QRectF r = widget_->FrameRect();
  return QPointF(r.left() + backBuffer.x() * r.width() / width_, r.top() + backBuffer.y() * r.height() / height_);
}

// ---- adapters and modes --------------------------------------------------------------------

std::vector<QScreen*> AdapterScreens() {
  // The primary screen goes first and so becomes adapter 0. The list is built afresh on each call,
  // so the other indices can shift when a screen is added or removed.
  std::vector<QScreen*> screens;
  QScreen* primary = QGuiApplication::primaryScreen();
  if (primary) screens.push_back(primary);
  for (QScreen* s : QGuiApplication::screens())
    if (s != primary) screens.push_back(s);
  return screens;
}

namespace {

// The adapters are screens; each call asks the OpenGL object with that screen as its monitor.
class QtDirect3D final : public IDirect3D8 {
 public:
  // Takes over the caller's reference to the OpenGL object, which the destructor releases.
  explicit QtDirect3D(GlDirect3D* gl) : gl_(gl) {}
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

  // Reports one adapter even without screens, in step with Select, which then accepts adapter 0.
  UINT GetAdapterCount() override { return UINT(std::max<size_t>(1, AdapterScreens().size())); }
  HRESULT GetAdapterIdentifier(UINT a, DWORD flags, D3DADAPTER_IDENTIFIER8* id) override {
    return Select(a) ? gl_->GetAdapterIdentifier(0, flags, id) : D3DERR_INVALIDCALL;
  }
  // An unknown adapter has an empty list, so its count is 0 and EnumAdapterModes rejects each
  // index.
  UINT GetAdapterModeCount(UINT a) override { return UINT(Modes(a).size()); }
  HRESULT EnumAdapterModes(UINT a, UINT mode, D3DDISPLAYMODE* out) override {
    const auto modes = Modes(a);
    if (!out || mode >= modes.size()) return D3DERR_INVALIDCALL;
    *out = modes[mode];
    return D3D_OK;
  }
  HRESULT GetAdapterDisplayMode(UINT a, D3DDISPLAYMODE* out) override {
    return Select(a) ? gl_->GetAdapterDisplayMode(0, out) : D3DERR_INVALIDCALL;
  }
  HRESULT CheckDeviceType(UINT a, D3DDEVTYPE t, D3DFORMAT d, D3DFORMAT b, BOOL w) override {
    return Select(a) ? gl_->CheckDeviceType(0, t, d, b, w) : D3DERR_INVALIDCALL;
  }
  HRESULT CheckDeviceFormat(UINT a, D3DDEVTYPE t, D3DFORMAT af, DWORD u, D3DRESOURCETYPE r,
                            D3DFORMAT f) override {
    return Select(a) ? gl_->CheckDeviceFormat(0, t, af, u, r, f) : D3DERR_INVALIDCALL;
  }
  HRESULT CheckDeviceMultiSampleType(UINT a, D3DDEVTYPE t, D3DFORMAT f, BOOL w,
                                     D3DMULTISAMPLE_TYPE s) override {
    return Select(a) ? gl_->CheckDeviceMultiSampleType(0, t, f, w, s) : D3DERR_INVALIDCALL;
  }
  HRESULT CheckDepthStencilMatch(UINT a, D3DDEVTYPE t, D3DFORMAT af, D3DFORMAT rt,
                                 D3DFORMAT ds) override {
    return Select(a) ? gl_->CheckDepthStencilMatch(0, t, af, rt, ds) : D3DERR_INVALIDCALL;
  }
  HRESULT GetDeviceCaps(UINT a, D3DDEVTYPE t, D3DCAPS8* caps) override {
    return Select(a) ? gl_->GetDeviceCaps(0, t, caps) : D3DERR_INVALIDCALL;
  }
  HMONITOR GetAdapterMonitor(UINT a) override {
    const auto screens = AdapterScreens();
    return a < screens.size() ? reinterpret_cast<HMONITOR>(screens[a]) : nullptr;
  }
  HRESULT GetAdapterMonitorRect(UINT a, RECT* rect) override {
    return Select(a) ? gl_->GetAdapterMonitorRect(0, rect) : D3DERR_INVALIDCALL;
  }
  HRESULT CreateDevice(UINT a, D3DDEVTYPE t, HWND focus, DWORD behaviour, D3DPRESENT_PARAMETERS* pp,
                       IDirect3DDevice8** out) override {
    // Cleared here as well because the OpenGL object, which does the same, is not called when
    // Select fails.
    if (out) *out = nullptr;
    return Select(a) ? gl_->CreateDevice(0, t, focus, behaviour, pp, out) : D3DERR_INVALIDCALL;
  }

 private:
  ~QtDirect3D() { gl_->Release(); }

  // Points the OpenGL object's monitor at screen a; false for an adapter that does not exist.
  bool Select(UINT a) {
    const auto screens = AdapterScreens();
    // The monitor rectangle is left as it stands in this case.
    if (screens.empty()) return a == 0;  // no screens: the headless monitor
    if (a >= screens.size()) return false;
    const QRect g = screens[a]->geometry();
    // The edges are computed because RECT's right and bottom lie one past the last pixel, while
    // QRect::right() is the last pixel itself. A screen at 1920 that is 1280 wide needs 3200,
    // where right() gives 3199.
    gl_->SetMonitorRect(RECT{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()});
    return true;
  }

  // Selects the screen once for the whole loop, so the count and the entries come from the same
  // rectangle.
  std::vector<D3DDISPLAYMODE> Modes(UINT a) {
    if (!Select(a)) return {};
    std::vector<D3DDISPLAYMODE> modes;
    for (UINT i = 0, n = gl_->GetAdapterModeCount(0); i < n; ++i) {
      D3DDISPLAYMODE m{};
      if (gl_->EnumAdapterModes(0, i, &m) == D3D_OK) modes.push_back(m);
    }
    return modes;
  }

  GlDirect3D* gl_;
  ULONG refs_ = 1;
};

}  // namespace

// The caller owns the single reference of the returned wrapper. Its last Release also drops the
// wrapper's reference to the OpenGL object.
IDirect3D8* CreateQtDirect3D(std::string* error) {
  GlDirect3D* gl = GlDirect3D::CreateHeadless(error);
  if (!gl) return nullptr;
  return new QtDirect3D(gl);
}

}  // namespace plat::gfx::qt
