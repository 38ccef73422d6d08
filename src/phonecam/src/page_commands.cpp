/*
 * Builds the table of phone camera commands a page can call. Each entry ties a name and the
 * windows it may come from to a lambda, followed by the sources that fill the lambda's parameters
 * in order. Most lambdas go through phone_task, which gathers the shared state into a Context and
 * turns the outcome into an answer. The focus and frame commands skip it, since they work on the
 * player or on the posted slot and not on the studio.
 */
#include "phonecam/page_commands.hpp"

#include "json/write_record.hpp"
#include "library/page_commands.hpp"
#include "phonecam/commands.hpp"
#include "phonecam/frame.hpp"
#include "phonecam_rtc/focus.hpp"
#include "phonecam_rtc/page_commands.hpp"
#include "player/compose/shown.hpp"
#include "player_engine/page_commands.hpp"
#include "player_pool/phone.hpp"
#include "shell/app.hpp"

namespace phonecam {
namespace {

using namespace router;
using namespace router::kinds;

using StudioPtr = std::shared_ptr<library::Zovuzo>;

// Runs the phone camera command `Body(context, arguments…)` with the studio's
// client and token store, the microphone list and the blocking pool.
template <auto Body, typename... Args>
Task phone_task(shell::App& a, StudioPtr s, Args... args) {
  // The coroutine takes `s` by value, so its frame owns a share of the studio until Body has
  // finished, while Context is given only `*s`. As a reference it would dangle once the calling
  // lambda had returned.
  const Context context{*s, a.runtime().blocking_executor(), {}, a.state_or_make<LastPoll>(),
                        a.state_or_make<sink::Service>(), a.state_or_make<player_pool::phone::Phones>()->posted};
  co_return phone_answer(co_await Body(context, std::move(args)...));
}

}  // namespace

std::vector<Command> page_commands() {
  std::vector<Command> t;
  // Phones are paired and signalled from the main window only; their focus taps come from any app window.
  t.push_back(task_command(
      "phonecam_code", Windows::Main,
      [](std::string id, shell::App& a, StudioPtr s) { return phone_task<&phonecam::phonecam_code>(a, s, std::move(id)); },
      arg<Text>("sessionId"), app, ::library::studio_param));
  t.push_back(task_command(
      "phonecam_focus", Windows::App,
      [](double x, double y, std::optional<bool> tile, std::shared_ptr<::player_engine::Player> p,
         std::shared_ptr<::phonecam_rtc::Stack> stack) -> Task {
        const auto& ctl = p->shared().ctl;
        std::optional<std::string> camera;
        // Without a ctl the camera stays empty and the tap is still passed on.
        if (ctl) camera = ctl->settings().camera;
        const bool sent =
            co_await phonecam_rtc::phonecam_focus(stack->lanes, std::move(camera), p->shared().shown->get(), x, y, tile);
        co_return Output{json::Value(sent)};
      },
      arg<F64>("x"), arg<F64>("y"), opt<Bool>("tile"), ::player_engine::player_param, ::phonecam_rtc::stack_param));
  t.push_back(task_command(
      "phonecam_forget", Windows::Main,
      [](std::string id, shell::App& a, StudioPtr s) { return phone_task<&phonecam::phonecam_forget>(a, s, std::move(id)); },
      arg<Text>("pairingId"), app, ::library::studio_param));
  // No page calls it (the tests do): phone pictures reach the studio over WebRTC on this system, not through a page.
  t.push_back(task_command(
      "phonecam_frame", Windows::Main,
      [](RawRequest request, std::shared_ptr<player_pool::phone::Phones> phones) -> Task {
        // This is the same `posted` slot that phone_task puts into its Context. The body is used
        // before the coroutine can suspend.
        auto stored = phonecam::phonecam_frame(*phones->posted, request.body);
        if (!stored) co_return std::unexpected(Failure(std::move(stored.error())));
        co_return null_answer();
      },
      raw, state<player_pool::phone::Phones>("phones")));
  t.push_back(task_command(
      "phonecam_pairings", Windows::Main,
      [](shell::App& a, StudioPtr s) { return phone_task<&phonecam::phonecam_pairings>(a, s); }, app,
      ::library::studio_param));
  t.push_back(task_command(
      "phonecam_poll", Windows::Main,
      [](std::string id, std::uint64_t after, std::uint32_t wait, shell::App& a, StudioPtr s) {
        // The sources below follow the lambda's parameters one for one: id, after, wait, then the
        // app and the studio. A change of order has to be made in both lists.
        return phone_task<&phonecam::phonecam_poll>(a, s, std::move(id), after, wait);
      },
      arg<Text>("sessionId"), arg<U64>("after"), arg<U32>("wait"), app, ::library::studio_param));
  t.push_back(task_command(
      "phonecam_send", Windows::Main,
      [](std::string id, json::Value msg, shell::App& a, StudioPtr s) {
        return phone_task<&phonecam::phonecam_send>(a, s, std::move(id), std::move(msg));
      },
      arg<Text>("sessionId"), arg<Json>("msg"), app, ::library::studio_param));
  t.push_back(task_command(
      "phonecam_start", Windows::Main,
      [](std::optional<std::size_t> lane, std::optional<bool> second, shell::App& a, StudioPtr s) {
        // Both values are optional, so a lane the page leaves out arrives as nullopt, which is not
        // the same as lane 0.
        return phone_task<&phonecam::phonecam_start>(a, s, lane, second);
      },
      opt<Size>("lane"), opt<Bool>("second"), app, ::library::studio_param));
  t.push_back(task_command(
      "phonecam_stop", Windows::Main,
      [](std::string id, shell::App& a, StudioPtr s) { return phone_task<&phonecam::phonecam_stop>(a, s, std::move(id)); },
      arg<Text>("sessionId"), app, ::library::studio_param));
  return t;
}

}  // namespace phonecam
