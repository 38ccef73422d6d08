#include "camhost/cam_state.hpp"

#include <array>

namespace camhost {

namespace {
constexpr std::array<std::string_view, 8> kLabels = {"unknown", "not_installed", "awaiting_approval", "active",
                                                     "reboot_required", "error", "uninstalling", "pending"};
}

std::optional<CamState> cam_state_from_raw(std::int32_t raw) {
  if (raw < 0 || raw >= static_cast<std::int32_t>(kLabels.size())) return std::nullopt;
  return static_cast<CamState>(raw);
}

std::string_view label(CamState state) { return kLabels[static_cast<std::size_t>(state)]; }

}  // namespace camhost
