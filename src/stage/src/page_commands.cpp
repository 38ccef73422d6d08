#include "stage/page_commands.hpp"

#include "json/write_record.hpp"
#include "library/live.hpp"
#include "library/page_commands.hpp"
#include "shell/app.hpp"
#include "stage/battle_report.hpp"
#include "stage/catalog_fetch.hpp"
#include "stage/commands.hpp"
#include "stage/output_control.hpp"
#include "stage/rules.hpp"
#include "stage/sync.hpp"
#include "stage/themes.hpp"
#include "stage_overlay/themes.hpp"

namespace stage {
namespace {

using namespace router;
using namespace router::kinds;

using StagePtr = std::shared_ptr<Stage>;
using RulesPtr = std::shared_ptr<::stagerules::Live>;
using StudioPtr = std::shared_ptr<library::Zovuzo>;

Result snapshot_answer(std::expected<Snapshot, api::ApiError> snapshot) {
  if (!snapshot) return std::unexpected(Failure(std::move(snapshot.error())));
  return Output{json::to_value(*snapshot)};
}

// The built-in overlay themes as [id, name] pairs in their fixed order.
json::Value theme_pairs() {
  json::Array pairs;
  for (const auto& [id, name] : stage_overlay::themes::theme_list())
    pairs.emplace_back(json::Array{json::Value(std::string(id)), json::Value(std::string(name))});
  return json::Value(std::move(pairs));
}

}  // namespace

std::vector<Command> page_commands() {
  std::vector<Command> t;
  // Stage control and renderer link.
  t.push_back(main_command(
      "now_playing_get", Windows::App,
      [](StagePtr s) { return Result(Output{::stage::now_playing_get(*s)}); }, stage_param));
  t.push_back(main_command(
      "stage_battle", Windows::App,
      [](::stage_battle::Reported<::stage_battle::BattleState> battle, bool test, shell::App& a, StagePtr s) -> Result {
        auto taken = ::stage::stage_battle(a, *s, std::move(battle), test);
        if (!taken) return std::unexpected(Failure(std::move(taken.error())));
        return Output{json::Value(*taken)};
      },
      arg<Record<::stage_battle::Reported<::stage_battle::BattleState>>>("battle"), arg<Bool>("test"), app, stage_param));
  t.push_back(task_command(
      "stage_catalog", Windows::App,
      [](shell::App& a) -> Task {
        auto catalog = co_await ::stage::catalog(a);
        if (!catalog) co_return std::unexpected(Failure(std::move(catalog.error())));
        co_return Output{json::to_value(*catalog)};
      },
      app));
  t.push_back(main_command(
      "stage_display", Windows::App,
      [](std::string name, shell::App& a, StagePtr s) -> Result {
        return snapshot_answer(::stage::stage_display(a, *s, name));
      },
      arg<Text>("name"), app, stage_param));
  t.push_back(task_command(
      "stage_output", Windows::App,
      [](std::string action, shell::App& a, StagePtr s) -> Task {
        // Stopping waits for the renderer. The closure holds references only:
        // g++ 12 destroys a closure passed into a co_await expression twice.
        co_return snapshot_answer(co_await a.runtime().blocking([&] { return ::stage::stage_output(a, *s, action); }));
      },
      arg<Text>("action"), app, stage_param));
  t.push_back(main_command(
      "stage_preview", Windows::App,
      [](std::optional<json::Value> patch, shell::App& a, StagePtr s) -> Result {
        if (auto shown = ::stage::stage_preview(a, *s, std::move(patch)); !shown)
          return std::unexpected(Failure(std::move(shown.error())));
        return null_answer();
      },
      opt<Json>("patch"), app, stage_param));
  t.push_back(task_command(
      "stage_set", Windows::App,
      [](json::Value patch, shell::App& a, StagePtr s) -> Task {
        co_return snapshot_answer(co_await ::stage::stage_set(a, *s, std::move(patch)));
      },
      arg<Json>("patch"), app, stage_param));
  t.push_back(main_command(
      "stage_state", Windows::App, [](StagePtr s) { return Result(Output{::stage::stage_state(*s)}); }, stage_param));
  t.push_back(task_command(
      "stage_support_undo", Windows::App,
      [](shell::App& a) -> Task { co_return snapshot_answer(co_await ::stage::stage_support_undo(a)); }, app));
  t.push_back(task_command(
      "stage_sync", Windows::App,
      [](shell::App& a) -> Task { co_return Output{json::to_value(co_await ::stage::refresh(a))}; }, app));
  t.push_back(task_command(
      "stage_theme_apply", Windows::App,
      [](std::string path, std::string id, shell::App& a, StagePtr s) -> Task {
        co_return snapshot_answer(co_await ::stage::stage_theme_apply(a, *s, std::move(path), std::move(id)));
      },
      arg<Text>("path"), arg<Text>("id"), app, stage_param));
  t.push_back(main_command(
      "stage_theme_preview", Windows::App,
      [](std::string id, std::uint32_t w, std::uint32_t h, std::optional<std::string> tint) -> Result {
        auto picture = ::stage::stage_theme_preview(id, w, h, std::move(tint));
        if (!picture) return std::unexpected(Failure(std::move(picture.error())));
        return Output{std::move(*picture)};
      },
      arg<Text>("id"), arg<U32>("w"), arg<U32>("h"), opt<Text>("tint")));
  t.push_back(main_command(
      "stage_theme_style", Windows::App,
      [](std::string id, std::optional<std::string> tint) -> Result {
        auto style = ::stage::stage_theme_style(id, std::move(tint));
        if (!style) return std::unexpected(Failure(std::move(style.error())));
        return Output{std::move(*style)};
      },
      arg<Text>("id"), opt<Text>("tint")));
  // Stage overlay.
  t.push_back(main_command("stage_themes", Windows::App, [] { return Result(Output{theme_pairs()}); }));
  t.push_back(task_command(
      "live_gifts", Windows::App,
      [](std::vector<std::uint64_t> ids, shell::App& a, StudioPtr s) {
        library::LearnIcon learn = [stage = a.try_state<::stage::Stage>()](std::uint64_t id, const std::string& url) {
          if (stage) stage->gifts().learn(id, url);
        };
        return library::reach_task<&library::live_gifts>(a, std::move(s), std::move(ids), std::move(learn));
      },
      arg<ListOf<U64>>("ids"), app, ::library::studio_param));
  // Stage rules.
  t.push_back(main_command(
      "stage_event", Windows::App,
      [](::stagerules::Event event, std::optional<bool> rules, shell::App& a, StagePtr s, RulesPtr r) {
        const auto links = ::stage::studio_rule_links(a);
        const auto fired = ::stage::stage_event(*links, *s, *r, std::move(event), rules.value_or(true));
        return to_result(fired ? json::to_value(*fired) : json::Value());
      },
      arg<Record<::stagerules::Event>>("event"), opt<Bool>("rules"), app, stage_param, rules_param));
  t.push_back(main_command(
      "stage_rules_get", Windows::App,
      [](StagePtr s) { return to_result(::stage::stage_rules_get(*s)); }, stage_param));
  // Show link.
  t.push_back(main_command(
      "stage_link_send", Windows::App,
      [](std::string cue, ::stagerules::Quantize at, std::shared_ptr<::stagerules::Live> rules) -> Result {
        auto sent = ::stage::stage_link_send(*rules, cue, at);
        if (!sent) return std::unexpected(Failure(std::move(sent.error())));
        return null_answer();
      },
      arg<Text>("cue"), arg<Record<::stagerules::Quantize>>("at"), rules_param));
  return t;
}

}  // namespace stage
