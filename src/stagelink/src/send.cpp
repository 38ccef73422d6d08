#include "stagelink/send.hpp"

#include <mutex>
#include <utility>

namespace stagelink {
namespace {

struct Installed {
  std::mutex mutex;
  std::shared_ptr<Link> link;
};

Installed& installed() {
  static Installed slot;
  return slot;
}

// The link is copied out so that no send runs under the slot's lock.
std::shared_ptr<Link> current() {
  std::lock_guard lock(installed().mutex);
  return installed().link;
}

}  // namespace

void install_link(std::shared_ptr<Link> link) {
  std::shared_ptr<Link> previous;
  {
    std::lock_guard lock(installed().mutex);
    previous = std::exchange(installed().link, std::move(link));
  }
}

std::expected<std::uint64_t, std::string> send_cue_seq(std::string_view cue_id, show_link::msg::At at,
                                                       std::optional<std::uint32_t> hold_ms, std::string_view source) {
  const auto link = current();
  if (!link) return std::unexpected(std::string(kNotConnected));
  return link->send_cue_seq(cue_id, at, hold_ms, source);
}

std::expected<void, std::string> send_msg(const show_link::msg::Msg& message) {
  const auto link = current();
  if (!link) return std::unexpected(std::string(kNotConnected));
  return link->send_msg(message);
}

}  // namespace stagelink
