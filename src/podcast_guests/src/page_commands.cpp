/*
 * Builds the table of commands through which the main window invites, signals and controls podcast
 * guests. An entry pairs a command name with a lambda and the parameters it takes in the same
 * order: page arguments by name, then the application, and for tasks the studio and the phone
 * camera stack. Commands that talk to the service or to a phone lane are coroutines; those that
 * just touch the registry and the voices answer at once. Both kinds find the same registry through
 * guests_of, so a change made by one is seen by the others.
 */
#include "podcast_guests/page_commands.hpp"

#include "json/write_record.hpp"
#include "library/page_commands.hpp"
#include "phonecam/page_commands.hpp"
#include "phonecam_rtc/app_emitter.hpp"
#include "phonecam_rtc/page_commands.hpp"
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
Context guest_context(shell::App& a, library::Zovuzo& s, const phonecam_rtc::Stack& stack) {
  // guests_of makes the registry on first use, so whichever guest command runs first can create
  // it.
  return Context{{s, a.runtime().blocking_executor(), {}}, phone_lanes(stack, phonecam_rtc::imp::emitter(a)),
                 system_entropy, guests_of(a)};
}

// Runs the guest command `Body(context, arguments…)`.
template <auto Body, typename... Args>
Task guest_task(shell::App& a, StudioPtr s, std::shared_ptr<phonecam_rtc::Stack> stack, Args... args) {
  // The coroutine takes s and stack by value, and its frame keeps both alive while Body is
  // awaited. Taking them by reference would leave them dangling once the calling lambda has
  // returned. The application is held by reference and must outlive the task.
  auto context = guest_context(a, *s, *stack);
  co_return phone_answer(co_await Body(std::move(context), std::move(args)...));
}

}  // namespace

std::vector<Command> page_commands() {
  std::vector<Command> t;
  // Guests are invited and signalled from the main window only.
  t.push_back(task_command(
      "podcast_answer", Windows::Main,
      [](std::string id, std::string offer, shell::App& a, StudioPtr s,
         std::shared_ptr<phonecam_rtc::Stack> stack) -> Task {
        // This lambda is itself the coroutine. It captures nothing, so the parameters kept in its
        // frame are what it needs after a suspension.
        auto context = guest_context(a, *s, *stack);
        auto answered = co_await podcast_guests::podcast_answer(std::move(context), std::move(id), std::move(offer));
        // The answer command fails with a plain text, not an ApiError, so it wraps the text in a
        // Failure here and does not pass through phone_answer.
        if (!answered) co_return std::unexpected(Failure(std::move(answered.error())));
        co_return Output{std::move(*answered)};
      },
      arg<Text>("guestId"), arg<Text>("offer"), app, ::library::studio_param, ::phonecam_rtc::stack_param));
  t.push_back(main_command(
      "podcast_guests", Windows::Main,
      [](shell::App& a) -> Result { return Output{json::to_value(podcast_guests::podcast_guests(*guests_of(a)))}; },
      app));
  t.push_back(task_command(
      "podcast_invite", Windows::Main,
      [](std::optional<std::string> name, shell::App& a, StudioPtr s, std::shared_ptr<phonecam_rtc::Stack> stack) {
        // A missing name stays nullopt. The invite then has an empty name and its link carries no
        // name part.
        return guest_task<&podcast_guests::podcast_invite>(a, s, stack, std::move(name));
      },
      opt<Text>("name"), app, ::library::studio_param, ::phonecam_rtc::stack_param));
  t.push_back(main_command(
      "podcast_link", Windows::Main,
      [](std::string id, bool up, shell::App& a) { return phone_answer(podcast_guests::podcast_link(*guests_of(a), id, up)); },
      arg<Text>("guestId"), arg<Bool>("up"), app));
  t.push_back(task_command(
      "podcast_new_link", Windows::Main,
      [](std::string id, shell::App& a, StudioPtr s, std::shared_ptr<phonecam_rtc::Stack> stack) {
        return guest_task<&podcast_guests::podcast_new_link>(a, s, stack, std::move(id));
      },
      arg<Text>("guestId"), app, ::library::studio_param, ::phonecam_rtc::stack_param));
  t.push_back(task_command(
      "podcast_poll", Windows::Main,
      [](std::string id, std::uint64_t after, std::uint32_t wait, shell::App& a, StudioPtr s,
         std::shared_ptr<phonecam_rtc::Stack> stack) {
        // after is the last sequence number the page has seen, and both numbers end up in the
        // query of the signal request.
        return guest_task<&podcast_guests::podcast_poll>(a, s, stack, std::move(id), after, wait);
      },
      arg<Text>("guestId"), arg<U64>("after"), arg<U32>("wait"), app, ::library::studio_param, ::phonecam_rtc::stack_param));
  t.push_back(task_command(
      "podcast_remove", Windows::Main,
      [](std::string id, shell::App& a, StudioPtr s, std::shared_ptr<phonecam_rtc::Stack> stack) {
        return guest_task<&podcast_guests::podcast_remove>(a, s, stack, std::move(id));
      },
      arg<Text>("guestId"), app, ::library::studio_param, ::phonecam_rtc::stack_param));
  t.push_back(task_command(
      "podcast_send", Windows::Main,
      [](std::string id, json::Value msg, shell::App& a, StudioPtr s, std::shared_ptr<phonecam_rtc::Stack> stack) {
        return guest_task<&podcast_guests::podcast_send>(a, s, stack, std::move(id), std::move(msg));
      },
      arg<Text>("guestId"), arg<Json>("msg"), app, ::library::studio_param, ::phonecam_rtc::stack_param));
  t.push_back(main_command(
      "podcast_set_live", Windows::Main,
      [](std::string id, bool live, shell::App& a) {
        // The id "host" addresses the host's own voice here and in the volume command; other ids
        // must name a guest.
        return phone_answer(podcast_guests::podcast_set_live(*guests_of(a), id, live));
      },
      arg<Text>("guestId"), arg<Bool>("live"), app));
  t.push_back(main_command(
      "podcast_set_volume", Windows::Main,
      [](std::string id, std::uint8_t volume, shell::App& a) {
        // The page may send up to 255 in a U8; podcast_set_volume limits it to 100.
        return phone_answer(podcast_guests::podcast_set_volume(*guests_of(a), id, volume));
      },
      arg<Text>("guestId"), arg<U8>("volume"), app));
  return t;
}

}  // namespace podcast_guests
