#pragma once
#include <optional>
#include <string>

namespace phonecam_rtc {
// Why the live tests cannot run here: no network namespace of their own (set in main).
extern std::optional<std::string> no_private_network;
}  // namespace phonecam_rtc
