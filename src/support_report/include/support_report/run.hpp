#pragma once
// The support report loop: while the streamer is signed in it posts the
// report every 15 seconds, every 3 seconds while the support chat is open,
// and at once when the chat is opened or closed; each reply goes to remote
// support. And the front end's report of where the streamer is, which moves
// that loop.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <boost/asio/awaitable.hpp>

#include "help_app/endpoint.hpp"
#include "json/value.hpp"
#include "shell/wake.hpp"
#include "support_state/ui.hpp"

namespace shell {
class App;
}

namespace support_report {

struct Intervals {
  std::chrono::steady_clock::duration normal = std::chrono::seconds(15);
  std::chrono::steady_clock::duration chat_open = std::chrono::seconds(3);
};

// The wait after a report, by the chat flag of the state it carried (none
// when no report was sent).
std::chrono::steady_clock::duration interval_after(const std::optional<support_state::Ui>& reported, const Intervals& intervals);

// What the loop reaches of remote support; the running studio's goes to
// `help_app`, tests count what arrives.
class Link {
 public:
  virtual ~Link() = default;
  virtual boost::asio::awaitable<std::optional<help_app::Endpoint>> endpoint() = 0;
  virtual boost::asio::awaitable<void> on_reply(std::optional<json::Value> reply, bool chat_open,
                                                std::string token) = 0;
};

// Wakes the loop before its interval has passed. One wake is kept while the
// loop is busy posting. The running studio keeps one in its state.
struct ReportWake {
  shell::Wake wake;
};

// The operating system's version text, read once per process.
const std::string& os_version();

// Reports `ui` and waits for ever. `version` is the studio's package version.
boost::asio::awaitable<void> report_loop(Link& link, const support_state::UiState& ui, shell::Wake& wake, std::string version,
                                         Intervals intervals = {});

// The loop of the running studio, started once by the set-up step.
boost::asio::awaitable<void> run(shell::App& app);

// Stores the front end's state in `ui`; wakes the loop through `wake` when the
// chat flag changed, and calls `chat_closed` on every report of a closed chat.
void take_ui(support_state::UiState& ui, shell::Wake& wake, std::string_view page, std::string_view activity, bool chat_open,
             const std::function<void()>& chat_closed);

// The `support_state` command: `take_ui`, with remote support's session ended
// (reason "chat") by a separate task whenever the chat is reported closed.
void support_state(shell::App& app, std::string_view page, std::string_view activity, bool chat_open);

}  // namespace support_report