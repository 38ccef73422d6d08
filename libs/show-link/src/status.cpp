/*
 * Reads a status that carries no tag for its kind by trying each shape in turn.
 */
#include "show_link/msg/status.hpp"

namespace show_link::msg {

std::expected<Status, json::Error> read_status(const json::Value& keys) {
  // The order matters: keys that fit both shapes are read as a StageStatus.
  if (auto stage = json::read<StageStatus>(keys, json::Rules::Buffer)) return Status(std::move(*stage));
  if (auto studio = json::read<StudioStatus>(keys, json::Rules::Buffer)) return Status(std::move(*studio));
  return std::unexpected(json::Error{"data did not match any variant of untagged enum Status"});
}

}  // namespace show_link::msg
