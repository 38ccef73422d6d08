#include "jobs_watch/run.hpp"

#include <memory>

#include "jobs_watch/poll.hpp"
#include "shell/app.hpp"

namespace jobs_watch {
namespace {

class StudioSurroundings final : public Surroundings {
 public:
  StudioSurroundings(shell::App& app, std::shared_ptr<library::Zovuzo> studio)
      : app_(app), studio_(std::move(studio)) {}

  boost::asio::any_io_executor blocking() override { return app_.runtime().blocking_executor(); }
  std::expected<std::filesystem::path, api::ApiError> clips_dir() override { return library::clips_dir(app_); }
  void emit(std::string_view event, const std::string& payload) override { app_.emit(event, payload); }
  // The watcher's surroundings live as long as the process, and the studio too.
  void cache(api::Job job) override { app_.runtime().spawn(cache_in_background(*studio_, *this, std::move(job))); }

 private:
  shell::App& app_;
  std::shared_ptr<library::Zovuzo> studio_;
};

}  // namespace

boost::asio::awaitable<void> run(shell::App& app) {
  const auto studio = app.try_state<library::Zovuzo>();
  if (!studio) co_return;
  StudioSurroundings around(app, studio);
  co_await watch(*studio, around);
}

}  // namespace jobs_watch
