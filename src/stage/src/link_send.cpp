#include <algorithm>

#include "stage/stage.hpp"

namespace stage {
namespace {

constexpr std::size_t kMaxCueId = 64;

bool cue_id_ok(std::string_view id) {
  const auto allowed = [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
  };
  return !id.empty() && id.size() <= kMaxCueId && std::ranges::all_of(id, allowed);
}

}  // namespace

std::expected<void, std::string> stage_link_send(const stagerules::Live& rules, std::string_view cue,
                                                 stagerules::Quantize at) {
  if (!cue_id_ok(cue)) return std::unexpected(std::string("unknown light"));
  const auto sink = rules.sink();
  if (!sink->connected()) return std::unexpected(std::string("Glimmer Kit is not connected"));
  sink->cue(stagerules::CueRequest{.id = std::string(cue), .src = "test", .hold_ms = std::nullopt, .quantize = at});
  return {};
}

}  // namespace stage
