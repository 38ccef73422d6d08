// The stage rules' links in the running studio, and the events that reach
// the rules from the show link, the live keys and the hands gesture.
#include <boost/asio/steady_timer.hpp>

#include "player/scene/feed.hpp"
#include "player/transition/transition.hpp"
#include "player_engine/live_switch.hpp"
#include "player_engine/player.hpp"
#include "powers/powers.hpp"
#include "shell/app.hpp"
#include "show_switches/show_switches.hpp"
#include "showmode/showmode.hpp"
#include "stage/rules.hpp"
#include "stage/stage.hpp"

namespace stage {
namespace {

class StudioRuleLinks final : public RuleLinks {
 public:
  explicit StudioRuleLinks(shell::App& app) : app_(app) {}

  bool podcast() const override {
    return showmode::current(*showmode::current_of(app_)) == showmode::Mode::Podcast;
  }
  bool alerts_on() override { return show_switches::on(app_, show_switches::Switch::Alerts); }
  void feed_scene(const stagerules::Event& event, const std::filesystem::path& gift_folder) override {
    player::scene::feed(*app_.state_or_make<player::scene::LockedFeed>(), event, gift_folder);
  }

  std::optional<std::expected<void, api::ApiError>> switch_live(const std::string& source,
                                                                player::transition::Kind kind,
                                                                std::uint32_t ms) override {
    const auto player = app_.try_state<player_engine::Player>();
    const auto ctl = player ? player->shared().ctl : nullptr;
    if (!ctl) return std::nullopt;
    player->shared().next_transition->set(source, ms, kind);
    auto live =
        player::setup::switch_live(*ctl, player_engine::setup_emit(app_), player_engine::live_links(app_), source);
    if (!live) return std::unexpected(std::move(live.error()));
    return std::expected<void, api::ApiError>{};
  }

  std::optional<std::uint64_t> effect_ms(const std::string& power) override {
    const auto board = app_.try_state<powers::board::State>();
    return board ? powers::fx_ms(*board, power) : std::nullopt;
  }
  std::optional<std::string> fire_power(const std::string& power) override {
    const auto board = app_.try_state<powers::board::State>();
    if (!board) return RuleLinks::fire_power(power);
    return powers::fire_from(*board, power, powers::Source::StageRules);
  }

  // A steady timer on the runtime stands in for a sleeping thread: the
  // power still fires on the main thread, and a wait still pending when the
  // studio ends is dropped with the runtime.
  void after(std::uint64_t delay_ms, Task task) override {
    auto timer = std::make_shared<boost::asio::steady_timer>(app_.runtime().executor(),
                                                             std::chrono::milliseconds(delay_ms));
    timer->async_wait([timer, app = &app_, task = std::move(task)](const boost::system::error_code& error) {
      if (error) return;
      app->run_on_main([app, task] {
        StudioRuleLinks links(*app);
        task(links);
      });
    });
  }

 private:
  shell::App& app_;
};

// Runs the rules on the main thread with the studio's states; a state that
// is missing, or a loop that has ended, drops the event.
void on_main(shell::App& app, std::function<void(RuleLinks&, Stage&, stagerules::Live&)> run) {
  app.run_on_main([&app, run = std::move(run)] {
    const auto stage = app.try_state<Stage>();
    const auto live = app.try_state<stagerules::Live>();
    if (!stage || !live) return;
    StudioRuleLinks links(app);
    run(links, *stage, *live);
  });
}

}  // namespace

std::shared_ptr<RuleLinks> studio_rule_links(shell::App& app) { return std::make_shared<StudioRuleLinks>(app); }

bool fire_rule_now(shell::App& app, std::string_view id) {
  const auto stage = app.try_state<Stage>();
  const auto live = app.try_state<stagerules::Live>();
  if (!stage || !live) return false;
  StudioRuleLinks links(app);
  return fire_rule_now(links, *stage, *live, id);
}

void stage_link_event(shell::App& app, stagerules::Event event) {
  on_main(app, [event = std::move(event)](RuleLinks& links, Stage& stage, stagerules::Live& live) {
    (void)run_stage_event(links, stage, live, event);
  });
}

void stage_key(shell::App& app, std::string key) { stage_link_event(app, stagerules::event::Stage{std::move(key)}); }

}  // namespace stage
