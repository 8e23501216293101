/*
 * Drives the device callbacks through three states: none, created and ready. RunLost and
 * RunDestroyed do nothing unless their state is current, so Recreate and Shutdown can call both
 * from any state.
 */
#include "ui/gfx/device.h"

#include "ui/gfx/png_file.h"

namespace gfx {

bool Device::RunCreated() {
  if (callbacks_.created && !callbacks_.created(this)) return false;
  state_ = State::kCreated;
  return true;
}

bool Device::RunReset() {
  // The state is still kCreated here, so RunLost would return early; the callback is called
  // directly.
  if (callbacks_.reset && !callbacks_.reset(this)) {
    // A failed reset leaves nothing half made: the reset's objects go again.
    if (callbacks_.lost) callbacks_.lost();
    return false;
  }
  state_ = State::kReady;
  return true;
}

void Device::RunLost() {
  if (state_ != State::kReady) return;
  if (callbacks_.lost) callbacks_.lost();
  state_ = State::kCreated;
}

void Device::RunDestroyed() {
  if (state_ != State::kCreated) return;
  if (callbacks_.destroyed) callbacks_.destroyed();
  state_ = State::kNone;
}

bool Device::Start() {
  if (state_ != State::kNone) return state_ == State::kReady;
  if (!RunCreated()) return false;
  if (!RunReset()) {
    RunDestroyed();
    return false;
  }
  return true;
}

bool Device::Resize(int width, int height) {
  if (width <= 0 || height <= 0) return false;
  RunLost();
  ResizeBackBuffer(width, height);
  // A device never started has its buffer resized but gets no reset. After a failed reset the
  // state stays kCreated, so a later Resize tries the reset again.
  if (state_ != State::kCreated) return false;
  return RunReset();
}

bool Device::Recreate() {
  RunLost();
  RunDestroyed();
  // Runs after "destroyed", so the callbacks release their objects while the context's own still
  // exist.
  ReleaseContext();
  if (!RecreateContext()) return false;
  return Start();
}

void Device::Shutdown() {
  RunLost();
  RunDestroyed();
}

bool Device::SaveBackBufferPng(const std::string& path) {
  Picture pic;
  if (!ReadBackBuffer(&pic.pixels, &pic.width, &pic.height)) return false;
  return WritePng(path, pic);
}

}  // namespace gfx
