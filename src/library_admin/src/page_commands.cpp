/*
 * Builds the table of admin commands that pages in the App window can call. Each entry ties a
 * command name to a small lambda, followed by the sources its arguments are filled from. The
 * lambdas do no work of their own: each moves its arguments into reach_task, which takes the
 * library_admin function to run as a template argument.
 */
#include "library_admin/page_commands.hpp"

#include "library/page_commands.hpp"
#include "library_admin/admin.hpp"
#include "library_admin/admin_upload.hpp"

namespace library_admin {
namespace {

using namespace router;
using namespace router::kinds;

using StudioPtr = std::shared_ptr<library::Zovuzo>;

}  // namespace

// The sources after a lambda stand in the order of its parameters: "jobId" fills job and "userId"
// fills user. Both are strings, so a swapped pair would still compile and hand the ids over the
// wrong way round.
std::vector<Command> page_commands() {
  std::vector<Command> t;
  // Web API records.
  t.push_back(task_command(
      "admin_assign", Windows::App,
      [](std::string job, std::string user, shell::App& a, StudioPtr s) {
        return ::library::reach_task<&library_admin::admin_assign>(a, std::move(s), std::move(job), std::move(user));
      },
      arg<Text>("jobId"), arg<Text>("userId"), app, ::library::studio_param));
  t.push_back(task_command(
      "admin_avatar", Windows::App,
      [](std::string url, shell::App& a, StudioPtr s) {
        return ::library::reach_task<&library_admin::admin_avatar>(a, std::move(s), std::move(url));
      },
      arg<Text>("url"), app, ::library::studio_param));
  // Takes the raw request instead of named arguments, because the file travels as the body and its
  // details as headers. The body is moved on, so a large video is not copied here.
  t.push_back(task_command(
      "admin_upload", Windows::App,
      [](shell::App& a, StudioPtr s, RawRequest request) {
        return ::library::reach_task<&library_admin::admin_upload>(a, std::move(s), std::move(request.body));
      },
      app, ::library::studio_param, raw));
  t.push_back(task_command(
      "admin_users", Windows::App,
      [](std::string q, shell::App& a, StudioPtr s) {
        return ::library::reach_task<&library_admin::admin_users>(a, std::move(s), std::move(q));
      },
      arg<Text>("q"), app, ::library::studio_param));
  // These three use opt, so a missing one arrives as nullopt. For the cursor that matters: a
  // listing without one starts the job cache afresh.
  t.push_back(task_command(
      "admin_videos", Windows::App,
      [](std::optional<std::string> q, std::optional<std::string> status, std::optional<std::string> cursor,
         shell::App& a, StudioPtr s) {
        return ::library::reach_task<&library_admin::admin_videos>(a, std::move(s), std::move(q), std::move(status),
                                                     std::move(cursor));
      },
      opt<Text>("q"), opt<Text>("status"), opt<Text>("cursor"), app, ::library::studio_param));
  return t;
}

}  // namespace library_admin
