#pragma once
// Named threads. Every thread of the project starts here, so that panics and
// stray exceptions end only the thread that raised them.
#include <expected>
#include <functional>
#include <source_location>
#include <stop_token>
#include <string>
#include <thread>

namespace base {

// Starts `body` on a new thread named `name` (Linux keeps the first 15 bytes).
// The caller owns the thread and joins it.
std::expected<std::thread, std::string> spawn_thread(std::string name, std::function<void()> body);

// `spawn_thread` for a body told to stop through its stop token: dropping the
// std::jthread asks it to stop and joins it.
std::expected<std::jthread, std::string> spawn_stoppable_thread(std::string name,
                                                                std::function<void(std::stop_token)> body);

// `spawn_thread` for a thread the program cannot go on without: when the thread
// cannot start, panics with "failed to spawn thread" at the caller's place.
std::thread spawn_thread_or_panic(std::string name, std::function<void()> body,
                                  std::source_location where = std::source_location::current());

// Runs `body` on a new thread with a stack of `stack_bytes` and waits for it.
// The error tells why the thread could not be started.
std::expected<void, std::string> run_on_stack(std::string name, std::size_t stack_bytes,
                                              std::function<void()> body);

// Names the calling thread.
void set_current_thread_name(const std::string& name);

}  // namespace base
