// Remote support; Live Zovuzo set-up; clip library and jobs; web API records;
// stage rules; show link; rim light.
#include "dsl.hpp"
#include "help_app/commands.hpp"
#include "json/parse.hpp"
#include "json/write_record.hpp"
#include "library/admin/admin.hpp"
#include "library/admin/admin_upload.hpp"
#include "library/downloads.hpp"
#include "library/live.hpp"
#include "livekeys/livekeys.hpp"
#include "remote/app_output.hpp"
#include "rim/commands.hpp"
#include "player/setup_preview/page_commands.hpp"
#include "shell/app.hpp"
#include "stage/rules.hpp"
#include "stage/stage.hpp"
#include "stagelink/events.hpp"
#include "support/chat/chat.hpp"
#include "support/chat/picture.hpp"
#include "support_state/run/run.hpp"
#include "tls/commands.hpp"
#include "tls_test/fix.hpp"

namespace router::table {
namespace {

using RimPtr = std::shared_ptr<::rim::Rim>;
using StudioPtr = std::shared_ptr<library::Zovuzo>;
using RemotePtr = std::shared_ptr<::remote::Remote>;
using StagePtr = std::shared_ptr<::stage::Stage>;
using RulesPtr = std::shared_ptr<::stagerules::Live>;

// Runs the library's `Body(reach, arguments…)` for the running studio and
// answers its outcome as JSON.
template <auto Body, typename... Args>
Task library_task(shell::App& a, StudioPtr s, Args... args) {
  // `s` stays in this coroutine's frame until the body has finished, so the reference to the
  // studio inside the reach remains valid across the await. The arguments were taken by value for
  // the same reason: the caller's copies may be gone by the time the body resumes.
  auto answer = co_await Body(library::reach(a, *s), std::move(args)...);
  if (!answer) co_return std::unexpected(Failure(std::move(answer.error())));
  co_return Output{json::to_value(*answer)};
}

// A download command: the clip `id` brought into the cache, answered with its path.
template <auto Body>
Command download(std::string_view name) {
  // The lambda is a plain function, not a coroutine. It moves its parameters into library_task,
  // whose frame then owns them, so nothing refers back to the lambda once it has returned.
  return task_command(
      name, [](std::string id, shell::App& a, StudioPtr s) { return library_task<Body>(a, std::move(s), std::move(id)); },
      arg<Text>("id"), app, studio);
}

// These overloads pick the JSON form by type for chat_answer. They must stay declared above it: at
// instantiation, argument-dependent lookup searches the support namespace and not this one, and a
// plain integer brings no namespace at all.
json::Value chat_json(const support::History& history) { return support::to_json(history); }
json::Value chat_json(const support::Message& message) { return support::to_json(message); }
json::Value chat_json(std::uint64_t unread) { return json::Value(unread); }

template <typename T>
Result chat_answer(std::expected<T, api::ApiError> outcome) {
  if (!outcome) return std::unexpected(Failure(std::move(outcome.error())));
  // An expected<void> has nothing to hand to chat_json, so the choice is made at compile time and
  // the void case answers null.
  if constexpr (std::is_void_v<T>) return null_answer();
  else return Output{chat_json(*outcome)};
}

// Runs the chat command `Body(chat, arguments…)` on the studio, its token
// store read on the blocking pool, and answers its outcome. The chat is named
// before the await: g++ 12 may destroy a temporary inside a co_await
// expression twice.
template <auto Body, typename... Args>
Task chat_task(shell::App& a, StudioPtr s, Args... args) {
  // The chat takes over the studio pointer and is then moved into the body, so the studio is held
  // by the chat from here on and `s` must not be used again.
  support::chat::Chat chat{std::move(s), a.runtime().blocking_executor()};
  co_return chat_answer(co_await Body(std::move(chat), std::move(args)...));
}

// Remote support's answers: a refusal is a plain text.
Result help_result(help_app::commands::Answer answer) {
  if (!answer) return std::unexpected(Failure(std::move(answer.error())));
  return Output{std::move(*answer)};
}

// Wraps a support command that answers at once: the body runs without an await, and the coroutine
// form is there so that it can be listed as a task command. The calling window's name is handed to
// the body together with the app.
template <auto Body>
Task help_task(shell::App& a, std::string window) {
  co_return help_result(Body(a, window));
}

}  // namespace

// Appends this group's commands to `t`. A command's sources are matched to its handler's
// parameters by position, and `.in` names the windows that may call it.
void add_support_library_rules(std::vector<Command>& t) {
  // Remote support: the two support windows call only their own commands.
  t.push_back(task_command("help_approve", help_task<&help_app::commands::help_approve>, app, window)
                  .in(Windows::HelpApprove));
  t.push_back(task_command("help_decline", help_task<&help_app::commands::help_decline>, app, window)
                  .in(Windows::HelpApprove));
  // The two fix answers belong to the main window, while help_approve and help_decline above
  // belong to the approval window. A call moved between them needs its `.in` changed too.
  t.push_back(task_command("help_fix_approve", help_task<&help_app::commands::help_fix_approve>, app, window)
                  .in(Windows::Main));
  t.push_back(task_command("help_fix_decline", help_task<&help_app::commands::help_fix_decline>, app, window)
                  .in(Windows::Main));
  t.push_back(task_command(
                  "help_fix_undo",
                  [](std::string sid, std::uint64_t n, shell::App& a, std::string w) -> Task {
                    // This body is awaited, unlike those run through help_task, so it needs its
                    // own coroutine. The page sends `sid` and `n`; the window name is supplied by
                    // the `window` source.
                    co_return help_result(co_await help_app::commands::help_fix_undo(a, std::move(w), std::move(sid), n));
                  },
                  arg<Text>("sid"), arg<U64>("n"), app, window)
                  .in(Windows::Main));
  t.push_back(task_command("help_prompt", help_task<&help_app::commands::help_prompt>, app, window).in(Windows::Help));
  t.push_back(task_command("help_stop", help_task<&help_app::commands::help_stop>, app, window).in(Windows::HelpBar));
  // The lambda passes `s` as an lvalue, so chat_task receives its own shared pointer and the
  // studio stays alive after the lambda has returned.
  t.push_back(task_command(
      "support_history", [](shell::App& a, StudioPtr s) { return chat_task<&support::chat::support_history>(a, s); }, app,
      studio));
  t.push_back(task_command(
      "support_image",
      [](std::string url, StudioPtr s) -> Task {
        // The request works on its own copy of the API client, which is then moved into the call.
        // It is a named local for the reason given at chat_task.
        api::Api client = s->api;
        auto picture = co_await support::chat::support_image(std::move(client), std::move(url));
        if (!picture) co_return std::unexpected(Failure(std::move(picture.error())));
        co_return Output{std::move(*picture)};
      },
      arg<Text>("url"), studio));
  t.push_back(task_command(
      "support_read", [](shell::App& a, StudioPtr s) { return chat_task<&support::chat::support_read>(a, s); }, app,
      studio));
  t.push_back(task_command(
      "support_send",
      [](std::string content, shell::App& a, StudioPtr s) {
        return chat_task<&support::chat::support_send>(a, s, std::move(content));
      },
      arg<Text>("content"), app, studio));
  t.push_back(task_command(
      "support_send_photo",
      [](shell::App& a, StudioPtr s, RawRequest request) {
        std::optional<std::vector<std::uint8_t>> photo;  // none for a JSON body
        // get_if yields null when the body is not raw bytes, and `photo` then stays empty. For a
        // raw body the bytes are moved out, which avoids copying a whole picture; `request` is not
        // read again afterwards.
        if (auto* bytes = std::get_if<shell::RawBody>(&request.body)) photo = std::move(bytes->bytes);
        // An empty `photo` is still passed on: whether a missing picture is refused is left to
        // support_send_photo, whose error comes back through chat_answer.
        return chat_task<&support::chat::support_send_photo>(a, s, std::move(photo));
      },
      app, studio, raw));
  t.push_back(main_command(
      "support_state",
      [](std::string page, std::string activity, bool chat_open, shell::App& a) {
        support_state::run::support_state(a, page, activity, chat_open);
        return null_answer();
      },
      arg<Text>("page"), arg<Text>("activity"), arg<Bool>("chatOpen"), app));
  t.push_back(task_command(
      "support_unread", [](shell::App& a, StudioPtr s) { return chat_task<&support::chat::support_unread>(a, s); }, app,
      studio));

  // Live Zovuzo set-up.
  t.push_back(task_command(
      "tls_fix",
      [](tls_test::Pick pick, shell::App& a) -> Task {
        // There is no error branch here: whatever the fix came to is part of the record it
        // returns, and that record is the answer.
        co_return Output{json::to_value(co_await tls_test::tls_fix(a, pick))};
      },
      arg<Record<tls_test::Pick>>("pick"), app));
  t.push_back(main_command(
      "tls_setup_action",
      [](tls::flow::Answer answer, shell::App& a) -> Result {
        // A false return is reported to the page as a failure with a plain text, the same form
        // that a refused support command takes.
        if (!tls::setup_action(a, answer)) return std::unexpected(Failure(std::string(tls::kNotRunning)));
        return null_answer();
      },
      arg<Record<tls::flow::Answer>>("action"), app));
  t.push_back(main_command(
      "tls_setup_resume",
      [](shell::App& a) {
        const auto saved = tls::read_resume(a);
        // Two cases end in the same empty JSON value: no saved state, and a saved state whose text
        // does not parse. The page therefore sees an unreadable state as nothing to resume, not as
        // a failure.
        return to_result(saved ? json::parse(tls::resume_text(*saved)).value_or(json::Value()) : json::Value());
      },
      app));
  t.push_back(main_command(
      "tls_setup_start",
      [](shell::App& a) {
        // The set-up receives a function instead of a ready answer, so the camera is looked for at
        // the moment the set-up asks. The function refers to the app and must not be called after
        // the app is gone.
        return to_result(json::to_value(tls::setup_start(a, [&a] { return tls_test::camera_seen(a); })));
      },
      app));
  t.push_back(task_command(
      "tls_test",
      [](tls_test::TestKind kind, shell::App& a) -> Task {
        co_return Output{json::to_value(co_await tls_test::tls_test(a, kind))};
      },
      arg<Record<tls_test::TestKind>>("kind"), app));

  t.push_back(task_command(
      "layer_play",
      [](std::string path, shell::App& a) -> Task { co_return to_result(co_await ::remote::layer_play(a, std::move(path))); },
      arg<Text>("path"), app));
  t.push_back(task_command(
      "layer_stop", [](shell::App& a) -> Task { co_return to_result(co_await ::remote::layer_stop(a)); }, app));
  // Reads the connection flag as it stands now, without waiting for a connection; the value may
  // already have changed when the page gets it.
  t.push_back(main_command(
      "remote_status", [](RemotePtr r) { return to_result(json::Value(r->connected->load())); }, remote));
  t.push_back(task_command(
      "setup_layer_link",
      [](shell::App& a) -> Task {
        auto link = co_await ::remote::setup_layer_link(a);
        // Unlike the two layer commands above, which go through to_result, the link is a record
        // and has to be converted to JSON after the error check.
        if (!link) co_return std::unexpected(Failure(std::move(link.error())));
        co_return Output{json::to_value(*link)};
      },
      app));

  // Web API records.
  t.push_back(task_command(
      "admin_assign",
      [](std::string job, std::string user, shell::App& a, StudioPtr s) {
        // Both arguments are texts, so swapping them would still compile. The order of the list
        // below decides: `jobId` fills `job`, and `userId` fills `user`.
        return library_task<&library::admin::admin_assign>(a, std::move(s), std::move(job), std::move(user));
      },
      arg<Text>("jobId"), arg<Text>("userId"), app, studio));
  t.push_back(task_command(
      "admin_avatar",
      [](std::string url, shell::App& a, StudioPtr s) {
        return library_task<&library::admin::admin_avatar>(a, std::move(s), std::move(url));
      },
      arg<Text>("url"), app, studio));
  t.push_back(task_command(
      "admin_upload",
      [](shell::App& a, StudioPtr s, RawRequest request) {
        // The whole body is moved on as it came, JSON or raw bytes; unlike support_send_photo,
        // this handler does not look at which kind it is.
        return library_task<&library::admin::admin_upload>(a, std::move(s), std::move(request.body));
      },
      app, studio, raw));
  t.push_back(task_command(
      "admin_users",
      [](std::string q, shell::App& a, StudioPtr s) {
        return library_task<&library::admin::admin_users>(a, std::move(s), std::move(q));
      },
      arg<Text>("q"), app, studio));
  t.push_back(task_command(
      "admin_videos",
      [](std::optional<std::string> q, std::optional<std::string> status, std::optional<std::string> cursor,
         shell::App& a, StudioPtr s) {
        // Filters the page left out, or sent as null, arrive here as empty optionals and are
        // passed on that way, so the library can tell "no filter" from an empty text.
        return library_task<&library::admin::admin_videos>(a, std::move(s), std::move(q), std::move(status),
                                                     std::move(cursor));
      },
      opt<Text>("q"), opt<Text>("status"), opt<Text>("cursor"), app, studio));


  t.push_back(main_command("stage_link_status", [] { return Result{Output{::stagelink::status()}}; }));

  // Rim light.
  t.push_back(task_command(
      "rim_set",
      [](::rim::Settings settings, bool save, std::string from, RimPtr r) -> Task {
        // `from` is filled by the `window` source, third in the list to match its place in the
        // parameters. rim_set answers without an await, and `r` in the frame holds the rim light
        // meanwhile.
        co_return to_result(::rim::rim_set(*r, std::move(settings), save, from));
      },
      arg<Record<::rim::Settings>>("settings"), arg<Bool>("save"), window, rim));
  t.push_back(main_command(
      "rim_state", [](RimPtr r) { return to_result(::rim::rim_state_answer(*r)); }, rim));
}

}  // namespace router::table
