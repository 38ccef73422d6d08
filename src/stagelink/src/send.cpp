/*
 * Sends messages for the rest of the studio through whichever link is running. running_link()
 * hands out shared ownership, so a link being stopped meanwhile stays valid and simply refuses the
 * message.
 */
#include "stagelink/send.hpp"

#include "base/text.hpp"
#include "stagelink/service.hpp"

namespace stagelink {

std::expected<void, std::string> send_msg(Service& service, show_link::msg::Msg message) {
  const auto link = running_link(service);
  if (!link) return std::unexpected(std::string(kNotConnected));
  return link->send(std::move(message));
}

std::expected<std::uint64_t, std::string> send_cue_seq(Service& service, std::string_view cue_id,
                                                       std::optional<std::uint32_t> hold_ms,
                                                       std::optional<show_link::msg::At> at,
                                                       std::optional<std::string> source) {
  const auto link = running_link(service);
  if (!link) return std::unexpected(std::string(kNotConnected));
  // fetch_add returns the old value, so a stored 4 gives 5, and parallel callers get different
  // numbers. A failed send still uses its number up.
  const std::uint64_t seq = link->seq.fetch_add(1) + 1;
  auto sent = link->send(show_link::msg::Msg{show_link::msg::Cue{
      .id = std::string(cue_id), .hold_ms = hold_ms, .at = at, .section = std::nullopt, .seq = seq, .src = std::move(source)}});
  if (!sent) return std::unexpected(std::move(sent.error()));
  return seq;
}

void send_scene(Service& service, std::string_view name) {
  const std::string cut(base::scalar_prefix(name, kSceneNameMax));
  {
    std::lock_guard lock(service.scene->mutex);
    // Stored even without a link. The lock is released before the send, which may have to wait for
    // the client.
    service.scene->name = cut;
  }
  if (const auto link = running_link(service)) (void)link->send(show_link::msg::Msg{show_link::msg::Msg::Scene{cut}});
}

}  // namespace stagelink
