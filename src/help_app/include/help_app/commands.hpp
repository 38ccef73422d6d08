#pragma once
// The front-end commands of remote support. Each gets the calling window's
// label; a refusal is a plain text ("not allowed").
#include <cstdint>
#include <expected>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "json/value.hpp"

namespace shell {
class App;
}

namespace help_app::commands {

using Answer = std::expected<json::Value, std::string>;

// The prompt of the calling window, or null.
Answer help_prompt(shell::App& app, const std::string& window);
Answer help_approve(shell::App& app, const std::string& window);
Answer help_decline(shell::App& app, const std::string& window);
Answer help_stop(shell::App& app, const std::string& window);
Answer help_fix_approve(shell::App& app, const std::string& window);
Answer help_fix_decline(shell::App& app, const std::string& window);
// Waits for the blocking undo with no lock held.
boost::asio::awaitable<Answer> help_fix_undo(shell::App& app, std::string window, std::string sid, std::uint64_t n);

}  // namespace help_app::commands
