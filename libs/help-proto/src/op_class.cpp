/*
 * Sorts an operation name by exact lookup in two fixed lists, and answers Unknown when neither
 * holds it.
 */
#include "help_proto/op_class.hpp"

#include <algorithm>
#include <array>

namespace help_proto {
namespace {

// Keep the size equal to the number of names: a spare slot would be an empty view, which an empty
// name would match as Read.
constexpr std::array<std::string_view, 6> kReads = {"app.log",    "app.info",    "tls.info",
                                                    "audio.list", "camera.list", "app.settings.get"};
constexpr std::array<std::string_view, 7> kChanges = {"undo",           "tls.mic.set",       "tls.camera.set",
                                                      "app.settings.set", "audio.volume.set", "audio.default.set",
                                                      "camera.consent.set"};

}  // namespace

OpClass op_class(std::string_view name) {
  if (std::ranges::find(kReads, name) != kReads.end()) return OpClass::Read;
  if (std::ranges::find(kChanges, name) != kChanges.end()) return OpClass::Change;
  return OpClass::Unknown;
}

}  // namespace help_proto
