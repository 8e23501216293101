// The way a worker thread hands work to the window thread: a step posted here
// runs later on the window thread, in the order posted. The frame's message
// loop implements it; tests keep the steps and run them on the test thread.
#pragma once

#include <functional>

class IWindowThreadPost {
 public:
  virtual ~IWindowThreadPost() = default;
  // Thread-safe. The step must run on the window thread, once, in order.
  virtual void PostToWindowThread(std::function<void()> step) = 0;
};
