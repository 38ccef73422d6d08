// zarnell-studio: the program entry.
#include <cstdio>
#include <string>

#include "base/panic.hpp"
#include "base/thread.hpp"
#include "crashlog/crashlog.hpp"
#include "profile/folders.hpp"
#include "profile/profile.hpp"

#ifndef ZZ_VERSION
#define ZZ_VERSION "0.1.0"
#endif

int main() {
  std::string version;
  // The application configuration is built on a thread with a large stack, as
  // the shell's generated context needs.
  auto built = base::run_on_stack("config", 0x800000, [&] { version = ZZ_VERSION; });
  if (!built) base::panic("unable to create thread with 8MiB stack");

  const std::string entry = profile::entry_name(profile::kBaseName, profile::profile());
  crashlog::start(profile::log_folder(entry), version);
  crashlog::line("phonecam lan marker present=true");

  std::puts("zarnell-studio: the window shell is not built yet; the diagnostic log is running.");
  crashlog::stop();
  return 0;
}
