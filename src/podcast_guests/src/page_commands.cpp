#include "podcast_guests/page_commands.hpp"

#include "json/write_record.hpp"
#include "library/page_commands.hpp"
#include "phonecam/page_commands.hpp"
#include "phonecam/rtc/app_emitter.hpp"
#include "phonecam/rtc/page_commands.hpp"
#include "podcast_guests/commands.hpp"
#include "shell/app.hpp"

namespace podcast_guests {
namespace {

using namespace router;
using namespace router::kinds;

using StudioPtr = std::shared_ptr<library::Zovuzo>;
using phonecam::phone_answer;

// The guest commands' view of the studio: the phone camera context and the
// phone lanes, whose answers emit through the application.
Context guest_context(shell::App& a, library::Zovuzo& s, const phonecam::rtc::Stack& stack) {
  return Context{{s, a.runtime().blocking_executor(), {}}, phone_lanes(stack, phonecam::rtc::imp::emitter(a))};
}

// Runs the guest command `Body(context, arguments…)`.
template <auto Body, typename... Args>
Task guest_task(shell::App& a, StudioPtr s, std::shared_ptr<phonecam::rtc::Stack> stack, Args... args) {
  auto context = guest_context(a, *s, *stack);
  co_return phone_answer(co_await Body(std::move(context), std::move(args)...));
}

}  // namespace

std::vector<Command> page_commands() {
  std::vector<Command> t;
  // Phone cameras and guests are paired and signalled from the main window only.
  const auto main_task = [&t](Command command) { t.push_back(command.in(Windows::Main)); };
  main_task(task_command(
      "podcast_answer",
      [](std::string id, std::string offer, shell::App& a, StudioPtr s,
         std::shared_ptr<phonecam::rtc::Stack> stack) -> Task {
        auto context = guest_context(a, *s, *stack);
        auto answered = co_await podcast_guests::podcast_answer(std::move(context), std::move(id), std::move(offer));
        if (!answered) co_return std::unexpected(Failure(std::move(answered.error())));
        co_return Output{std::move(*answered)};
      },
      arg<Text>("guestId"), arg<Text>("offer"), app, ::library::studio_param, ::phonecam::rtc::stack_param));
  main_task(main_command("podcast_guests", []() -> Result { return Output{json::to_value(podcast_guests::podcast_guests())}; }));
  main_task(task_command(
      "podcast_invite",
      [](std::optional<std::string> name, shell::App& a, StudioPtr s, std::shared_ptr<phonecam::rtc::Stack> stack) {
        return guest_task<&podcast_guests::podcast_invite>(a, s, stack, std::move(name));
      },
      opt<Text>("name"), app, ::library::studio_param, ::phonecam::rtc::stack_param));
  main_task(main_command(
      "podcast_link", [](std::string id, bool up) { return phone_answer(podcast_guests::podcast_link(id, up)); },
      arg<Text>("guestId"), arg<Bool>("up")));
  main_task(task_command(
      "podcast_new_link",
      [](std::string id, shell::App& a, StudioPtr s, std::shared_ptr<phonecam::rtc::Stack> stack) {
        return guest_task<&podcast_guests::podcast_new_link>(a, s, stack, std::move(id));
      },
      arg<Text>("guestId"), app, ::library::studio_param, ::phonecam::rtc::stack_param));
  main_task(task_command(
      "podcast_poll",
      [](std::string id, std::uint64_t after, std::uint32_t wait, shell::App& a, StudioPtr s,
         std::shared_ptr<phonecam::rtc::Stack> stack) {
        return guest_task<&podcast_guests::podcast_poll>(a, s, stack, std::move(id), after, wait);
      },
      arg<Text>("guestId"), arg<U64>("after"), arg<U32>("wait"), app, ::library::studio_param, ::phonecam::rtc::stack_param));
  main_task(task_command(
      "podcast_remove",
      [](std::string id, shell::App& a, StudioPtr s, std::shared_ptr<phonecam::rtc::Stack> stack) {
        return guest_task<&podcast_guests::podcast_remove>(a, s, stack, std::move(id));
      },
      arg<Text>("guestId"), app, ::library::studio_param, ::phonecam::rtc::stack_param));
  main_task(task_command(
      "podcast_send",
      [](std::string id, json::Value msg, shell::App& a, StudioPtr s, std::shared_ptr<phonecam::rtc::Stack> stack) {
        return guest_task<&podcast_guests::podcast_send>(a, s, stack, std::move(id), std::move(msg));
      },
      arg<Text>("guestId"), arg<Json>("msg"), app, ::library::studio_param, ::phonecam::rtc::stack_param));
  main_task(main_command(
      "podcast_set_live",
      [](std::string id, bool live) { return phone_answer(podcast_guests::podcast_set_live(id, live)); },
      arg<Text>("guestId"), arg<Bool>("live")));
  main_task(main_command(
      "podcast_set_volume",
      [](std::string id, std::uint8_t volume) { return phone_answer(podcast_guests::podcast_set_volume(id, volume)); },
      arg<Text>("guestId"), arg<U8>("volume")));
  return t;
}

}  // namespace podcast_guests
