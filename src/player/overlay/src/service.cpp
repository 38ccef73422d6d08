/*
 * Runs the painter's pass() on one thread until stop(), which the destructor also calls.
 */
#include "player/overlay/service.hpp"

#include <system_error>

namespace player::overlay {

std::expected<std::shared_ptr<Service>, std::string> Service::run(std::unique_ptr<Painter> painter,
                                                                   std::function<void()> wake) {
  std::shared_ptr<Service> service(new Service(std::move(painter), std::move(wake)));
  try {
    service->thread_ = std::thread([raw = service.get()] {
      while (!raw->stopping_.load()) raw->painter_->pass();
    });
  } catch (const std::system_error& error) {
    return std::unexpected(std::string("overlay painter not started: ") + error.what());
  }
  return service;
}

Service::~Service() { stop(); }

void Service::stop() {
  // Set before waking, so a pass that returns because of the wake finds the flag; repeated calls
  // end at the joinable test.
  stopping_.store(true);
  if (!thread_.joinable()) return;
  if (wake_) wake_();
  thread_.join();
}

}  // namespace player::overlay
