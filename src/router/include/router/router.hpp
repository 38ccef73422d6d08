#pragma once
// The command router: finds a page command in the table by its name, decodes
// its parameters, runs it on the main thread or as a task, and answers the
// page. It knows nothing of windows or web views; the shell hands it messages.
#include <array>
#include <span>
#include <string_view>
#include <vector>

#include <boost/asio/any_io_executor.hpp>

#include "router/command.hpp"
#include "shell/command.hpp"
#include "shell/state.hpp"

namespace router {

// The shortest command names are seven bytes long, the longest 24.
inline constexpr std::size_t kShortestName = 7;
inline constexpr std::size_t kLongestName = 24;

// What the application supplies to every call.
struct Host {
  shell::App* app = nullptr;
  const shell::StateRegistry* state = nullptr;
  boost::asio::any_io_executor executor;  // where asynchronous commands run
};

class Router {
 public:
  // The table must outlive the router.
  explicit Router(std::span<const Command> table);

  // The command of that exact name, or nullptr.
  const Command* find(std::string_view name) const;

  // False, leaving the answer untouched, when no command has this name.
  // Otherwise true: a synchronous command has answered when this returns, an
  // asynchronous one answers later from the runtime.
  bool route(const Host& host, shell::CommandMessage message) const;

 private:
  std::array<std::vector<const Command*>, kLongestName + 1> by_length_;
};

// Turns a handler's result into the page's answer.
void answer(shell::Answer& answer, Result result);

}  // namespace router
