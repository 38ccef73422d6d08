#pragma once
// Remote support in the running studio: the listener tasks, carrying out the
// session core's actions, fix runs, and a session's end at sign-out and exit.
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "help_session/action.hpp"
#include "json/value.hpp"

namespace shell {
class App;
}

namespace help_app {

// Starts the signal poll and the one-second clock on the async runtime.
void start(shell::App& app);

// Ends a running session ("ended", "exit") and posts its session events, each
// waited for at most the exit interval (2 s). Blocks the calling thread, so
// it must never run on an async worker.
void shutdown(shell::App& app);

// Ends a running session with the state "ended" and `reason`.
void end(shell::App& app, std::string_view reason);

// Carries out the actions in order; an action that cannot start finishes the
// session as "failed" and the finish's actions replace the rest.
void run(shell::App& app, help_session::Actions actions);

// Carries out one action; the name of the part that could not start, if any:
// "dialog", "bar" or "input".
std::optional<std::string> apply(shell::App& app, const help_session::Action& action);

// Posts `body` to `path` in a background task of its own; dropped when signed out.
void post(shell::App& app, std::string path, json::Value body);

// The blocking task behind a `Media` action.
void start_media(shell::App& app, std::string sdp, std::string fp);

// The blocking task behind a `Run` action: runs the operation, answers support
// while the session lasts and tells the user what changed.
void run_op(shell::App& app, std::string sid, std::string op, json::Value args, std::uint64_t n);

// The user's undo of change `n` of fix session `sid` (blocking); support is not told.
std::expected<void, std::string> help_fix_undo(shell::App& app, const std::string& sid, std::uint64_t n);

// The user's answer to the held fix operation, from window `label`.
std::expected<void, std::string> fix_answer(shell::App& app, std::string_view label, bool approve);

}  // namespace help_app
