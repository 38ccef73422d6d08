/*
 * Starts named threads and turns a failure to start into an error string or a panic. The ways of
 * starting a thread meet in run_named, which sets the name from inside the new thread and then
 * runs the body under run_guarded. The std::thread and std::jthread forms hand the running thread
 * to the caller, while run_on_stack goes through pthreads and waits for the body to finish.
 */
#include "base/thread.hpp"

#include <pthread.h>

#include <cstring>
#include <memory>

#include "base/panic.hpp"

namespace base {
namespace {

struct Start {
  std::string name;
  std::function<void()> body;
};

void run_named(const std::string& name, const std::function<void()>& body) {
  set_current_thread_name(name);
  run_guarded(body);
}

void* thread_entry(void* raw) {
  // Takes ownership of the Start that run_on_stack allocated, so it is freed on this thread once
  // the body is done.
  std::unique_ptr<Start> start(static_cast<Start*>(raw));
  run_named(start->name, start->body);
  return nullptr;
}

}  // namespace

void set_current_thread_name(const std::string& name) {
  // Linux allows 16 bytes with the terminating null and refuses a longer name outright, so it is
  // cut to 15 bytes.
  pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
}

std::expected<std::thread, std::string> spawn_thread(std::string name, std::function<void()> body) {
  try {
    return std::thread([name = std::move(name), body = std::move(body)] { run_named(name, body); });
  } catch (const std::system_error& error) {
    return std::unexpected(std::string(error.what()));
  }
}

std::expected<std::jthread, std::string> spawn_stoppable_thread(std::string name,
                                                                std::function<void(std::stop_token)> body) {
  try {
    // A jthread passes its own stop token to a callable that accepts one; the body has to watch
    // it, as the jthread's destructor requests a stop and then joins.
    return std::jthread([name = std::move(name), body = std::move(body)](std::stop_token stop) {
      run_named(name, [&] { body(stop); });
    });
  } catch (const std::system_error& error) {
    return std::unexpected(std::string(error.what()));
  }
}

std::thread spawn_thread_or_panic(std::string name, std::function<void()> body, std::source_location where) {
  auto thread = spawn_thread(std::move(name), std::move(body));
  if (!thread) panic("failed to spawn thread", where);
  return std::move(*thread);
}

std::expected<void, std::string> run_on_stack(std::string name, std::size_t stack_bytes,
                                              std::function<void()> body) {
  // std::thread cannot take a stack size.
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  if (int error = pthread_attr_setstacksize(&attr, stack_bytes); error != 0) {
    pthread_attr_destroy(&attr);
    return std::unexpected(std::string(std::strerror(error)));
  }
  auto* start = new Start{std::move(name), std::move(body)};
  pthread_t id;
  const int error = pthread_create(&id, &attr, thread_entry, start);
  pthread_attr_destroy(&attr);
  if (error != 0) {
    // No thread was started to take ownership, so the Start is freed here; after a successful
    // create it must not be touched.
    delete start;
    return std::unexpected(std::string(std::strerror(error)));
  }
  // Blocks until the body has returned, so the body may refer to the caller's locals.
  pthread_join(id, nullptr);
  return {};
}

}  // namespace base
