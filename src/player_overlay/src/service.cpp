#include "player_overlay/service.hpp"

#include "base/thread.hpp"

namespace player_overlay {

std::expected<std::shared_ptr<Service>, std::string> Service::run(std::unique_ptr<Painter> painter,
                                                                   std::function<void()> wake) {
  std::shared_ptr<Service> service(new Service(std::move(painter), std::move(wake)));
  auto thread = base::spawn_stoppable_thread("overlay painter", [raw = service.get()](std::stop_token stop) {
    while (!stop.stop_requested()) raw->painter_->pass();
  });
  if (!thread) return std::unexpected("overlay painter not started: " + thread.error());
  service->thread_ = std::move(*thread);
  return service;
}

Service::~Service() { stop(); }

void Service::stop() {
  thread_.request_stop();
  if (!thread_.joinable()) return;
  if (wake_) wake_();
  thread_.join();
}

}  // namespace player_overlay
