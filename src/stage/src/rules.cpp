// The rules engine's steps around the locked engine, the actions of a
// firing, and the three page commands.
#include "stage/rules.hpp"

#include <fmt/format.h>

#include <chrono>
#include <cstdio>

#include "base/log.hpp"
#include "stage/files.hpp"
#include "stage/stage.hpp"

namespace stage {
namespace {

// A gift-triggered power with a known effect waits its turn on the effect
// line; every other power fires at once.
void run_power(RuleLinks& links, stagerules::Live& live, const std::string& power, bool from_gift,
                std::uint64_t now) {
  const auto fire = [power](RuleLinks& at) {
    if (auto failed = at.fire_power(power)) at.log(fmt::format("stage rule power failed: {}", *failed));
  };
  const auto effect = from_gift ? links.effect_ms(power) : std::nullopt;
  if (!effect) return fire(links);
  const auto delay = live.queue_effect(now, *effect);
  if (!delay) return links.log("stage rule effect dropped: line full");
  links.after(*delay, fire);
}

}  // namespace

std::uint64_t RuleLinks::now_ms() const {
  const auto since = clock_->wall().time_since_epoch();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
  return ms > 0 ? static_cast<std::uint64_t>(ms) : 0;
}

void RuleLinks::log(std::string_view line) { base::log_info(line); }

std::optional<stagerules::Fired> run_stage_event(RuleLinks& links, const Stage& stage, stagerules::Live& live,
                                                 stagerules::Event event) {
  if (links.podcast()) return std::nullopt;
  const std::uint64_t now = links.now_ms();
  const bool from_gift = std::holds_alternative<stagerules::event::Gift>(event);
  if (from_gift && !links.alerts_on()) return std::nullopt;
  const auto rules = stage.stage_rules();
  event = stagerules::cut_texts(std::move(event));
  const auto sink = live.sink();
  sink->signal(event);
  auto fired = live.with_engine([&](stagerules::Engine& engine) { return engine.on_event(rules, event, now); });
  if (!fired) return std::nullopt;
  if (fired->cue) sink->cue(*fired->cue);
  apply_fired(links, live, *fired, from_gift, now);
  return fired;
}

bool fire_rule_now(RuleLinks& links, const Stage& stage, stagerules::Live& live, std::string_view id) {
  const std::uint64_t now = links.now_ms();
  const auto rules = stage.stage_rules();
  const auto fired = live.with_engine([&](stagerules::Engine& engine) { return engine.fire_now(rules, id, now); });
  if (!fired) return false;
  if (fired->cue) live.sink()->cue(*fired->cue);
  apply_fired(links, live, *fired, false, now);
  return true;
}

void apply_fired(RuleLinks& links, stagerules::Live& live, const stagerules::Fired& fired, bool from_gift,
                 std::uint64_t now) {
  if (fired.scene) {
    const auto switched = links.switch_live("scene:" + fired.scene->id, fired.scene->transition, fired.scene->ms);
    if (switched && !*switched) links.log(fmt::format("stage rule scene failed: {}", switched->error().debug_text()));
  }
  if (fired.power) run_power(links, live, *fired.power, from_gift, now);
}

std::optional<stagerules::Fired> stage_event(RuleLinks& links, Stage& stage, stagerules::Live& live,
                                             stagerules::Event event, bool rules) {
  links.feed_scene(event, stage.gifts().dir());
  if (!rules) return std::nullopt;
  return run_stage_event(links, stage, live, std::move(event));
}

json::Value stage_rules_get(const Stage& stage) { return stagerules::rules_value(stage.stage_rules()); }

std::expected<void, api::ApiError> store_rules(Stage& stage, std::span<const stagerules::Rule> rules) {
  json::Value written = stagerules::rules_value(rules);
  if (rules.size() > stagerules::kMaxRules || stagerules::parse_rules(*written.if_array()).size() < rules.size())
    return std::unexpected(local(kRulesNotSaved));
  json::Object patch;
  patch.set("stageRules", std::move(written));
  return stage.change(json::Value(std::move(patch)));
}

std::expected<void, api::ApiError> stage_rules_set(shell::App& app, Stage& stage,
                                                   std::span<const stagerules::Rule> rules) {
  if (auto stored = store_rules(stage, rules); !stored) return stored;
  announce(app);
  return {};
}

}  // namespace stage
