// The gift clip manifest task and the clip downloads, on the asynchronous runtime.
#include <algorithm>
#include <chrono>

#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <fmt/format.h>

#include "addresses/service.hpp"
#include "api/api.hpp"
#include "base/files.hpp"
#include "base/log.hpp"
#include "base/text.hpp"
#include "library/bounds.hpp"
#include "library/library.hpp"
#include "shell/app.hpp"
#include "show_out/gift_powers.hpp"

namespace show_out::gift_powers {
namespace {

namespace asio = boost::asio;
namespace fs = std::filesystem;

// Counted from the end of one refresh to the start of the next, so a slow refresh pushes the
// following one back.
constexpr std::chrono::seconds kRefreshEvery{600};

// The list is swapped whole under the lock, so a reader sees the old manifest or the new one and
// never a mixture.
void replace_clips(GiftLists& gifts, std::vector<GiftClip> clips) {
  std::lock_guard lock(gifts.mutex);
  gifts.lists.clips = std::move(clips);
}

// The received text travels with the parsed clips because refresh saves it to disk exactly as it
// came.
struct Manifest {
  std::string text;
  std::vector<GiftClip> clips;
};

// The manifest, when the media host answers with an accepted one. Its stated
// length and the body are both held to the manifest's limit, so an oversized
// answer is dropped without being read.
asio::awaitable<std::optional<Manifest>> fetch_manifest(const api::Api& api) {
  api::http::Request request;
  request.url = fmt::format("https://{}{}", addresses::kMediaHost, kManifestPath);
  request.byte_cap = kManifestLimit;
  api::http::Reply reply = co_await api.client().send(std::move(request));
  // A reply that ended early is rejected here, before its partial body can reach the parser.
  if (reply.ending != api::http::Ending::Complete) co_return std::nullopt;
  if (reply.head.status < 200 || reply.head.status > 299) co_return std::nullopt;
  if (!base::is_valid_utf8(reply.body)) co_return std::nullopt;
  auto clips = parse_manifest(reply.body);
  if (!clips) co_return std::nullopt;
  co_return Manifest{std::move(reply.body), std::move(*clips)};
}

// A missing file and an empty one both give 0; has_size tells them apart with its check for a
// regular file.
std::uint64_t size_or_zero(const fs::path& file) {
  std::error_code error;
  const auto size = fs::file_size(file, error);
  return error ? 0 : size;
}

bool has_size(const fs::path& file, std::uint64_t bytes) {
  std::error_code error;
  return fs::is_regular_file(file, error) && size_or_zero(file) == bytes;
}

// Takes the gift out of `in_flight` when its download task ends, however it ends.
struct InFlight {
  // Shared ownership keeps the lists alive for the destructor, which also runs if the coroutine is
  // destroyed before it finishes.
  std::shared_ptr<GiftLists> gifts;
  std::uint64_t gift_id;
  ~InFlight() {
    std::lock_guard lock(gifts->mutex);
    std::erase(gifts->lists.in_flight, gift_id);
  }
};

// Downloads one clip through its ".part" file; a file of another size than
// the manifest's is deleted. The reason a clip was not saved, if any.
asio::awaitable<std::optional<std::string>> save_clip(const api::Api& api, const GiftClip& clip, const fs::path& folder,
                                                      const library::CameraClip& on_camera) {
  const fs::path file = folder / (cache_id(clip.id) + ".mp4");
  const fs::path part = folder / (cache_id(clip.id) + ".part");
  // The right size is taken as proof that the clip is already saved. A file of any other size is
  // downloaded again and replaced by the rename below.
  if (has_size(file, clip.bytes)) co_return std::nullopt;
  if (auto made = base::create_private_dirs(folder); !made) co_return made.error();
  if (auto downloaded = co_await api.download_to(clip.url, part, clip.bytes); !downloaded)
    co_return downloaded.error().message;

  std::error_code error;
  // If the part file is missing, its size reads as 0 and the message says so. The result of the
  // removal is ignored, as the size mismatch is what gets reported.
  if (const std::uint64_t size = size_or_zero(part); size != clip.bytes) {
    fs::remove(part, error);
    co_return fmt::format("{} bytes, manifest says {}", size, clip.bytes);
  }
  // The final name appears only once the size is right, so nobody finds a half-written clip under
  // ".mp4". Both names are in the same folder, which lets the rename replace an older file in one
  // step.
  fs::rename(part, file, error);
  if (error) co_return error.message();
  library::make_room(folder, file, on_camera);
  co_return std::nullopt;
}

// The task outlives the call that spawned it, so its parameters are taken by value and live in the
// coroutine's frame. References here would dangle.
asio::awaitable<void> download(std::shared_ptr<GiftLists> gifts, api::Api api,
                               std::shared_ptr<const library::CameraClip> on_camera, GiftClip clip, fs::path folder) {
  // Built before the first suspension, so whichever way the task ends, the gift can be claimed
  // again.
  const InFlight flight{std::move(gifts), clip.id};
  if (auto reason = co_await save_clip(api, clip, folder, *on_camera))
    base::log_error(fmt::format("show: gift clip {} not saved: {}", clip.id, *reason));
}

// The manifest entry for the clip id, when it is one of the manifest's gifts.
std::optional<GiftClip> offered(GiftLists& gifts, std::string_view clip_id) {
  const auto gift_id = gift_id_of(clip_id);
  if (!gift_id) return std::nullopt;
  std::lock_guard lock(gifts.mutex);
  const auto& clips = gifts.lists.clips;
  const auto found = std::ranges::find(clips, *gift_id, &GiftClip::id);
  if (found == clips.end()) return std::nullopt;
  // Returns a copy, because the list may be replaced as soon as the lock is released.
  return *found;
}

// Marks the gift as downloading, unless it already is or left the manifest.
std::optional<GiftClip> claim(GiftLists& gifts, std::uint64_t gift_id) {
  std::lock_guard lock(gifts.mutex);
  Giftq& lists = gifts.lists;
  const auto found = std::ranges::find(lists.clips, gift_id, &GiftClip::id);
  if (found == lists.clips.end() || std::ranges::find(lists.in_flight, gift_id) != lists.in_flight.end())
    return std::nullopt;
  // The check and the mark share one lock, so two callers cannot both start the same download. A
  // successful claim must be followed by download, whose InFlight removes the mark.
  lists.in_flight.push_back(gift_id);
  return *found;
}

}  // namespace

std::shared_ptr<GiftLists> gifts_of(shell::App& app) { return app.state_or_make<GiftLists>(); }

asio::awaitable<void> start(shell::App& app) {
  const auto data_dir = app.app_data_dir();
  // Without a data folder the task ends here, and neither the saved manifest nor a refresh is ever
  // loaded by it.
  if (!data_dir) co_return;
  GiftLists& gifts = *gifts_of(app);
  // The recorder must be ready before any clips are listed. With clips but no recorder, learn
  // would mark a heard gift as reported and record would then drop it.
  record_wanted_in(gifts, *data_dir, app.runtime().blocking_executor());
  // The manifest saved last time serves until the first refresh succeeds. One that cannot be read
  // or parsed is passed over.
  if (const auto saved = base::read_file(*data_dir / kManifestFile))
    if (auto clips = parse_manifest(*saved)) replace_clips(gifts, std::move(*clips));

  const api::Api api = app.state<library::Zovuzo>().api;
  asio::steady_timer timer(co_await asio::this_coro::executor);
  for (;;) {
    co_await refresh(app, api, *data_dir);
    timer.expires_after(kRefreshEvery);
    // Cancelling the timer makes this wait throw, which is how the endless loop can end.
    co_await timer.async_wait(asio::use_awaitable);
  }
}

asio::awaitable<void> refresh(shell::App& app, const api::Api& api, const fs::path& data_dir) {
  const std::shared_ptr<GiftLists> gifts = gifts_of(app);
  if (auto manifest = co_await fetch_manifest(api)) {
    // A failed save is only logged, and the new clips are still put to use in memory.
    if (auto saved = base::write_file_atomic(data_dir / kManifestFile, manifest->text); !saved)
      base::log_error(fmt::format("show: gift clip manifest not saved: {}", saved.error()));
    replace_clips(*gifts, std::move(manifest->clips));
  } else {
    // The previous clip list stays in place after a failure, and the prefetch below still runs
    // with it.
    base::log_error("show: gift clip manifest not refreshed");
  }

  const auto folder = library::clips_folder(data_dir);
  std::vector<std::uint64_t> ahead;
  {
    std::lock_guard lock(gifts->mutex);
    // The ids are copied under the lock, which is released before fetch_missing takes it again for
    // each clip.
    ahead = gifts->lists.prefetch();
  }
  std::vector<std::string> clip_ids;
  for (const std::uint64_t gift_id : ahead) clip_ids.push_back(cache_id(gift_id));
  fetch_missing(app, clip_ids, folder);
}

// Starts downloads and returns without waiting for them. An id is skipped if it is not in the
// manifest, if a file of the listed size is already there, or if its download is running.
void fetch_missing(shell::App& app, const std::vector<std::string>& clip_ids, const fs::path& clips_dir) {
  const std::shared_ptr<GiftLists> gifts = gifts_of(app);
  for (const std::string& clip_id : clip_ids) {
    const auto listed = offered(*gifts, clip_id);
    if (!listed) continue;
    if (has_size(clips_dir / (clip_id + ".mp4"), listed->bytes)) continue;
    // The disk was checked without the lock, so claim looks at the list again and returns the
    // current entry. An id given twice is claimed once while its first download is still running.
    auto clip = claim(*gifts, listed->id);
    if (!clip) continue;
    const library::Zovuzo& studio = app.state<library::Zovuzo>();
    app.runtime().spawn(download(gifts, studio.api, studio.camera_clip, std::move(*clip), clips_dir));
  }
}

}  // namespace show_out::gift_powers
