#pragma once
// What the live actions need of the stage rules and of the show link, each
// registered as managed state by its owner. Without the rule engine a rule
// action fails; without the show link a cue fails as "Stage not connected".
#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "show_link/msg/control.hpp"

namespace shell {
class App;
}

namespace livekeys {

class RuleFiring {
 public:
  virtual ~RuleFiring() = default;
  // Fires the stage rule with this id at once; false when there is no such
  // rule or it did not fire.
  virtual bool fire_rule_now(shell::App& app, const std::string& rule_id) = 0;
};

class CueLink {
 public:
  virtual ~CueLink() = default;
  // Sends a cue to the linked stage show machine; its sequence number, or the
  // error text ("Stage not connected" when none is linked).
  virtual std::expected<std::uint64_t, std::string> send_cue_seq(std::string cue_id, std::optional<std::uint32_t> hold_ms,
                                                                 std::optional<show_link::msg::At> at,
                                                                 std::optional<std::string> source) = 0;
};

}  // namespace livekeys
