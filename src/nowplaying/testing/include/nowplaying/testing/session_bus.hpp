#pragma once
// A private D-Bus session bus for tests, and pretend media players on it.
// While it lives, DBUS_SESSION_BUS_ADDRESS of this process points at it, and
// children started meanwhile inherit it.
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "test_support/from_program.hpp"
#include "test_support/owned_child.hpp"

namespace nowplaying::testing {

class SessionBus {
 public:
  explicit SessionBus(const std::filesystem::path& dir)
      : daemon_("dbus-daemon",
                {"--session", "--nofork", "--print-address=1", "--address=unix:path=" + (dir / "bus").string()},
                {.out = base::Stdio::Pipe, .err = base::Stdio::Null}) {
    address_ = daemon_.first_line(std::chrono::seconds(20));
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
  }
  ~SessionBus() { ::unsetenv("DBUS_SESSION_BUS_ADDRESS"); }

  const std::string& address() const { return address_; }

  // A pretend player (arguments as fake_mpris_player takes them), on the bus
  // once this returns.
  test_support::OwnedChild player(const std::vector<std::string>& args) const {
    test_support::OwnedChild player(test_support::from_program(FAKE_MPRIS_PLAYER), args,
                                    {.out = base::Stdio::Pipe, .err = base::Stdio::Null});
    player.first_line(std::chrono::seconds(20));
    return player;
  }

 private:
  test_support::OwnedChild daemon_;
  std::string address_;
};

}  // namespace nowplaying::testing
