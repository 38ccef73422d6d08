// Phone camera and podcast guests; live captions; Stream Deck.
#include "caption_out/commands.hpp"
#include "dsl.hpp"
#include "json/write_record.hpp"
#include "phonecam/commands.hpp"
#include "phonecam/frame.hpp"
#include "phonecam/rtc/answer.hpp"
#include "phonecam/rtc/app_emitter.hpp"
#include "phonecam/rtc/control.hpp"
#include "phonecam/rtc/focus.hpp"
#include "podcast_guests/commands.hpp"
#include "podcast_voice/people.hpp"
#include "shell/app.hpp"
#include "shell/runtime.hpp"
#include "streamdeck/commands.hpp"
#include "streamdeck/other_app.hpp"

namespace router::table {
namespace {

using StudioPtr = std::shared_ptr<library::Zovuzo>;
// Where the phone answers' peers come from, registered at start-up.
constexpr auto phone_stack = state<phonecam::rtc::Stack>("phoneStack");

// Turns an api error into a Failure and a success into JSON, for both plain results and the
// awaited ones from phone_task and guest_task.
template <typename T>
Result phone_answer(std::expected<T, api::ApiError> outcome) {
  if (!outcome) return std::unexpected(Failure(std::move(outcome.error())));
  // The branch has to be chosen at compile time: expected<void> has no value to pass to to_value,
  // so an ordinary if would not compile for it. A successful expected<void> answers null, while
  // other types answer their JSON form.
  if constexpr (std::is_void_v<T>) return null_answer();
  else return Output{json::to_value(*outcome)};
}

// Runs the phone camera command `Body(context, arguments…)` with the studio's
// client and token store, the microphone list and the blocking pool.
template <auto Body, typename... Args>
Task phone_task(shell::App& a, StudioPtr s, Args... args) {
  // The shared pointer and the arguments are by-value parameters, so the coroutine frame owns them
  // and *s stays valid across the wait below. The App is held by reference and must outlive the
  // task.
  const phonecam::Context context{*s, a.runtime().blocking_executor(), {}};
  // Args are deduced from the call. For phonecam_poll they are a string, a 64-bit after and a
  // 32-bit wait, which follow the context in that order.
  co_return phone_answer(co_await Body(context, std::move(args)...));
}

// The guest commands' view of the studio: the phone camera context and the
// phone lanes, whose answers emit through the application.
podcast_guests::Context guest_context(shell::App& a, library::Zovuzo& s, const phonecam::rtc::Stack& stack) {
  // Built anew for each call from plain references, so this function extends no lifetimes. Callers
  // must hold the studio and the stack for as long as the context is in use, as guest_task does
  // with its two shared pointers.
  return podcast_guests::Context{{s, a.runtime().blocking_executor(), {}},
                                 podcast_guests::phone_lanes(stack, phonecam::rtc::imp::emitter(a))};
}

// Runs the guest command `Body(context, arguments…)`.
template <auto Body, typename... Args>
Task guest_task(shell::App& a, StudioPtr s, std::shared_ptr<phonecam::rtc::Stack> stack, Args... args) {
  // Both pointers are dereferenced here but remain owned by the coroutine frame until the task
  // ends, which covers the co_await on the next line.
  auto context = guest_context(a, *s, *stack);
  co_return phone_answer(co_await Body(std::move(context), std::move(args)...));
}

// Separate from phone_answer because CaptionsState supplies its own to_value member instead of
// going through json::to_value.
Result captions_answer(std::expected<caption_out::CaptionsState, api::ApiError> state) {
  if (!state) return std::unexpected(Failure(std::move(state.error())));
  return Output{state->to_value()};
}

}  // namespace

// Appends its rows to t in two ways. Rows passed to main_task are limited to the main window,
// while rows pushed straight onto t (phonecam_focus, podcast_levels, the captions and the deck)
// keep the windows their command was built with. That choice is separate from main_command or
// task_command, which is why podcast_guests uses both main_task and main_command.
void add_phone_mixer_captions_deck(std::vector<Command>& t) {
  // Phone cameras and guests are paired and signalled from the main window only.
  const auto main_task = [&t](Command command) { t.push_back(command.in(Windows::Main)); };
  // This lambda is not a coroutine; it returns the one made by phone_task. That is fine because
  // the id is moved into phone_task's by-value parameter, so the task does not refer back to the
  // lambda's own copy.
  main_task(task_command(
      "phonecam_code",
      [](std::string id, shell::App& a, StudioPtr s) { return phone_task<&phonecam::phonecam_code>(a, s, std::move(id)); },
      arg<Text>("sessionId"), app, studio));
  t.push_back(task_command(
      "phonecam_focus",
      [](double x, double y, std::optional<bool> tile, std::shared_ptr<::player::engine::Player> p) -> Task {
        const auto& ctl = p->shared().ctl;
        // Stays empty when the player has no camera control, and the focus request is still made.
        // With a control present, the setting is copied before the co_await, so nothing is read
        // through ctl after the coroutine resumes.
        std::optional<std::string> camera;
        if (ctl) camera = ctl->settings().camera;
        const bool sent = co_await phonecam::rtc::phonecam_focus(std::move(camera), ::player::compose::shown(), x, y, tile);
        // The answer is the plain JSON boolean that phonecam_focus reported.
        co_return Output{json::Value(sent)};
      },
      arg<F64>("x"), arg<F64>("y"), opt<Bool>("tile"), player));
  main_task(task_command(
      "phonecam_forget",
      [](std::string id, shell::App& a, StudioPtr s) { return phone_task<&phonecam::phonecam_forget>(a, s, std::move(id)); },
      arg<Text>("pairingId"), app, studio));
  main_task(task_command(
      "phonecam_frame",
      [](RawRequest request) -> Task {
        // Handled in one synchronous step from the raw body, so there is nothing to await; the
        // co_return statements make this a Task. Success answers null, and the stored result
        // itself is not sent back.
        auto stored = phonecam::phonecam_frame(request.body);
        if (!stored) co_return std::unexpected(Failure(std::move(stored.error())));
        co_return null_answer();
      },
      raw));
  main_task(task_command(
      "phonecam_pairings", [](shell::App& a, StudioPtr s) { return phone_task<&phonecam::phonecam_pairings>(a, s); }, app,
      studio));
  main_task(task_command(
      "phonecam_poll",
      [](std::string id, std::uint64_t after, std::uint32_t wait, shell::App& a, StudioPtr s) {
        // The id is moved while after and wait are plain numbers passed by value; their order must
        // match phonecam_poll's parameters after the context.
        return phone_task<&phonecam::phonecam_poll>(a, s, std::move(id), after, wait);
      },
      arg<Text>("sessionId"), arg<U64>("after"), arg<U32>("wait"), app, studio));
  main_task(task_command(
      "phonecam_rtc_answer",
      [](std::string offer, std::optional<std::vector<json::Value>> ice, std::optional<std::size_t> lane,
         shell::App& a, std::shared_ptr<phonecam::rtc::Stack> stack) -> Task {
        // Converts the decoded vector into a json::Array while keeping two cases apart: an absent
        // iceServers stays an empty optional, but an empty list becomes an array with no entries.
        // A list of two servers becomes an array of two, moved element by element.
        std::optional<json::Array> entries;
        if (ice) entries.emplace(std::make_move_iterator(ice->begin()), std::make_move_iterator(ice->end()));
        // The stack is a by-value shared pointer in this coroutine's frame, so *stack remains
        // valid while the answer is awaited.
        auto answered = co_await phonecam::rtc::phonecam_rtc_answer(*stack, phonecam::rtc::imp::emitter(a),
                                                                   std::move(offer), std::move(entries), lane);
        if (!answered) co_return std::unexpected(Failure(std::move(answered.error())));
        co_return Output{std::move(*answered)};
      },
      arg<Text>("offer"), opt<ListOf<Json>>("iceServers"), opt<Size>("lane"), app, phone_stack));
  main_task(task_command(
      "phonecam_rtc_close",
      [](std::optional<std::size_t> lane) -> Task {
        // The close reports no outcome, so the row always answers null once it completes. A
        // missing lane is passed on as an empty optional.
        co_await phonecam::rtc::phonecam_rtc_close(lane);
        co_return null_answer();
      },
      opt<Size>("lane")));
  main_task(task_command(
      "phonecam_rtc_ice",
      [](std::string candidate, std::optional<std::string> mid, std::optional<std::uint16_t> line,
         std::optional<std::size_t> lane) -> Task {
        // Takes neither the app nor the stack: the lane argument is what tells phonecam_rtc_ice
        // where the candidate belongs. The mid, the line index and the lane may each be missing.
        auto added = co_await phonecam::rtc::phonecam_rtc_ice(std::move(candidate), std::move(mid), line, lane);
        if (!added) co_return std::unexpected(Failure(std::move(added.error())));
        co_return null_answer();
      },
      arg<Text>("candidate"), opt<Text>("sdpMid"), opt<U16>("sdpMLineIndex"), opt<Size>("lane")));
  // The lane comes first although it is optional and the token is required, so the kinds below
  // keep that same order.
  main_task(task_command(
      "phonecam_second",
      [](std::optional<std::size_t> lane, std::string token) -> Task {
        auto sent = co_await phonecam::rtc::phonecam_second(lane, std::move(token));
        if (!sent) co_return std::unexpected(Failure{std::move(sent.error())});
        // The value inside the expected is sent, not just the fact of success, so the page can
        // tell the possible results apart.
        co_return Output{json::Value(*sent)};
      },
      opt<Size>("lane"), arg<Text>("token")));
  main_task(task_command(
      "phonecam_send",
      [](std::string id, json::Value msg, shell::App& a, StudioPtr s) {
        // The message stays a generic JSON value and is moved through; this row does not look at
        // its shape.
        return phone_task<&phonecam::phonecam_send>(a, s, std::move(id), std::move(msg));
      },
      arg<Text>("sessionId"), arg<Json>("msg"), app, studio));
  main_task(task_command(
      "phonecam_start",
      [](std::optional<std::size_t> lane, std::optional<bool> second, shell::App& a, StudioPtr s) {
        // Both arguments may be absent, and they reach phonecam_start as empty optionals without a
        // default being filled in here.
        return phone_task<&phonecam::phonecam_start>(a, s, lane, second);
      },
      opt<Size>("lane"), opt<Bool>("second"), app, studio));
  main_task(task_command(
      "phonecam_stop",
      [](std::string id, shell::App& a, StudioPtr s) { return phone_task<&phonecam::phonecam_stop>(a, s, std::move(id)); },
      arg<Text>("sessionId"), app, studio));
  main_task(task_command(
      "podcast_answer",
      [](std::string id, std::string offer, shell::App& a, StudioPtr s,
         std::shared_ptr<phonecam::rtc::Stack> stack) -> Task {
        // Written out instead of using guest_task because the successful value goes directly into
        // an Output, whereas guest_task ends in phone_answer and its json::to_value. The context
        // is moved into the call, and the frame's s and stack keep what it was built from alive.
        auto context = guest_context(a, *s, *stack);
        auto answered = co_await podcast_guests::podcast_answer(std::move(context), std::move(id), std::move(offer));
        if (!answered) co_return std::unexpected(Failure(std::move(answered.error())));
        co_return Output{std::move(*answered)};
      },
      arg<Text>("guestId"), arg<Text>("offer"), app, studio, phone_stack));
  // The explicit Result return type lets the Output convert; without it the lambda would return an
  // Output.
  main_task(main_command("podcast_guests", []() -> Result { return Output{json::to_value(podcast_guests::podcast_guests())}; }));
  main_task(task_command(
      "podcast_invite",
      [](std::optional<std::string> name, shell::App& a, StudioPtr s, std::shared_ptr<phonecam::rtc::Stack> stack) {
        // Here stack is copied rather than moved, so the task's frame gets its own share and does
        // not depend on the one held by this lambda.
        return guest_task<&podcast_guests::podcast_invite>(a, s, stack, std::move(name));
      },
      opt<Text>("name"), app, studio, phone_stack));
  // Pushed directly, so this row does not get the main-window limit that the other podcast rows
  // have.
  t.push_back(main_command("podcast_levels",
                           []() -> Result { return Output{json::to_value(podcast_voice::podcast_levels())}; }));
  // A synchronous guest call: it needs no context, and its expected result goes through the same
  // phone_answer as the awaited ones.
  main_task(main_command(
      "podcast_link", [](std::string id, bool up) { return phone_answer(podcast_guests::podcast_link(id, up)); },
      arg<Text>("guestId"), arg<Bool>("up")));
  main_task(task_command(
      "podcast_new_link",
      [](std::string id, shell::App& a, StudioPtr s, std::shared_ptr<phonecam::rtc::Stack> stack) {
        return guest_task<&podcast_guests::podcast_new_link>(a, s, stack, std::move(id));
      },
      arg<Text>("guestId"), app, studio, phone_stack));
  main_task(task_command(
      "podcast_poll",
      [](std::string id, std::uint64_t after, std::uint32_t wait, shell::App& a, StudioPtr s,
         std::shared_ptr<phonecam::rtc::Stack> stack) {
        return guest_task<&podcast_guests::podcast_poll>(a, s, stack, std::move(id), after, wait);
      },
      arg<Text>("guestId"), arg<U64>("after"), arg<U32>("wait"), app, studio, phone_stack));
  main_task(task_command(
      "podcast_remove",
      [](std::string id, shell::App& a, StudioPtr s, std::shared_ptr<phonecam::rtc::Stack> stack) {
        return guest_task<&podcast_guests::podcast_remove>(a, s, stack, std::move(id));
      },
      arg<Text>("guestId"), app, studio, phone_stack));
  main_task(task_command(
      "podcast_send",
      [](std::string id, json::Value msg, shell::App& a, StudioPtr s, std::shared_ptr<phonecam::rtc::Stack> stack) {
        return guest_task<&podcast_guests::podcast_send>(a, s, stack, std::move(id), std::move(msg));
      },
      arg<Text>("guestId"), arg<Json>("msg"), app, studio, phone_stack));
  main_task(main_command(
      "podcast_set_live",
      [](std::string id, bool live) { return phone_answer(podcast_guests::podcast_set_live(id, live)); },
      arg<Text>("guestId"), arg<Bool>("live")));
  // The volume is decoded as an unsigned 8-bit number, so the handler can receive 0 to 255; this
  // row sets no narrower range.
  main_task(main_command(
      "podcast_set_volume",
      [](std::string id, std::uint8_t volume) { return phone_answer(podcast_guests::podcast_set_volume(id, volume)); },
      arg<Text>("guestId"), arg<U8>("volume")));


  // Live captions.
  t.push_back(main_command(
      "captions_set",
      [](std::optional<bool> translate, std::optional<std::string> language, shell::App& a) {
        // Each setting may be left out independently, and the reply carries the resulting captions
        // state, not null.
        return captions_answer(caption_out::captions_set(caption_out::host_of(a), translate, std::move(language)));
      },
      opt<Bool>("translate"), opt<Text>("language"), app));
  // A read with no failure branch: the settings are turned into JSON directly, without
  // captions_answer.
  t.push_back(main_command(
      "captions_settings",
      [](shell::App& a) -> Result { return Output{caption_out::captions_settings(caption_out::host_of(a)).to_value()}; },
      app));
  t.push_back(task_command(
      "captions_start",
      [](std::string mic, shell::App& a, StudioPtr s) -> Task {
        // The shared pointer itself is passed, not *s as in phone_task, so captions_start can take
        // its own share of the studio.
        co_return captions_answer(co_await caption_out::captions_start(caption_out::host_of(a), s, std::move(mic)));
      },
      arg<Text>("mic"), app, studio));
  // Stopping yields a state rather than an expected, so there is no error to translate and the
  // page receives that state.
  t.push_back(task_command(
      "captions_stop",
      [](shell::App& a) -> Task { co_return Output{(co_await caption_out::captions_stop(caption_out::host_of(a))).to_value()}; },
      app));

  // Stream Deck: failures are plain messages.
  using DeckPtr = std::shared_ptr<streamdeck::DeckService>;
  // The rows below capture this helper by value because they outlive this function; a reference
  // capture would dangle once the table has been filled.
  const auto plain = [](std::expected<void, std::string> done) -> Result {
    if (!done) return std::unexpected(Failure{std::move(done.error())});
    return null_answer();
  };
  t.push_back(task_command(
      "deck_close_other_app",
      [](shell::App& a) -> Task {
        // The close runs through the runtime's blocking call, and its outcome comes back as an
        // expected. The explicit return type is needed because the two branches return different
        // types.
        auto closed = co_await a.runtime().blocking([]() -> std::expected<void, std::string> {
          try {
            // A std::exception thrown by close is turned into the fixed message, so the page gets
            // an ordinary failure through the check below. Exceptions of other types are not
            // caught here.
            return streamdeck::other_app::close();
          } catch (const std::exception&) {
            return std::unexpected(std::string(streamdeck::other_app::kWouldNotCloseText));
          }
        });
        if (!closed) co_return std::unexpected(Failure{std::move(closed.error())});
        co_return null_answer();
      },
      app));
  t.push_back(main_command(
      "deck_faces",
      [plain](std::vector<streamdeck::DeckFace> faces, DeckPtr d) {
        return plain(streamdeck::deck_faces(d->shared(), faces));
      },
      arg<ListOf<Record<streamdeck::DeckFace>>>("faces"), deck));
  t.push_back(main_command(
      "deck_layout",
      [plain](std::vector<streamdeck::DeckLayoutPage> pages, std::size_t page, DeckPtr d) {
        // The pages are moved in together with the page index, which is forwarded exactly as
        // received.
        return plain(streamdeck::deck_layout(d->shared(), std::move(pages), page));
      },
      arg<ListOf<Record<streamdeck::DeckLayoutPage>>>("pages"), arg<Size>("page"), deck));
  // Status is a plain read with no failure case, so it skips the plain helper and answers the
  // record as JSON.
  t.push_back(main_command(
      "deck_status",
      [](DeckPtr d) -> Result { return Output{json::to_value(streamdeck::deck_status(d->shared()))}; }, deck));
  t.push_back(main_command(
      "deck_videos",
      [](std::vector<streamdeck::DeckItem> items, bool guest, DeckPtr d) -> Result {
        // deck_videos gives no outcome to check, hence the fixed null answer instead of a call to
        // plain.
        streamdeck::deck_videos(d->shared(), std::move(items), guest);
        return null_answer();
      },
      arg<ListOf<Record<streamdeck::DeckItem>>>("items"), arg<Bool>("guest"), deck));
}

}  // namespace router::table
