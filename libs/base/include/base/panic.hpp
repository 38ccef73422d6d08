#pragma once
// Panics: unrecoverable faults of one thread.
//
// `panic` runs the panic hook on the calling thread. On the process's main
// thread the process then exits with code 101; on any other thread it raises
// `Panic`, which unwinds to the thread's entry in `spawn_thread` and ends that
// thread alone. Nothing else may catch a `Panic`, except `catch_panic`
// (base/catch_panic.hpp), which hands it back to be raised again elsewhere.
#include <exception>
#include <functional>
#include <source_location>
#include <string>
#include <string_view>

namespace base {

struct PanicInfo {
  std::string thread;    // the thread's name, or "unnamed"
  std::string location;  // file:line:column
  std::string message;   // the panic text, or "non-string panic payload"
  std::string backtrace; // one frame a line
  bool main_thread = false;
};

// Thrown by `panic`. Carries what the hook reports.
class Panic : public std::exception {
 public:
  Panic(std::string message, std::source_location where, std::string backtrace);
  const char* what() const noexcept override { return message_.c_str(); }
  const std::string& message() const { return message_; }
  const std::source_location& where() const { return where_; }
  const std::string& backtrace() const { return backtrace_; }

 private:
  std::string message_;
  std::source_location where_;
  std::string backtrace_;
};

[[noreturn]] void panic(std::string_view message,
                        std::source_location where = std::source_location::current());

// The hook receives every panic of the process on the panicking thread.
// Setting a hook returns the previous one, so a hook can chain to it.
using PanicHook = std::function<void(const PanicInfo&)>;
PanicHook set_panic_hook(PanicHook hook);

// Wraps a whole thread body: a panic ends it quietly (the hook already ran), a
// stray exception is reported to the hook like a panic. On the main thread a
// stray exception exits the process with code 101.
void run_guarded(const std::function<void()>& body);

// The calling thread's name ("unnamed" when it has none; the process's main
// thread is "main").
std::string current_thread_name();
bool is_main_thread();

// A backtrace of the calling thread, one demangled frame a line.
std::string capture_backtrace();

}  // namespace base
