// Web API and account; show host; powers, triggers and show modes; stage
// control; stage overlay.
#include "account/app_services.hpp"
#include "account/commands.hpp"
#include "account/studio_commands.hpp"
#include "battles/commands.hpp"
#include "dsl.hpp"
#include "json/write_record.hpp"
#include "powers/card.hpp"
#include "powers/commands.hpp"
#include "powers/powers.hpp"
#include "player/setup_preview/page_commands.hpp"
#include "shell/app.hpp"
#include "show/demo/practice.hpp"
#include "show/input/show_event.hpp"
#include "show_switches/show_switches.hpp"
#include "showmode/showmode.hpp"
#include "stage/battle_report.hpp"
#include "stage/catalog_fetch.hpp"
#include "stage/commands.hpp"
#include "stage/output_control.hpp"
#include "stage/sync.hpp"
#include "stage/themes.hpp"
#include "stage_overlay/themes.hpp"
#include "triggers/commands.hpp"

namespace router::table {
namespace {

using StagePtr = std::shared_ptr<::stage::Stage>;
using StudioPtr = std::shared_ptr<library::Zovuzo>;
using BoardPtr = std::shared_ptr<powers::board::State>;
using PlayerPtr = std::shared_ptr<::player::engine::Player>;

// Shared by the list, samples and save commands, so the page reads one shape from all three.
Result powers_answer(const std::vector<powers::model::Power>& list) {
  return Output{json::Value(powers::model::to_array(list))};
}
using TriggersPtr = std::shared_ptr<::triggers::Triggers>;

// This overload answers with the account status. account_task calls account_answer by name, and
// the type its body yields picks between this overload and the one for void.
Result account_answer(std::expected<account::AccountStatus, api::ApiError> state) {
  if (!state) return std::unexpected(Failure(std::move(state.error())));
  return Output{state->to_value()};
}

// The stage commands that return a snapshot share this, so they give the page the same JSON shape
// and turn errors into rejections alike.
Result snapshot_answer(std::expected<::stage::Snapshot, api::ApiError> snapshot) {
  if (!snapshot) return std::unexpected(Failure(std::move(snapshot.error())));
  return Output{json::to_value(*snapshot)};
}

// For bodies that only succeed or fail: success has no data, so the page gets the null answer.
Result account_answer(std::expected<void, api::ApiError> done) {
  if (!done) return std::unexpected(Failure(std::move(done.error())));
  return null_answer();
}

// Runs the account command `Body(context, arguments…)` with the studio's
// services and its blocking pool, and answers its outcome.
template <auto Body, typename... Args>
Task account_task(shell::App& a, StudioPtr s, Args... args) {
  // services and context live in the coroutine frame, so they last until the awaited body is done.
  // The frame also holds its own copy of s, which keeps the studio alive, but a is only a
  // reference: the application must outlive the task.
  account::AppServices services(a, s);
  const account::Context context{*s, services, a.runtime().blocking_executor()};
  // The arguments were taken by value into the frame, so they survive until the task starts and
  // can then be moved into the body.
  co_return account_answer(co_await Body(context, std::move(args)...));
}

// Runs the studio command `Body(context, arguments…)` with the studio's token
// store on its blocking pool and its clips folder, and answers its JSON.
template <auto Body, typename... Args>
Task studio_task(shell::App& a, StudioPtr s, Args... args) {
  // The clips folder is passed as a function, so it is looked up only when the body asks for it.
  // The function refers to a, which must still exist at that time.
  const account::StudioContext context{*s, a.runtime().blocking_executor(), [&a] { return library::clips_dir(a); }};
  auto answer = co_await Body(context, std::move(args)...);
  if (!answer) co_return std::unexpected(Failure(std::move(answer.error())));
  co_return Output{std::move(*answer)};
}

// The built-in overlay themes as [id, name] pairs in their fixed order.
json::Value theme_pairs() {
  // Each theme becomes a two-element array, so two themes read as [["a","A"],["b","B"]]. The
  // strings are copied into the JSON, which then does not depend on the theme list.
  json::Array pairs;
  for (const auto& [id, name] : stage_overlay::themes::theme_list())
    pairs.emplace_back(json::Array{json::Value(std::string(id)), json::Value(std::string(name))});
  return json::Value(std::move(pairs));
}

}  // namespace

void add_account_show_powers_stage(std::vector<Command>& t) {
  // The lambda is not a coroutine itself; it only returns the task made by account_task, whose
  // frame keeps what it needs. The commands below that use account_task or studio_task work the
  // same way.
  t.push_back(task_command(
      "account_status",
      [](shell::App& a, StudioPtr s) { return account_task<&account::account_status>(a, s); },
      app, studio));
  t.push_back(task_command(
      "auth_start",
      [](std::string email, shell::App& a, StudioPtr s) {
        // The page argument comes after the app and the studio here, because account_task puts its
        // own context first and passes the rest on to the body.
        return account_task<&account::auth_start>(a, s, std::move(email));
      },
      arg<Text>("email"), app, studio));
  // Both arguments are strings, so swapping them in the lambda or in the list below would still
  // compile. The two orders have to be kept equal by hand.
  t.push_back(task_command(
      "auth_verify",
      [](std::string email, std::string code, shell::App& a, StudioPtr s) {
        return account_task<&account::auth_verify>(a, s, std::move(email), std::move(code));
      },
      arg<Text>("email"), arg<Text>("code"), app, studio));
  t.push_back(task_command(
      "battles_setup", [](shell::App& a, StudioPtr s) { return studio_task<&account::battles_setup>(a, s); }, app,
      studio));
  // Here too the two strings are matched by position alone: id first, then action.
  t.push_back(task_command(
      "library_hide",
      [](std::string id, std::string action, shell::App& a, StudioPtr s) {
        return studio_task<&account::library_hide>(a, s, std::move(id), std::move(action));
      },
      arg<Text>("id"), arg<Text>("action"), app, studio));
  t.push_back(task_command(
      "library_jobs",
      [](std::optional<std::string> cursor, std::optional<bool> hidden, shell::App& a, StudioPtr s) {
        // hidden keeps three states, true, false and not given, and the body receives them as they
        // are.
        return studio_task<&account::library_jobs>(a, s, std::move(cursor), hidden);
      },
      opt<Text>("cursor"), opt<Bool>("hidden"), app, studio));
  // The time limit is set here, not by the page, which sends no arguments.
  t.push_back(task_command(
      "my_sounds",
      [](shell::App& a, StudioPtr s) { return studio_task<&account::my_sounds>(a, s, library::kSoundTimeLimit); }, app,
      studio));
  t.push_back(task_command(
      "sign_out",
      [](shell::App& a, StudioPtr s) { return account_task<&account::sign_out>(a, s); },
      app, studio));
  t.push_back(task_command(
      "studio_credits", [](shell::App& a, StudioPtr s) { return studio_task<&account::studio_credits>(a, s); }, app,
      studio));
  // The handler gets a typed request that has already been read from the JSON record, and moves it
  // on into the task.
  t.push_back(task_command(
      "studio_generate",
      [](api::GenerateRequest request, shell::App& a, StudioPtr s) {
        return studio_task<&account::studio_generate>(a, s, std::move(request));
      },
      arg<Record<api::GenerateRequest>>("request"), app, studio));
  t.push_back(task_command(
      "studio_job",
      [](std::string id, shell::App& a, StudioPtr s) { return studio_task<&account::studio_job>(a, s, std::move(id)); },
      arg<Text>("id"), app, studio));
  // This is synchronous while the sign-in below is a task, so a cancel can run while a sign-in is
  // still waiting.
  t.push_back(main_command(
      "tiktok_cancel",
      [](StudioPtr s) {
        library::tiktok_cancel(*s);
        return null_answer();
      },
      studio));
  t.push_back(task_command(
      "tiktok_sign_in",
      [](std::optional<std::string> mode, shell::App& a, StudioPtr s) {
        // The page chooses only the mode; the limits are the defaults of TiktokLimits.
        return account_task<&account::tiktok_sign_in>(a, s, std::move(mode), account::TiktokLimits{});
      },
      opt<Text>("mode"), app, studio));
  t.push_back(task_command(
      "tiktok_unlink",
      [](shell::App& a, StudioPtr s) { return account_task<&account::tiktok_unlink>(a, s); },
      app, studio));

  // Show host and director: the live events come from the main window only.
  t.push_back(main_command(
                  "show_demo",
                  [](std::optional<bool> on, shell::App& a) {
                    // An omitted flag is passed on as an empty optional, which leaves its meaning
                    // to show_demo.
                    return Result(Output{json::Value(show::demo::show_demo(a, on))});
                  },
                  opt<Bool>("on"), app)
                  .in(Windows::Main));
  // The handler needs nothing but the event record. With Windows::Main, window_in accepts the
  // label "main" alone, so Permissions denies this command to "help-bar", for example.
  t.push_back(main_command(
                  "show_event",
                  [](show::input::ShowEventIn ev) { return Result(Output{json::Value(show::input::show_event(ev))}); },
                  arg<Record<show::input::ShowEventIn>>("ev"))
                  .in(Windows::Main));

  // Powers, triggers and show modes.
  t.push_back(task_command(
      "battles_found",
      [](shell::App& a, StudioPtr s) -> Task {
        // s is a by-value parameter held in the coroutine frame, so the studio stays alive through
        // the await below.
        const battles::Context context{*s, a.runtime().blocking_executor()};
        auto found = co_await battles::battles_found(context);
        if (!found) co_return std::unexpected(Failure(std::move(found.error())));
        co_return Output{json::to_value(*found)};
      },
      app, studio));
  t.push_back(task_command(
      "battles_import",
      [](shell::App& a, StudioPtr s) -> Task {
        // Built before the await: g++ 12 destroys a closure made inside a
        // co_await expression twice.
        const battles::Context context{*s, a.runtime().blocking_executor()};
        // The folder is passed as a function that refers to a, so the application must outlive the
        // import.
        battles::DataDir data_dir = [&a] { return a.app_data_dir(); };
        auto import = battles::battles_import(context, a.state<powers::board::State>(), std::move(data_dir));
        // An awaitable can be moved but not copied, hence the move. Creating it in the statement
        // above and awaiting it here must stay two steps for the reason given at the top of this
        // handler.
        auto step = co_await std::move(import);
        if (!step) co_return std::unexpected(Failure(std::move(step.error())));
        co_return Output{json::to_value(*step)};
      },
      app, studio));
  t.push_back(main_command(
      "power_card",
      [](std::string design) {
        auto card = powers::power_card(design);
        // A design without a card is an ordinary answer with an empty value, not a rejection.
        return Result(Output{card ? json::Value(std::move(*card)) : json::Value{}});
      },
      arg<Text>("design")));
  t.push_back(main_command(
      "power_designs", [] { return Result(Output{json::to_value(powers::power_designs())}); }));
  t.push_back(main_command(
      "power_fire",
      [](std::string id, BoardPtr b) -> Result {
        // The test reads the other way round from an expected: a returned value is the refusal,
        // and nothing means the power fired.
        if (auto refused = powers::fire_from(*b, id, powers::Source::FrontEnd))
          return std::unexpected(Failure(std::move(*refused)));
        return null_answer();
      },
      arg<Text>("id"), powers_board));
  t.push_back(main_command(
      "power_focus_get",
      [](PlayerPtr p) {
        // The camera control is lent only for the length of the callback, so the setting is turned
        // into JSON inside it.
        return ::player::setup_preview::on_camera_ctl(*p, [](::player::setup::CameraCtl& ctl) { return json::Value(ctl.power_focus()); });
      },
      player));
  t.push_back(main_command(
      "power_focus_set",
      [](bool on, PlayerPtr p) -> Result {
        // The control may be absent, so this check must come before the next line dereferences it.
        if (!p->shared().ctl) return std::unexpected(::player::setup_preview::no_camera_control());
        if (auto saved = powers::power_focus_set(*p->shared().ctl, on); !saved)
          return std::unexpected(Failure(std::move(saved.error())));
        return null_answer();
      },
      arg<Bool>("on"), player));
  t.push_back(main_command(
      "power_list", [](BoardPtr b) { return powers_answer(powers::power_list(*b)); }, powers_board));
  t.push_back(main_command(
      "power_live",
      [](BoardPtr b) {
        // No live power is a normal state: the page gets an empty value, not an error.
        auto live = powers::power_live(*b);
        return Result(Output{live ? json::to_value(*live) : json::Value{}});
      },
      powers_board));
  // Rows may have any shape, but Json::read settles repeated keys first, so a row {"a":1,"a":2}
  // arrives as {"a":2}.
  t.push_back(main_command(
      "power_samples",
      [](std::vector<json::Value> rows, BoardPtr b) { return powers_answer(powers::power_samples(*b, rows)); },
      arg<ListOf<Json>>("rows"), powers_board));
  t.push_back(task_command(
      "power_save",
      [](std::vector<json::Value> list, BoardPtr b) -> Task {
        // The elements are moved one by one into a JSON array, after which list holds only
        // moved-from values and must not be read again.
        auto saved = co_await powers::save_synced(*b, json::Array(std::make_move_iterator(list.begin()), std::make_move_iterator(list.end())));
        if (!saved) co_return std::unexpected(Failure(std::move(saved.error())));
        // The answer is the list that save_synced returned, not the one the page sent.
        co_return powers_answer(*saved);
      },
      arg<ListOf<Json>>("powers"), powers_board));
  t.push_back(main_command(
      "power_stop",
      [](BoardPtr b) {
        powers::stop(*b);
        return null_answer();
      },
      powers_board));
  t.push_back(task_command(
      "power_styles",
      [](StudioPtr s) -> Task {
        // s->api belongs to the studio, which the frame's copy of s keeps alive until the choices
        // arrive.
        auto choices = co_await powers::power_styles(s->api);
        if (!choices) co_return std::unexpected(Failure(std::move(choices.error())));
        co_return Output{json::to_value(*choices)};
      },
      studio));
  t.push_back(main_command(
      "show_mode_get", []() -> Result { return Output{json::to_value(showmode::show_mode_get())}; }));
  t.push_back(main_command(
      "show_mode_set",
      [](showmode::Mode mode, shell::App& a) -> Result {
        // On success the page gets the state returned by the change, so it needs no second call to
        // show_mode_get.
        auto state = showmode::show_mode_set(a, mode);
        if (!state) return std::unexpected(Failure{std::move(state.error())});
        return Output{json::to_value(*state)};
      },
      arg<Record<showmode::Mode>>("mode"), app));
  t.push_back(main_command(
      "show_switch_set",
      [](std::string name, bool on, shell::App& a) -> Result {
        auto changed = show_switches::switch_set(a, name, on);
        if (!changed) return std::unexpected(Failure(std::move(changed.error())));
        return Output{json::to_value(*changed)};
      },
      arg<Text>("name"), arg<Bool>("on"), app));
  t.push_back(main_command(
      "show_switches", [](shell::App& a) { return Result(Output{json::to_value(show_switches::state(a))}); }, app));
  // Whatever fire_from returns is itself the answer. Unlike power_fire, there is no branch here
  // that rejects the call.
  t.push_back(main_command(
      "trigger_fire", [](std::string id, shell::App& a) { return Result(Output{json::Value(::triggers::fire_from(a, id))}); },
      arg<Text>("id"), app));
  t.push_back(main_command(
      "trigger_list", [](TriggersPtr r) { return Result(Output{::triggers::trigger_list(*r)}); }, triggers));
  t.push_back(main_command(
      "trigger_publish",
      [](std::string owner, std::vector<::triggers::Trigger> items, shell::App& a, TriggersPtr r) -> Result {
        // A returned value is a refusal, as in power_fire. The items are moved in, so they cannot
        // be used after this call.
        if (auto refused = ::triggers::trigger_publish(a, *r, owner, std::move(items)))
          return std::unexpected(Failure(std::move(*refused)));
        return null_answer();
      },
      arg<Text>("owner"), arg<ListOf<Record<::triggers::Trigger>>>("items"), app, triggers));

  // Stage control and renderer link.
  t.push_back(main_command(
      "now_playing_get", [](StagePtr s) { return Result(Output{::stage::now_playing_get(*s)}); }, stage));
  t.push_back(main_command(
      "stage_battle",
      [](::stage::battle::Reported<::stage::battle::BattleState> battle, bool test, shell::App& a, StagePtr s) -> Result {
        // The report is moved into the stage, and what comes back on success is sent to the page
        // as JSON.
        auto taken = ::stage::stage_battle(a, *s, std::move(battle), test);
        if (!taken) return std::unexpected(Failure(std::move(taken.error())));
        return Output{json::Value(*taken)};
      },
      arg<Record<::stage::battle::Reported<::stage::battle::BattleState>>>("battle"), arg<Bool>("test"), app, stage));
  t.push_back(task_command(
      "stage_catalog",
      [](shell::App& a) -> Task {
        // The task stays suspended until the catalog is ready; a failure rejects the call with its
        // error.
        auto catalog = co_await ::stage::catalog(a);
        if (!catalog) co_return std::unexpected(Failure(std::move(catalog.error())));
        co_return Output{json::to_value(*catalog)};
      },
      app));
  t.push_back(main_command(
      "stage_display",
      [](std::string name, shell::App& a, StagePtr s) -> Result {
        return snapshot_answer(::stage::stage_display(a, *s, name));
      },
      arg<Text>("name"), app, stage));
  // The references captured below point into this coroutine's frame, which stays suspended until
  // the blocking call returns, so action and s outlast it.
  t.push_back(task_command(
      "stage_output",
      [](std::string action, shell::App& a, StagePtr s) -> Task {
        // Stopping waits for the renderer. The closure holds references only:
        // g++ 12 destroys a closure passed into a co_await expression twice.
        co_return snapshot_answer(co_await a.runtime().blocking([&] { return ::stage::stage_output(a, *s, action); }));
      },
      arg<Text>("action"), app, stage));
  t.push_back(main_command(
      "stage_preview",
      [](std::optional<json::Value> patch, shell::App& a, StagePtr s) -> Result {
        // patch may be missing and is passed on as an empty optional. Success gives the null
        // answer, whereas stage_set answers with a snapshot.
        if (auto shown = ::stage::stage_preview(a, *s, std::move(patch)); !shown)
          return std::unexpected(Failure(std::move(shown.error())));
        return null_answer();
      },
      opt<Json>("patch"), app, stage));
  // The patch is required here, unlike in stage_preview, and its repeated keys are settled before
  // the handler sees it.
  t.push_back(task_command(
      "stage_set",
      [](json::Value patch, shell::App& a, StagePtr s) -> Task {
        co_return snapshot_answer(co_await ::stage::stage_set(a, *s, std::move(patch)));
      },
      arg<Json>("patch"), app, stage));
  t.push_back(main_command(
      "stage_state", [](StagePtr s) { return Result(Output{::stage::stage_state(*s)}); }, stage));
  t.push_back(task_command(
      "stage_support_undo",
      [](shell::App& a) -> Task { co_return snapshot_answer(co_await ::stage::stage_support_undo(a)); }, app));
  // refresh gives a plain value with no error side to unwrap. An exception from it would reach the
  // completion handler in route(), and the page would be told "stage_sync failed" with status 500.
  t.push_back(task_command(
      "stage_sync",
      [](shell::App& a) -> Task { co_return Output{json::to_value(co_await ::stage::refresh(a))}; }, app));
  // path and id are both strings and are told apart only by their order, which must match in the
  // lambda, the call and the argument list.
  t.push_back(task_command(
      "stage_theme_apply",
      [](std::string path, std::string id, shell::App& a, StagePtr s) -> Task {
        co_return snapshot_answer(co_await ::stage::stage_theme_apply(a, *s, std::move(path), std::move(id)));
      },
      arg<Text>("path"), arg<Text>("id"), app, stage));
  // w and h have the same type, so a swap would go unnoticed by the compiler. The picture is made
  // inside the call, on the main thread.
  t.push_back(main_command(
      "stage_theme_preview",
      [](std::string id, std::uint32_t w, std::uint32_t h, std::optional<std::string> tint) -> Result {
        auto picture = ::stage::stage_theme_preview(id, w, h, std::move(tint));
        if (!picture) return std::unexpected(Failure(std::move(picture.error())));
        return Output{std::move(*picture)};
      },
      arg<Text>("id"), arg<U32>("w"), arg<U32>("h"), opt<Text>("tint")));
  t.push_back(main_command(
      "stage_theme_style",
      [](std::string id, std::optional<std::string> tint) -> Result {
        // tint is moved because it is not needed again; when the page omits it, an empty optional
        // is passed.
        auto style = ::stage::stage_theme_style(id, std::move(tint));
        if (!style) return std::unexpected(Failure(std::move(style.error())));
        return Output{std::move(*style)};
      },
      arg<Text>("id"), opt<Text>("tint")));

  // Stage overlay.
  t.push_back(main_command("stage_themes", [] { return Result(Output{theme_pairs()}); }));
}

}  // namespace router::table
