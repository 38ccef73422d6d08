/*
 * Connects the setup flow to the real system: it passes questions about LIVE Zovuzo to the probes,
 * starts the program, and sends phases and steps to the page. A stop request ends the waits: it
 * closes the action channel and wakes the thread in wait. Each phase is saved to the resume file
 * before it is announced, and the file is removed once the setup is done.
 */
#include "tls/real_host.hpp"

#include <sys/syscall.h>
#include <unistd.h>

#include <boost/asio/posix/stream_descriptor.hpp>

#include "addresses/service.hpp"
#include "base/text.hpp"
#include "camera_device/browser.hpp"
#include "json/write.hpp"
#include "json/write_record.hpp"
#include "shell/app.hpp"
#include "tls/backups.hpp"
#include "tls/launch.hpp"
#include "tls/progress.hpp"
#include "tls/prompt.hpp"
#include "tls/reports.hpp"
#include "tls/resume.hpp"

namespace tls {
namespace fs = std::filesystem;
namespace asio = boost::asio;
using namespace std::chrono_literals;

namespace {

// Reaps each started program once its pidfd says it ended, on the studio's
// task pool. Without a pidfd the program is left to be reaped at exit.
Reaper pidfd_reaper(asio::any_io_executor executor) {
  return [executor](base::Child child) {
    // A pidfd becomes readable when its process ends, which lets the event loop wait for it
    // without holding a thread.
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, child.pid(), 0));
    if (pidfd < 0) return;
    auto watch = std::make_shared<asio::posix::stream_descriptor>(executor, pidfd);
    auto owned = std::make_shared<base::Child>(std::move(child));
    // The handler holds both shared pointers, so the descriptor and the child live until it has
    // run. After a readable pidfd wait returns at once; after an error the child may still be
    // running, so only try_wait is used.
    watch->async_wait(asio::posix::stream_descriptor::wait_read, [watch, owned](const boost::system::error_code& error) {
      if (!error) (void)owned->wait();
      else (void)owned->try_wait();
    });
  };
}

}  // namespace

// If a stop was already requested, the callback runs inside this constructor, so the channel,
// mutex and condition it uses must be built before close_on_stop_.
RealHost::RealHost(shell::App& app, ActionReceiver actions, CameraCheck camera, Locations locations,
                   std::stop_token stop)
    : app_(app),
      actions_(std::move(actions)),
      camera_(std::move(camera)),
      locations_(std::move(locations)),
      probes_(locations_),
      stop_(std::move(stop)),
      close_on_stop_(stop_, [this] {
        // Closing the channel releases a thread that is waiting in action for the user.
        actions_.channel().close();
        std::lock_guard lock(wake_mutex_);
        wake_.notify_all();
      }) {}

// Prompts still under way are joined before the members are destroyed.
RealHost::~RealHost() { prompts_.join_all(); }

std::optional<flow::Installed> RealHost::install() const { return probes_.install(); }
bool RealHost::running() const { return probes_.running(); }
std::optional<std::vector<std::uint16_t>> RealHost::established_ports() const { return probes_.established_ports(); }
void RealHost::close() const { probes_.close(); }
void RealHost::force_close() const { probes_.force_close(); }

std::expected<void, flow::LaunchError> RealHost::launch(const flow::Installed&) const {
  // The job carries its own copies and not this, since it may still be running after launch has
  // given up on it.
  auto job = [program = locations_.program, probes = probes_, reap = pidfd_reaper(app_.runtime().executor())] {
    return start_program(program, probes, reap);
  };
  // Two levels of result: no value means nothing came back within 60 seconds, and a false value
  // means the start itself failed.
  const auto started = flow::prompt(prompt_open_, 60s, std::move(job), prompts_);
  if (!started) return std::unexpected(flow::LaunchError::NoAnswer);
  if (!*started) return std::unexpected(flow::LaunchError::Failed);
  return {};
}

std::optional<fs::path> RealHost::config() const { return locations_.settings_path(); }

// The predicate is always false, so a stray wake-up goes back to sleep; only the elapsed time or a
// stop ends the wait.
void RealHost::wait(std::chrono::milliseconds duration) const {
  std::unique_lock lock(wake_mutex_);
  (void)wake_.wait_for(lock, stop_, duration, [] { return false; });
}

unsigned __int128 RealHost::stamp_ms() const {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  // A clock set before 1970 gives a negative count, which the unsigned cast would turn into a huge
  // stamp.
  if (since.count() < 0) return 0;
  return static_cast<unsigned __int128>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

void RealHost::step(flow::Step step, flow::Status status, std::string_view detail) const {
  progress(app_, step, status, detail);
}

void RealHost::report(std::string_view version, Kind kind, const std::vector<std::string>& lines) const {
  tls::report(app_, version, kind, lines);
}

flow::MicPick RealHost::mic() const { return flow::UserPicks{}; }

// Relies on backups listing the newest copy first.
std::optional<std::string> RealHost::newest_backup() const {
  const auto settings = locations_.settings_path();
  if (!settings) return std::nullopt;
  const auto copies = flow::backups(*settings);
  if (copies.empty() || !copies.front().has_filename()) return std::nullopt;
  // A file name may hold any bytes, but this one ends up in the resume record's text, so it is
  // made valid UTF-8.
  return base::to_valid_utf8(copies.front().filename().string());
}

void RealHost::phase(flow::Phase phase, std::string_view version, std::string_view line) const {
  const auto setup = app_.try_state<Setup>();
  if (setup) *setup->phase.lock() = phase;
  // Kept before it is announced: a page that hears of the phase and asks for
  // the resume record gets this phase, not the one before.
  if (const auto path = resume_path(app_)) {
    std::error_code ignored;
    // A finished setup has nothing to resume, so its record is removed. Errors here and in the
    // writing below are ignored: a failed save doesn't stop the setup or the announcement.
    if (phase == flow::Phase::Done) {
      fs::remove(*path, ignored);
    } else {
      // Without a Setup the record is still written, with start time 0 and no pick.
      Resume record{phase, std::string(version), newest_backup(), 0, std::nullopt};
      if (setup) {
        // This lock is held to the end of the block, so also while pick is locked. Code that needs
        // both must take started first, or the two could block each other.
        const auto started = setup->started.lock();
        record.startedMs = *started;
        record.pick = *setup->pick.lock();
      }
      fs::create_directories(path->parent_path(), ignored);
      (void)write_atomic(*path, resume_text(record));
    }
  }
  json::Object payload;
  payload.append("phase", json::to_value(phase));
  payload.append("version", json::Value(std::string(version)));
  payload.append("line", json::Value(std::string(line)));
  app_.emit("tls-phase", json::to_text(json::Value(std::move(payload))));
}

std::optional<flow::Action> RealHost::action(std::chrono::milliseconds limit) const {
  // Checked first, so that after a stop no action still queued is handed out.
  if (stop_.stop_requested()) return std::nullopt;
  return actions_.channel().recv_timeout(limit);
}

flow::Busy RealHost::busy() const { return flow::Busy::Idle; }

void RealHost::open_page() const {
  (void)app_.state_or_make<camera_device::BrowserOpeners>()->open(addresses::kLiveZovuzoDownload);
}

bool RealHost::prompt_open() const { return prompt_open_.load(); }

// Without a camera check the default value is returned.
flow::Seen RealHost::camera() const { return camera_ ? camera_() : flow::Seen{}; }

}  // namespace tls
