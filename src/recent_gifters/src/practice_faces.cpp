/*
 * Gives the practice show its faces from the shared list, filling that list from the service only
 * when it is empty. practice_faces blocks its thread while a coroutine on the runtime fetches the
 * token and makes the requests. The results reach the caller through the list, not as a return
 * value of the coroutine.
 */
#include "recent_gifters/practice_faces.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_future.hpp>

#include "base/text.hpp"
#include "library/downloads.hpp"
#include "library/library.hpp"
#include "shell/app.hpp"
#include "shell/time_limit.hpp"

namespace recent_gifters {
namespace {

namespace asio = boost::asio;

bool own_gifter_clip(const api::Job& job) {
  // A clip with any of these marks is not a gifter's own clip, so its title must not be taken for
  // a gifter's name.
  return !job.sample && !job.sound && !job.power && !job.nameShield && !job.background && !job.hidden;
}

asio::awaitable<void> seed_studio(shell::App& app, library::Zovuzo& studio, RecentGifters& list,
                                  std::chrono::steady_clock::duration limit) {
  auto token = co_await library::token(studio, app.runtime().blocking_executor());
  if (!token) co_return;
  co_await seed_from_service(studio.api, std::move(*token), list, limit);
}

}  // namespace

std::vector<Face> faces_from_gifters(const std::vector<api::RecentGifter>& gifters) {
  std::vector<Face> faces;
  for (const api::RecentGifter& gifter : gifters) {
    if (!gifter.avatar) continue;
    if (auto face = Face::of(gifter.displayName, gifter.uniqueId, *gifter.avatar)) faces.push_back(std::move(*face));
  }
  return faces;
}

std::vector<Face> faces_from_jobs(const std::vector<api::Job>& jobs) {
  std::vector<Face> faces;
  for (const api::Job& job : jobs) {
    if (!own_gifter_clip(job) || !job.referenceUrl) continue;
    // The title is used only when gifterName is missing; a blank gifterName still wins and then
    // yields no face.
    const std::optional<std::string>& named = job.gifterName ? job.gifterName : job.title;
    if (!named) continue;
    const std::string_view text = base::trim_unicode(*named);
    // "@ana" becomes the handle "ana" with no name, while "Ana" becomes a name with no handle.
    const bool handle = text.starts_with('@');
    const std::string_view name = handle ? std::string_view() : text;
    const std::string_view handle_text = handle ? text.substr(1) : std::string_view();
    if (auto face = Face::of(name, handle_text, *job.referenceUrl)) faces.push_back(std::move(*face));
  }
  return faces;
}

asio::awaitable<void> seed_from_service(api::Api api, std::string token, RecentGifters& list,
                                        std::chrono::steady_clock::duration limit) {
  const auto gifters = co_await shell::within(api.recent_gifters(token), limit);
  // The first test asks whether an answer came within the limit, the second whether the request
  // succeeded.
  if (gifters && *gifters) list.seed(faces_from_gifters(**gifters));
  // Asks the list, not the answer: every gifter may have been refused, or a gift may have been
  // noted meanwhile.
  if (!list.faces().empty()) co_return;
  const auto page = co_await shell::within(api.jobs(token, std::nullopt, false), limit);
  if (page && *page) list.seed(faces_from_jobs((*page)->items));
}

std::vector<Face> practice_faces(shell::App& app, std::chrono::steady_clock::duration limit) {
  const auto list = app.try_state<RecentGifters>();
  if (!list) return {};
  if (auto faces = list->faces(); !faces.empty()) return faces;
  const auto studio = app.try_state<library::Zovuzo>();
  if (!studio) return {};
  try {
    // The coroutine holds references to the studio and the list, so waiting here also keeps both
    // locals in scope until it ends.
    asio::co_spawn(app.runtime().executor(), seed_studio(app, *studio, *list, limit), asio::use_future).get();
  } catch (const std::exception&) {
    // A stopping runtime drops the task; the list stays as it was.
  }
  return list->faces();
}

}  // namespace recent_gifters
