/*
 * Waits for SIGINT and SIGTERM on an asio loop, passes each to a callback and waits again. The
 * pending wait holds a shared pointer to the state, so the state survives the destructor until the
 * cancelled wait has completed.
 */
#include "platform/stop_signals.h"

#include <asio/io_context.hpp>
#include <asio/signal_set.hpp>
#include <csignal>

namespace platform {

struct StopSignals::State : std::enable_shared_from_this<StopSignals::State> {
  State(asio::io_context& io, std::function<void(int)> f) : signals(io), on_stop(std::move(f)) {}
  asio::signal_set signals;
  std::function<void(int)> on_stop;
  bool open = true;

  void Wait() {
    auto self = shared_from_this();
    signals.async_wait([self](const std::error_code& ec, int signal) {
      // A wait that finished before the cancel arrives without an error; open is what stops it
      // from calling on_stop after destruction.
      if (ec || !self->open) return;
      if (self->on_stop) self->on_stop(signal);
      self->Wait();
    });
  }
};

StopSignals::StopSignals(asio::io_context& io, std::function<void(int signal)> on_stop)
    : state_(std::make_shared<State>(io, std::move(on_stop))) {
  std::error_code ec;
  state_->signals.add(SIGINT, ec);
  state_->signals.add(SIGTERM, ec);
  state_->Wait();
}

StopSignals::~StopSignals() {
  state_->open = false;
  std::error_code ec;
  state_->signals.cancel(ec);
  state_->signals.clear(ec);
}

}  // namespace platform
