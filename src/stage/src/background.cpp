#include "stage/background.hpp"

#include <cstdio>
#include <memory>

#include <fmt/format.h>

#include "api/signed_out.hpp"
#include "base/log.hpp"
#include "json/path.hpp"
#include "library/library.hpp"
#include "shell/app.hpp"
#include "shell/keyed_lock.hpp"
#include "stage/catalog_fetch.hpp"
#include "stage/stage.hpp"
#include "stage_output/media.hpp"
#include "stage_output/media_fetch.hpp"
#include "stage_world/world.hpp"

namespace stage {
namespace {

namespace fs = std::filesystem;
using Done = std::expected<void, api::ApiError>;
using Clip = std::expected<fs::path, api::ApiError>;

bool is_file(const fs::path& path) {
  std::error_code ignored;
  return fs::is_regular_file(path, ignored);
}

std::string text_at(const json::Value& value, std::initializer_list<std::string_view> path) {
  const json::Value* found = json::find(value, path);
  const json::String* text = found ? found->if_string() : nullptr;
  return text ? std::string(*text) : std::string();
}

stage_output::MediaItem media_item(const Item& item) { return {item.id, item.url, item.sha256, item.size}; }

// The clip of the user's library with this job id: from the clip cache, else
// through the device token, the job and the clip download.
boost::asio::awaitable<Clip> library_clip(shell::App& app, const Stage& stage, library::Zovuzo& studio,
                                          const std::string& id) {
  const fs::path clips = library::clips_folder(stage.data_dir());
  if (auto cached = library::cached(clips, id)) co_return *cached;
  // The store may block on the system keychain. References only: g++ 12
  // destroys a closure handed into a co_await expression twice.
  const token_store::TokenStore& store = *studio.token_store;
  const auto token = co_await app.runtime().blocking([&store] { return store.get(); });
  if (!token) co_return std::unexpected(token.error());
  if (!*token) co_return std::unexpected(api::signed_out());
  const auto job = co_await studio.api.job(**token, id);
  if (!job) co_return std::unexpected(job.error());
  auto fetched = co_await studio.fetch_clip(clips, *job);
  co_return fetched;
}

boost::asio::awaitable<Done> fetch_catalogue_loop(shell::App& app, Stage& stage, const stage_output::FetchContext& context,
                                                  const std::string& id) {
  const auto loop = stage_output::loop_path(context.assets, id);
  if (loop && is_file(*loop)) co_return Done{};
  const auto item = co_await entry(app, CatalogList::Loops, id);
  if (!item) co_return std::unexpected(item.error());
  const auto held = co_await stage.output().download_lock().lock();
  const stage_output::MediaItem media = media_item(*item);
  auto fetched = co_await stage_output::fetch_loop(context, media);
  if (fetched) stage_output::evict_loops(context.assets, id);
  co_return fetched;
}

boost::asio::awaitable<Done> fetch_catalogue_world(shell::App& app, Stage& stage,
                                                   const stage_output::FetchContext& context, const std::string& id) {
  Done fetched;
  if (const auto item = co_await entry(app, CatalogList::Worlds, id); !item) {
    fetched = std::unexpected(item.error());
  } else {
    const auto held = co_await stage.output().download_lock().lock();
    const stage_output::MediaItem media = media_item(*item);
    fetched = co_await stage_output::fetch_world(context, media);
  }
  // An installed earlier version keeps the stage showing it.
  if (const auto world = stage_world::world_dir(context.assets, id); !fetched && world && is_file(*world / "scene.json"))
    co_return Done{};
  co_return fetched;
}

// A library clip as a loop. Placing takes the download lock, so that two runs
// never copy to the same ".part" file; the clip's own download does not.
boost::asio::awaitable<Done> place_library_loop(shell::App& app, Stage& stage, library::Zovuzo& studio,
                                                const fs::path& assets, const std::string& id) {
  const auto loop = stage_output::loop_path(assets, id);
  if (loop && is_file(*loop)) co_return Done{};
  const auto clip = co_await library_clip(app, stage, studio, id);
  if (!clip) co_return std::unexpected(clip.error());
  const auto held = co_await stage.output().download_lock().lock();
  if (loop && is_file(*loop)) co_return Done{};
  if (!stage_output::place_loop(assets, id, *clip)) co_return std::unexpected(stage_output::not_saved());
  stage_output::evict_loops(assets, id);
  co_return Done{};
}

// One lock per shield id, so that two runs never copy the same shield at once.
// Kept with the app's state, which the app lets go only after the tasks that
// wait on it have gone with its runtime.
struct ShieldLocks : shell::KeyedLock {};

boost::asio::awaitable<Done> place_shield(shell::App& app, Stage& stage, library::Zovuzo& studio,
                                          const fs::path& target, const std::string& id) {
  // Named before the wait: g++ 12 destroys a temporary around co_await twice.
  shell::KeyedLock& locks = *app.state_or_make<ShieldLocks>();
  const auto held = co_await locks.lock(id);
  if (is_file(target)) co_return Done{};
  const auto clip = co_await library_clip(app, stage, studio, id);
  if (!clip) co_return std::unexpected(clip.error());
  if (!stage_output::place_shield(stage.output().assets_folder(), id, *clip))
    co_return std::unexpected(library::cache_failure());
  co_return Done{};
}

}  // namespace

boost::asio::awaitable<std::expected<Item, api::ApiError>> entry(shell::App& app, CatalogList list, std::string id) {
  const auto catalogue = co_await catalog(app);
  if (!catalogue) co_return std::unexpected(catalogue.error());
  const auto& items = list == CatalogList::Loops ? catalogue->loops : catalogue->worlds;
  for (const Item& item : items)
    if (item.id == id) co_return item;
  co_return std::unexpected(stage_output::gone());
}

boost::asio::awaitable<Done> background(shell::App& app) {
  const auto stage = app.try_state<Stage>();
  const auto studio = app.try_state<library::Zovuzo>();
  if (!stage || !studio) co_return Done{};
  const json::Value settings = stage->snapshot().settings;
  const json::Value* choice = json::find(settings, {"monitor", "background"});
  const std::string kind = choice ? text_at(*choice, {"kind"}) : std::string();
  const std::string id = choice ? text_at(*choice, {"id"}) : std::string();
  stage_output::Output& output = stage->output();
  const stage_output::FetchContext context{
      media_base(), output.assets_folder(), studio->api.client(),
      [&output](std::uint64_t done, std::uint64_t total) { output.progress(done, total); },
      app.runtime().blocking_executor()};
  if (kind == "loop") co_return co_await fetch_catalogue_loop(app, *stage, context, id);
  if (kind == "world") co_return co_await fetch_catalogue_world(app, *stage, context, id);
  if (kind == "ai") co_return co_await place_library_loop(app, *stage, *studio, context.assets, id);
  co_return Done{};
}

boost::asio::awaitable<void> shield(shell::App& app) {
  const auto stage = app.try_state<Stage>();
  const auto studio = app.try_state<library::Zovuzo>();
  if (!stage || !studio) co_return;
  const std::string id = text_at(stage->shown(), {"monitor", "nickname", "shield"});
  const auto target = stage_output::shield_path(stage->output().assets_folder(), id);
  if (!target || is_file(*target)) co_return;
  if (const auto placed = co_await place_shield(app, *stage, *studio, *target, id); !placed)
    base::log_error(fmt::format("stage shield failed: {}", placed.error().code));
}

}  // namespace stage
