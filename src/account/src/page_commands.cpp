/*
 * Builds the table of commands that pages can call for the account and the studio. Each entry
 * pairs a name with a lambda and with the binders that fill the lambda's parameters; the lambda
 * starts a coroutine through account_task or studio_task, or, for tiktok_cancel, answers directly.
 * The two templates set up a context, await the function given as Body, and turn its std::expected
 * outcome into the router's Output or Failure. The studio's shared pointer is held by the running
 * coroutine, while the app is held by reference and must outlive it.
 */
#include "account/page_commands.hpp"

#include "account/app_services.hpp"
#include "account/commands.hpp"
#include "account/studio_commands.hpp"
#include "json/write_record.hpp"
#include "library/page_commands.hpp"
#include "shell/app.hpp"

namespace account {
namespace {

using namespace router;
using namespace router::kinds;

using StudioPtr = std::shared_ptr<library::Zovuzo>;

// Overload for the commands that end in an account state; account_task picks between this one and
// the void one by the type its Body yields, so a Body with another outcome type needs an overload
// here.
Result account_answer(std::expected<AccountStatus, api::ApiError> state) {
  if (!state) return std::unexpected(Failure(std::move(state.error())));
  return Output{state->to_value()};
}

// For commands that succeed without a value, such as a Body returning std::expected<void,
// api::ApiError>.
Result account_answer(std::expected<void, api::ApiError> done) { return to_result(std::move(done)); }

// Runs the account command `Body(context, arguments…)` with the studio's
// services and its blocking pool, and answers its outcome.
template <auto Body, typename... Args>
Task account_task(shell::App& a, StudioPtr s, Args... args) {
  // The services and the context are locals of the coroutine, so they stay alive across the
  // co_await; Body may keep references to them only until it finishes.
  AppServices services(a, s);
  // The context refers to *s, not to the pointer: the by-value parameter s is what keeps the
  // studio alive while the command is suspended.
  const Context context{*s, services, a.runtime().blocking_executor()};
  co_return account_answer(co_await Body(context, std::move(args)...));
}

// Runs the studio command `Body(context, arguments…)` with the studio's token
// store on its blocking pool and its clips folder, and answers its JSON.
template <auto Body, typename... Args>
Task studio_task(shell::App& a, StudioPtr s, Args... args) {
  // The clips folder is passed as a callable, so it is looked up only when a command asks for it.
  // my_sounds and library_jobs do so after the service has answered; studio_credits never does.
  const StudioContext context{*s, a.runtime().blocking_executor(), [&a] { return library::clips_dir(a); }};
  auto answer = co_await Body(context, std::move(args)...);
  // A Body here already yields JSON, so only the error needs wrapping; account_task has to convert
  // its state first.
  if (!answer) co_return std::unexpected(Failure(std::move(answer.error())));
  co_return Output{std::move(*answer)};
}

}  // namespace

std::vector<Command> page_commands() {
  std::vector<Command> t;
  // The binders after the lambda line up one for one with its parameters: app fills shell::App&
  // and studio_param fills StudioPtr. Change the order of one and the other must follow.
  t.push_back(task_command(
      "account_status", Windows::App,
      [](shell::App& a, StudioPtr s) { return account_task<&account::account_status>(a, s); },
      app, ::library::studio_param));
  t.push_back(task_command(
      "auth_start", Windows::App,
      [](std::string email, shell::App& a, StudioPtr s) {
        // The lambda ends as soon as it has returned the task, so its strings are moved into the
        // coroutine's by-value parameters instead of being passed as references.
        return account_task<&account::auth_start>(a, s, std::move(email));
      },
      arg<Text>("email"), app, ::library::studio_param));
  t.push_back(task_command(
      "auth_verify", Windows::App,
      [](std::string email, std::string code, shell::App& a, StudioPtr s) {
        return account_task<&account::auth_verify>(a, s, std::move(email), std::move(code));
      },
      arg<Text>("email"), arg<Text>("code"), app, ::library::studio_param));
  // No page calls it (the tests do): the battle deck's own set-up; the Powers page previews an import with
  // battles_found.
  t.push_back(task_command(
      "battles_setup", Windows::App,
      [](shell::App& a, StudioPtr s) { return studio_task<&account::battles_setup>(a, s); }, app,
      ::library::studio_param));
  t.push_back(task_command(
      "library_hide", Windows::App,
      [](std::string id, std::string action, shell::App& a, StudioPtr s) {
        return studio_task<&account::library_hide>(a, s, std::move(id), std::move(action));
      },
      arg<Text>("id"), arg<Text>("action"), app, ::library::studio_param));
  // Both arguments are optional: a call without them passes two empty optionals, which
  // library_jobs takes as no cursor and the view that is not hidden.
  t.push_back(task_command(
      "library_jobs", Windows::App,
      [](std::optional<std::string> cursor, std::optional<bool> hidden, shell::App& a, StudioPtr s) {
        return studio_task<&account::library_jobs>(a, s, std::move(cursor), hidden);
      },
      opt<Text>("cursor"), opt<Bool>("hidden"), app, ::library::studio_param));
  // Body is called through a function pointer, which carries no default arguments, so the time
  // limit has to be given here.
  t.push_back(task_command(
      "my_sounds", Windows::App,
      [](shell::App& a, StudioPtr s) { return studio_task<&account::my_sounds>(a, s, library::kSoundTimeLimit); }, app,
      ::library::studio_param));
  t.push_back(task_command(
      "sign_out", Windows::App,
      [](shell::App& a, StudioPtr s) { return account_task<&account::sign_out>(a, s); },
      app, ::library::studio_param));
  t.push_back(task_command(
      "studio_credits", Windows::App,
      [](shell::App& a, StudioPtr s) { return studio_task<&account::studio_credits>(a, s); }, app,
      ::library::studio_param));
  // Record<api::GenerateRequest> builds the whole request from one argument; its rules are checked
  // later, by request.checked() in studio_generate.
  t.push_back(task_command(
      "studio_generate", Windows::App,
      [](api::GenerateRequest request, shell::App& a, StudioPtr s) {
        return studio_task<&account::studio_generate>(a, s, std::move(request));
      },
      arg<Record<api::GenerateRequest>>("request"), app, ::library::studio_param));
  // No page calls it (the tests do): the pages follow jobs through the job watcher's "studio://jobs" events.
  t.push_back(task_command(
      "studio_job", Windows::App,
      [](std::string id, shell::App& a, StudioPtr s) { return studio_task<&account::studio_job>(a, s, std::move(id)); },
      arg<Text>("id"), app, ::library::studio_param));
  // This handler is a plain function, not a coroutine, and it answers null whatever the cancel
  // call found to do. The waiting tiktok_sign_in command reports the cancellation itself, as its
  // own "cancelled" error.
  t.push_back(main_command(
      "tiktok_cancel", Windows::App,
      [](StudioPtr s) {
        library::tiktok_cancel(*s);
        return null_answer();
      },
      ::library::studio_param));
  // An absent mode reaches the command as an empty optional. TiktokLimits{} gives the default
  // limits; code that calls account::tiktok_sign_in directly can pass others.
  t.push_back(task_command(
      "tiktok_sign_in", Windows::App,
      [](std::optional<std::string> mode, shell::App& a, StudioPtr s) {
        return account_task<&account::tiktok_sign_in>(a, s, std::move(mode), account::TiktokLimits{});
      },
      opt<Text>("mode"), app, ::library::studio_param));
  t.push_back(task_command(
      "tiktok_unlink", Windows::App,
      [](shell::App& a, StudioPtr s) { return account_task<&account::tiktok_unlink>(a, s); },
      app, ::library::studio_param));
  return t;
}

}  // namespace account
