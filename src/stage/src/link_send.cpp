/*
 * Sends one test cue through the live rules' sink. The id is checked before the connection, so an
 * unknown light is reported even while disconnected, and success means only that the cue was
 * handed over.
 */
#include "stage/stage.hpp"

namespace stage {

std::expected<void, std::string> stage_link_send(const stagerules::Live& rules, std::string_view cue,
                                                 stagerules::Quantize at) {
  if (!stagerules::id_ok(cue)) return std::unexpected(std::string("unknown light"));
  const auto sink = rules.sink();
  if (!sink->connected()) return std::unexpected(std::string("Glimmer Kit is not connected"));
  sink->cue(stagerules::CueRequest{.id = std::string(cue), .src = "test", .hold_ms = std::nullopt, .quantize = at});
  return {};
}

}  // namespace stage
