/*
 * Raises panics, reports them through one replaceable hook and stops exceptions at chosen
 * boundaries. `panic` runs the hook before it throws, so `run_guarded` stays silent about a
 * `Panic` and reports only other exceptions, while `catch_panic` reports nothing and hands the
 * exception back. On the main thread `panic` ends the process after the hook instead of throwing.
 */
#include "base/panic.hpp"
#include "base/catch_panic.hpp"

#include <cxxabi.h>
#include <execinfo.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <utility>

namespace base {
namespace {

// Guards the hook slot for both reading and replacing.
std::mutex hook_mutex;

void default_hook(const PanicInfo& info) {
  std::fprintf(stderr, "thread '%s' panicked at %s:\n%s\n", info.thread.c_str(), info.location.c_str(),
               info.message.c_str());
}

PanicHook& hook_slot() {
  static PanicHook* hook = new PanicHook(default_hook);  // never destroyed: hooks may run at exit
  return *hook;
}

std::string format_location(const std::source_location& where) {
  return std::string(where.file_name()) + ":" + std::to_string(where.line()) + ":" +
         std::to_string(where.column());
}

// Demangles the symbol inside one backtrace_symbols line: "binary(mangled+0x12) [0x...]".
std::string demangle_frame(const char* raw) {
  std::string line(raw);
  const auto open = line.find('(');
  // The search starts at the parenthesis, so a '+' in the binary's path is not taken for the
  // offset.
  const auto plus = line.find('+', open == std::string::npos ? 0 : open);
  // A frame without a symbol, such as "binary(+0x12)", has the plus right after the parenthesis
  // and is returned unchanged.
  if (open == std::string::npos || plus == std::string::npos || plus <= open + 1) return line;
  const std::string mangled = line.substr(open + 1, plus - open - 1);
  int status = 0;
  std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status),
                                                   &std::free);
  // Names that are not mangled C++, such as "main", fail to demangle and keep their raw line.
  if (status != 0 || !name) return line;
  return line.substr(0, open + 1) + name.get() + line.substr(plus);
}

void run_hook(const PanicInfo& info) {
  PanicHook hook;
  {
    std::lock_guard lock(hook_mutex);
    // Copied so that the hook runs with the lock released; a hook may then call `set_panic_hook`
    // without deadlock.
    hook = hook_slot();
  }
  if (hook) hook(info);
}

[[noreturn]] void exit_from_main() {
  // `_exit` does not flush stdio buffers, so pending output would be lost without this.
  std::fflush(nullptr);
  _exit(101);  // static destructors must not run while other threads still work
}

}  // namespace

Panic::Panic(std::string message, std::source_location where, std::string backtrace)
    : message_(std::move(message)), where_(where), backtrace_(std::move(backtrace)) {}

void panic(std::string_view message, std::source_location where) {
  PanicInfo info{current_thread_name(), format_location(where), std::string(message), capture_backtrace(),
                 is_main_thread()};
  run_hook(info);
  if (info.main_thread) exit_from_main();
  throw Panic(std::move(info.message), where, std::move(info.backtrace));
}

PanicHook set_panic_hook(PanicHook hook) {
  std::lock_guard lock(hook_mutex);
  // Returns the previous hook, which lets a caller put it back later.
  return std::exchange(hook_slot(), std::move(hook));
}

std::exception_ptr catch_panic(const std::function<void()>& body) {
  try {
    body();
    return nullptr;
  } catch (...) {
    return std::current_exception();
  }
}

void run_guarded(const std::function<void()>& body) {
  std::string message;
  try {
    body();
    return;
  } catch (const Panic&) {
    return;  // reported where it was raised
  } catch (const std::exception& error) {
    message = error.what();
  } catch (...) {
    message = "non-string panic payload";
  }
  // The exception carries no location, and the stack has already unwound to here, so the backtrace
  // shows this handler and not the throw.
  run_hook(PanicInfo{current_thread_name(), "unknown", message, capture_backtrace(), is_main_thread()});
  if (is_main_thread()) exit_from_main();
}

// On Linux the thread id of a process's first thread equals the process id.
bool is_main_thread() { return static_cast<pid_t>(syscall(SYS_gettid)) == getpid(); }

std::string current_thread_name() {
  if (is_main_thread()) return "main";
  char name[64] = {};
  if (pthread_getname_np(pthread_self(), name, sizeof name) != 0 || name[0] == '\0') return "unnamed";
  return name;
}

std::string capture_backtrace() {
  void* frames[64];
  const int count = ::backtrace(frames, 64);
  std::unique_ptr<char*, decltype(&std::free)> symbols(backtrace_symbols(frames, count), &std::free);
  std::string text;
  for (int i = 0; i < count; ++i) {
    // `backtrace_symbols` returns null when it runs out of memory; the frames are then listed as
    // "?". Its strings share one allocation, so a single free releases them.
    text += std::to_string(i) + ": " + (symbols ? demangle_frame(symbols.get()[i]) : std::string("?")) + "\n";
  }
  return text;
}

}  // namespace base
