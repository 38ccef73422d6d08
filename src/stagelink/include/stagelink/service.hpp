#pragma once
// The show link service: at most one running link, started when the account
// is signed in and stopped when it is not, plus the scene name that outlives
// every link.
//
// Threads: a running link owns the link client's threads, the browser's, the
// pump "stagelink-pump" and the sound thread. A stop (or the exit) ends them
// and joins them outside `LINK`, before the next start builds a new link.
// Starting and stopping hold `LINK` throughout and may block (the mDNS
// daemon, the keychain): callers run them on the blocking pool.
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "json/value.hpp"
#include "show_link/advertise/browser.hpp"
#include "show_link/driver/config.hpp"
#include "show_link/msg/control.hpp"
#include "stagelink/link.hpp"
#include "stagelink/secrets.hpp"

namespace stagelink {

// Where the link's news goes: the front end and the studio's neighbours.
using Emit = std::function<void(std::string_view event, const json::Value& payload)>;

struct Running {
  std::shared_ptr<Link> link;
  std::shared_ptr<FinderSlot> finder;
  std::shared_ptr<const Emit> emit;
  std::thread pump;  // none when it could not be started
};

struct LinkSlot {
  std::mutex mutex;
  std::optional<Running> running;
};
extern LinkSlot LINK;

struct SceneSlot {
  std::mutex mutex;
  std::optional<std::string> name;
};
extern SceneSlot SCENE;

// A share of the running link; none while the link is off.
std::shared_ptr<Link> running_link();

// The studio's hello: version 1, app "studio", its version and the
// computer's name (profile::instance_name).
show_link::msg::Hello studio_hello();

// What a start is built from; the studio's own in follow.hpp, tests give fakes.
struct StartDeps {
  std::optional<std::filesystem::path> path;  // the remembered-addresses file; none: not kept
  std::shared_ptr<Secrets> secrets;
  std::shared_ptr<const Emit> emit;
  std::function<std::expected<show_link::advertise::Browser, std::string>()> browse = show_link::advertise::browse;
  std::function<std::function<std::vector<show_link::net::Address>()>(
      std::optional<std::filesystem::path>, std::shared_ptr<FinderSlot>, std::shared_ptr<StageKeySlot>)>
      targets = make_targets;
  show_link::msg::Hello hello = studio_hello();
  show_link::driver::Timings timings{};
  std::shared_ptr<base::Clock> clock = base::system_clock();
  std::uint16_t sound_port = kSoundPort;
  std::shared_ptr<show::Feed> show = std::make_shared<show::Feed>();
};

// Starts a link when `signed_in` and none runs (`deps` is asked only then);
// stops the running one when not signed in. One follow runs at a time.
void follow_with(bool signed_in, const std::function<StartDeps()>& deps);

// The exit: ends and joins the running link's threads without the stop's
// quiet ask or "off" event, so nothing runs during static destruction. No
// link starts after it.
void end_at_exit();

}  // namespace stagelink
