/*
 * Provides a Clock on std::chrono::steady_clock, which never runs backwards, so measured spans are
 * unaffected by changes to the wall clock.
 */
#include "streamdeck/clock.hpp"

#include <thread>

namespace streamdeck {
namespace {

class SteadyClock final : public Clock {
 public:
  Instant now() override { return std::chrono::steady_clock::now(); }
  void sleep(std::chrono::milliseconds span) override { std::this_thread::sleep_for(span); }
};

}  // namespace

std::shared_ptr<Clock> steady_clock() { return std::make_shared<SteadyClock>(); }

}  // namespace streamdeck
