#pragma once
// The show output's sinks in the studio: powers and gift clips through the
// power board (on the main thread), light cues through the show link, overlay
// cards, the show cameras and the stinger player.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "powers/model.hpp"
#include "show_out/clip_wait.hpp"
#include "show_out/sinks.hpp"

namespace shell {
class App;
}
namespace showcams {
class Show;
}

namespace show_out {

// What `AppPowers` needs of the studio; `app_power_services` gives the real one.
class PowerServices {
 public:
  virtual ~PowerServices() = default;
  // Queues a task for the main thread; the error when it cannot be queued.
  virtual std::expected<void, std::string> run_on_main(std::function<void()> task) = 0;
  virtual std::vector<powers::model::Power> power_list() = 0;
  // The gift clips shipped with the studio, when its resources are available.
  virtual std::optional<std::filesystem::path> shipped_dir() = 0;
  virtual std::optional<std::filesystem::path> clips_dir() = 0;
  virtual void fetch_missing(const std::vector<std::string>& ids, const std::filesystem::path& clips_dir) = 0;
  // Each gives the error text on failure.
  virtual std::optional<std::string> play_shipped(const std::string& clip_id, const std::filesystem::path& file) = 0;
  virtual std::optional<std::string> fire_from(const std::string& power_id) = 0;
  virtual void stop() = 0;
  virtual bool busy() = 0;
  // Waits for a downloaded clip without holding a thread (ClipWaits).
  virtual std::expected<void, std::string> wait_cached(const std::filesystem::path& clips_dir,
                                                       const std::string& clip_id, ClipWaits::Done done) = 0;
};

std::shared_ptr<PowerServices> app_power_services(shell::App& app);
// The studio's clip waits, made on first use.
std::shared_ptr<ClipWaits> clip_waits(shell::App& app);

class AppPowers final : public Powers {
 public:
  explicit AppPowers(std::shared_ptr<PowerServices> services) : services_(std::move(services)) {}
  void fire(std::vector<std::string> ids) override;
  void stop_all() override;
  bool busy() override;

 private:
  std::shared_ptr<PowerServices> services_;
};

// On the main thread: plays or fires what the candidates pick.
void fire_picked(const std::shared_ptr<PowerServices>& services, const std::vector<std::string>& ids);
// Waits for a downloaded gift clip, then plays it on the main thread.
void play_when_cached(const std::shared_ptr<PowerServices>& services, const std::string& clip_id,
                      const std::filesystem::path& clips_dir);

class LinkLights final : public Lights {
 public:
  std::expected<std::uint64_t, std::string> cue(const std::string& cue_id, Quantize at,
                                                std::optional<std::uint32_t> hold_ms) override;
  void release(std::uint64_t seq) override;
};

class AppOverlay final : public OverlaySink {
 public:
  explicit AppOverlay(shell::App& app) : app_(app) {}
  void show(const std::string& text, const std::string& user) override;
  void clear() override;

 private:
  void touch_stage();
  shell::App& app_;
};

class ShowCams final : public Cameras {
 public:
  explicit ShowCams(std::shared_ptr<showcams::Show> cams) : cams_(std::move(cams)) {}
  void cut(CamId cam, Framing framing, std::uint32_t hold_ms) override;
  void stop_all() override {}

 private:
  std::shared_ptr<showcams::Show> cams_;
};

struct ShowOutput;

// Plays through the show output's stinger player.
class ClipStingers final : public Stingers {
 public:
  explicit ClipStingers(std::shared_ptr<ShowOutput> output) : output_(std::move(output)) {}
  std::optional<std::uint32_t> play(TransitionReason reason, Mood mood, std::uint32_t ms) override;

 private:
  std::shared_ptr<ShowOutput> output_;
};

Sinks app_sinks(shell::App& app);

}  // namespace show_out
