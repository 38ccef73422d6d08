#include "show_link/advertise/browser.hpp"

#include <chrono>
#include <variant>

#include "base/thread.hpp"
#include "show_link/advertise/lan_interface.hpp"

namespace show_link::advertise {
namespace {

constexpr auto kShutdownWait = std::chrono::milliseconds(250);

bool shut_down_in_time(mdns::Engine& daemon) {
  return daemon.shutdown().wait_for(kShutdownWait) == std::future_status::ready;
}

// Takes the daemon's events until the channel closes: resolved machines go
// into the table, removed ones leave it, the rest is of no interest.
void collect(mdns::EventChannel events, std::shared_ptr<FoundTable> table) {
  while (auto event = events->recv()) {
    if (const auto* resolved = std::get_if<mdns::ServiceResolved>(&*event)) {
      Found found = found_from(*resolved);
      std::lock_guard lock(table->mutex);
      table->entries.insert_or_assign(resolved->full_name, std::move(found));
    } else if (const auto* removed = std::get_if<mdns::ServiceRemoved>(&*event)) {
      std::lock_guard lock(table->mutex);
      table->entries.erase(removed->full_name);
    }
  }
}

}  // namespace

Browser::Browser(std::shared_ptr<mdns::Engine> daemon, mdns::EventChannel events, std::shared_ptr<FoundTable> table,
                 std::thread collector)
    : daemon_(std::move(daemon)),
      events_(std::move(events)),
      table_(std::move(table)),
      collector_(std::move(collector)) {}

Browser::~Browser() { stop_now(); }

std::vector<Found> Browser::found() const {
  std::vector<Found> out;
  std::lock_guard lock(table_->mutex);
  for (const auto& [name, found] : table_->entries) out.push_back(found);
  return out;
}

void Browser::stop() && { stop_now(); }

void Browser::stop_now() {
  if (!daemon_) return;
  (void)daemon_->stop_browse(kServiceType);
  (void)shut_down_in_time(*daemon_);
  // A daemon that did not confirm its shutdown may never close the channel:
  // closing it here ends the collector after what is queued, so it is joined
  // without holding the caller. Later sends of the daemon are refused.
  events_->close();
  if (collector_.joinable()) collector_.join();
  daemon_.reset();
  events_.reset();
  table_.reset();
}

std::expected<std::shared_ptr<mdns::Engine>, std::string> daemon() {
  return mdns::Engine::start([](std::string_view name, std::uint32_t address, bool point_to_point) {
    return lan_interface(name, net::IpAddress::v4(address), point_to_point);
  });
}

void stop_daemon(mdns::Engine& daemon) { (void)shut_down_in_time(daemon); }

std::expected<Browser, std::string> browse() {
  auto engine = daemon();
  if (!engine) return std::unexpected(engine.error());
  auto events = (*engine)->browse(kServiceType);
  if (!events) return std::unexpected(events.error());
  auto table = std::make_shared<FoundTable>();
  auto collector = base::spawn_thread("stagelink-browse", [events = *events, table] { collect(events, table); });
  if (!collector) return std::unexpected(collector.error());
  return Browser(std::move(*engine), *events, std::move(table), std::move(*collector));
}

}  // namespace show_link::advertise
