#include "library/page_commands.hpp"

#include "library/downloads.hpp"
#include "library/live.hpp"

namespace library {
namespace {

using namespace router;
using namespace router::kinds;

using StudioPtr = std::shared_ptr<Zovuzo>;

// A download command: the clip `id` brought into the cache, answered with its path.
template <auto Body>
Command download(std::string_view name, Windows windows) {
  return task_command(
      name, windows, [](std::string id, shell::App& a, StudioPtr s) { return reach_task<Body>(a, std::move(s), std::move(id)); },
      arg<Text>("id"), app, studio_param);
}

}  // namespace

std::vector<Command> page_commands() {
  std::vector<Command> t;
  t.push_back(download<&library::admin_clip_download>("admin_clip_download", Windows::App));
  t.push_back(download<&library::battles_download>("battles_download", Windows::App));
  t.push_back(task_command(
      "battles_videos", Windows::App,
      [](shell::App& a, StudioPtr s) { return reach_task<&library::battles_videos>(a, std::move(s)); },
      app, studio_param));
  t.push_back(download<&library::clip_download>("clip_download", Windows::App));
  t.push_back(main_command(
      "jobs_refresh", Windows::App,
      [](std::shared_ptr<library::Zovuzo> s) {
        s->wake_up.notify();  // the watcher polls at once; the page hears from it by event
        return null_answer();
      },
      studio_param));
  t.push_back(task_command(
      "library_samples", Windows::App,
      [](shell::App& a, StudioPtr s) { return reach_task<&library::library_samples>(a, std::move(s)); }, app, studio_param));
  t.push_back(download<&library::sample_download>("sample_download", Windows::App));
  t.push_back(task_command(
      "live_avatar", Windows::App,
      [](std::string url, shell::App& a, StudioPtr s) { return reach_task<&library::live_avatar>(a, std::move(s), std::move(url)); },
      arg<Text>("url"), app, studio_param));
  t.push_back(task_command(
      "live_connect", Windows::App,
      [](std::optional<std::string> handle, shell::App& a, StudioPtr s) {
        return reach_task<&library::live_connect>(a, std::move(s), std::move(handle));
      },
      opt<Text>("uniqueId"), app, studio_param));
  t.push_back(task_command(
      "live_generate", Windows::App,
      [](api::LiveGenerate request, shell::App& a, StudioPtr s) {
        return reach_task<&library::live_generate>(a, std::move(s), std::move(request));
      },
      arg<Record<api::LiveGenerate>>("request"), app, studio_param));
  t.push_back(task_command(
      "live_status", Windows::App,
      [](std::string handle, shell::App& a, StudioPtr s) {
        return reach_task<&library::live_status>(a, std::move(s), std::move(handle));
      },
      arg<Text>("uniqueId"), app, studio_param));
  t.push_back(task_command(
      "live_gifter", Windows::App,
      [](std::string user_id, std::optional<std::string> handle, shell::App& a, StudioPtr s) {
        return reach_task<&library::live_gifter>(a, std::move(s), std::move(user_id), std::move(handle));
      },
      arg<Text>("tiktokUserId"), opt<Text>("uniqueId"), app, studio_param));
  return t;
}

}  // namespace library
