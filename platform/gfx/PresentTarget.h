// Where a device's finished frames go: a window, a full-screen window, or nowhere (headless).
#pragma once

#include <cstdint>

namespace plat::gfx {

class PresentTarget {
 public:
  virtual ~PresentTarget() = default;
  // The drawable size in pixels, used for a windowed back buffer of size 0.
  virtual uint32_t Width() const = 0;
  virtual uint32_t Height() const = 0;
  // True while the target cannot show frames (a full-screen window that lost the focus).
  virtual bool IsLost() const { return false; }
  // True for a target that shows each presented frame from memory (a window of the toolkit);
  // the device then hands it every frame after Present.
  virtual bool WantsFrames() const { return false; }
  // A presented frame: width × height pixels, B, G, R, A bytes, top row first.
  virtual void ShowFrame(const uint8_t* /*bgra*/, uint32_t /*width*/, uint32_t /*height*/) {}
  // Memory of the target's own that the next frame of width × height pixels can be written into
  // directly (B, G, R, A bytes, top row first, rows without gaps), saving a copy; null to be handed
  // the frame through ShowFrame. FrameWritten follows once the pixels are there.
  virtual uint8_t* FrameMemory(uint32_t /*width*/, uint32_t /*height*/) { return nullptr; }
  virtual void FrameWritten() {}
  // The device's cursor over the target: its image (B, G, R, A bytes, top row first) with the hot
  // spot, whether it is shown in place of the window's own cursor, and a move of the pointer to a
  // back-buffer pixel.
  virtual void SetCursorImage(const uint8_t* /*bgra*/, uint32_t /*width*/, uint32_t /*height*/,
                              uint32_t /*hotX*/, uint32_t /*hotY*/) {}
  virtual void ShowCursorImage(bool /*show*/) {}
  virtual void MoveCursor(int /*x*/, int /*y*/) {}
};

// A target of a fixed size that shows nothing: headless runs and tests.
class HeadlessTarget final : public PresentTarget {
 public:
  HeadlessTarget(uint32_t width, uint32_t height) : width_(width), height_(height) {}
  uint32_t Width() const override { return width_; }
  uint32_t Height() const override { return height_; }
  bool IsLost() const override { return lost_; }
  void SetLost(bool lost) { lost_ = lost; }
  void Resize(uint32_t width, uint32_t height) {
    width_ = width;
    height_ = height;
  }

 private:
  uint32_t width_;
  uint32_t height_;
  bool lost_ = false;
};

}  // namespace plat::gfx
