// SIGINT and SIGTERM as a request to close, delivered on the window thread:
// the handler runs from a turn of the loop whose io_context it was made on,
// so it may post to the frame like any other handler there. While the object
// lives the signals do not end the process at once.
#pragma once

#include <functional>
#include <memory>

namespace asio {
class io_context;
}

namespace platform {

class StopSignals {
 public:
  StopSignals(asio::io_context& io, std::function<void(int signal)> on_stop);
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace platform
