#pragma once
// One entry of the command table: its name, where it runs, which windows may
// call it, and how its parameters are decoded and its handler called.
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "router/params.hpp"
#include "router/result.hpp"

namespace router {

enum class Runs : std::uint8_t {
  Main,  // synchronous, on the main thread, inside the call that delivered the message
  Task,  // asynchronous, as a task on the runtime
};

enum class Windows : std::uint8_t {
  App,          // the thirteen app windows
  Main,         // "main" only
  HelpApprove,  // "help-approve" only
  HelpBar,      // "help-bar" only
  Help,         // "help-approve" and "help-bar"
};

// "main", "cameras" and the eleven pop-out windows.
inline constexpr std::array<std::string_view, 13> kAppWindows = {
    "main",        "cameras",     "pop-chat",   "pop-create", "pop-deck",    "pop-events", "pop-library",
    "pop-monitor", "pop-player",  "pop-powers", "pop-setup",  "pop-soundfx", "pop-sound"};

bool window_in(Windows set, std::string_view label);

// The handler of a command whose subsystem is not in this build: the
// parameters are still decoded, then the call fails with "not_built".
struct NotBuilt {};
inline constexpr NotBuilt not_built_yet{};

struct Command {
  std::string_view name;
  Runs runs = Runs::Main;
  Windows windows = Windows::App;
  bool built = true;  // false while the handler is `not_built_yet`
  std::function<Result(Call&)> run_main;  // set for Runs::Main
  std::function<Task(std::shared_ptr<Call>)> run_task;  // set for Runs::Task

};

namespace detail {

template <typename Tuple, typename Values, std::size_t... I>
std::optional<Failure> decode_all(const Tuple& params, Call& call, Values& values, std::index_sequence<I...>) {
  std::optional<Failure> failure;
  // && stops at the first parameter that fails, so later ones are never read.
  (void)(... && [&] {
    auto decoded = decode(std::get<I>(params), call);
    if (!decoded) {
      failure = Failure(std::move(decoded.error()));
      return false;
    }
    std::get<I>(values).emplace(std::move(*decoded));
    return true;
  }());
  return failure;
}

template <typename Handler, typename... P>
auto call_handler(const Handler& handler, std::tuple<std::optional<decoded_t<P>>...>& values) {
  return std::apply([&](auto&... v) { return handler(pass(*v)...); }, values);
}

template <typename Handler, typename... P>
Result run_main(const Handler& handler, const std::tuple<P...>& params, Call& call) {
  std::tuple<std::optional<decoded_t<P>>...> values;
  if (auto failure = decode_all(params, call, values, std::index_sequence_for<P...>{}))
    return std::unexpected(std::move(*failure));
  if constexpr (std::is_same_v<Handler, NotBuilt>) return std::unexpected(not_built(call.command()));
  else return call_handler<Handler, P...>(handler, values);
}

// Everything the task needs is held by value in its own frame.
template <typename Handler, typename... P>
Task run_task(Handler handler, std::tuple<P...> params, std::shared_ptr<Call> call) {
  std::tuple<std::optional<decoded_t<P>>...> values;
  if (auto failure = decode_all(params, *call, values, std::index_sequence_for<P...>{}))
    co_return std::unexpected(std::move(*failure));
  if constexpr (std::is_same_v<Handler, NotBuilt>) co_return std::unexpected(not_built(call->command()));
  else co_return co_await call_handler<Handler, P...>(handler, values);
}

}  // namespace detail

// A synchronous command, for the windows in `windows`: `handler(decoded
// parameters…)` gives a Result. Every row names its window set.
template <typename Handler, typename... P>
Command main_command(std::string_view name, Windows windows, Handler handler, P... params) {
  Command command{name, Runs::Main, windows, !std::is_same_v<Handler, NotBuilt>, nullptr, nullptr};
  command.run_main = [handler, tuple = std::make_tuple(params...)](Call& call) {
    return detail::run_main(handler, tuple, call);
  };
  return command;
}

// An asynchronous command, for the windows in `windows`: `handler(decoded
// parameters…)` gives a Task.
template <typename Handler, typename... P>
Command task_command(std::string_view name, Windows windows, Handler handler, P... params) {
  Command command{name, Runs::Task, windows, !std::is_same_v<Handler, NotBuilt>, nullptr, nullptr};
  command.run_task = [handler, tuple = std::make_tuple(params...)](std::shared_ptr<Call> call) {
    return detail::run_task(handler, tuple, std::move(call));
  };
  return command;
}

}  // namespace router
