/*
 * Fills the clips folder with the small files that go beside clips: posters, sounds and gift
 * icons. A fetch answers from disk when the final file exists; otherwise it downloads to a part
 * file in the same folder and renames it, so a half-written file does not appear under the final
 * name. Failures become empty entries rather than errors. The list functions run these fetches as
 * a batch, trim the folder afterwards, and pair the results with their jobs by index.
 */
#include "library/clip_cache.hpp"

#include <system_error>
#include <utility>

#include "api/rules.hpp"
#include "base/files.hpp"
#include "base/text.hpp"
#include "library/batch.hpp"
#include "library/bounds.hpp"
#include "library/library.hpp"

namespace library {
namespace {

namespace fs = std::filesystem;
using Found = std::optional<fs::path>;

// Download limits in bytes: 4 MiB for a poster, 10 MiB for a sound and 512 KiB for an icon.
constexpr std::uint64_t kPosterBytes = 4ull << 20;
constexpr std::uint64_t kSoundBytes = 10ull << 20;
constexpr std::uint64_t kIconBytes = 512ull << 10;

bool made(const fs::path& folder) { return base::create_private_dirs(folder).has_value(); }

std::optional<std::string_view> sound_extension(std::string_view url) {
  // The match is case-sensitive and at the very end of the URL: "a.mp3" gives "mp3", while "a.MP3"
  // or "a.mp3?x=1" gives nothing and the sound is skipped.
  for (std::string_view extension : {"mp3", "m4a"})
    if (url.ends_with("." + std::string(extension))) return extension;
  return std::nullopt;
}

std::optional<std::string> found_text(const Found& path) {
  if (!path) return std::nullopt;
  return base::to_valid_utf8(path->native());
}

// The final file when it is there, else `url` downloaded through `part` and
// moved to it. Callers hold the final file's lock.
boost::asio::awaitable<Found> fetch_side_file(const api::Api& api, const fs::path& folder, fs::path final_file,
                                              fs::path part, std::string url, std::uint64_t limit) {
  // Checked under the caller's lock: a task that waited while another fetched the same file finds
  // it here and downloads nothing.
  if (base::regular_file(final_file)) co_return final_file;
  if (!made(folder)) co_return std::nullopt;
  if (!co_await api.download_to(std::move(url), part, limit)) co_return std::nullopt;
  std::error_code error;
  fs::rename(part, final_file, error);
  if (error) co_return std::nullopt;
  co_return final_file;
}

}  // namespace

boost::asio::awaitable<Found> fetch_poster(api::Api api, fs::path folder, api::Job job, PosterParts& parts) {
  // The id becomes part of a file name, so it is checked before any path is built from it.
  if (!api::valid_id(job.id)) co_return std::nullopt;
  const fs::path poster = folder / (job.id + ".still.webp");
  if (base::regular_file(poster)) co_return poster;
  if (!job.stillUrl || !made(folder)) co_return std::nullopt;
  // No lock is taken for posters. Two fetches of one job may both download, but into separate part
  // files, and the renames lead to the same poster.
  const fs::path part = parts.next(folder, job.id);
  const auto downloaded = co_await api.download_to(*job.stillUrl, part, kPosterBytes);
  std::error_code ignored;
  if (downloaded) fs::rename(part, poster, ignored);
  // Clears what a failed download or rename left behind; after a successful rename there is
  // nothing at this path and the call does nothing.
  fs::remove(part, ignored);
  // The rename's error was ignored, so the poster's presence decides: one placed by a parallel
  // fetch counts as well.
  if (!downloaded || !base::regular_file(poster)) co_return std::nullopt;
  co_return poster;
}

// Sound and icon part files are named per item, so each is written under its
// final file's lock.
boost::asio::awaitable<Found> fetch_sound(api::Api api, fs::path folder, api::Job job,
                                          shell::KeyedLock& side_file_locks) {
  if (!job.sound || job.status != "ready" || !api::valid_id(job.id) || !job.resultUrl) co_return std::nullopt;
  const auto extension = sound_extension(*job.resultUrl);
  if (!extension) co_return std::nullopt;
  fs::path sound = folder / (job.id + "." + std::string(*extension));
  // Held until the coroutine ends, so the check for the file, the download and the rename happen
  // as one step for this sound.
  const auto held = co_await side_file_locks.lock(sound.native());
  fs::path part = folder / (job.id + ".sound.part");
  auto found = co_await fetch_side_file(api, folder, std::move(sound), std::move(part), std::move(*job.resultUrl),
                                        kSoundBytes);
  co_return found;
}

boost::asio::awaitable<Found> fetch_gift_icon(api::Api api, fs::path folder, api::LiveGift gift,
                                              shell::KeyedLock& side_file_locks) {
  const std::string name = "gift-" + std::to_string(gift.id);
  fs::path icon = folder / (name + ".icon");
  const auto held = co_await side_file_locks.lock(icon.native());
  // Looked up before the link is needed, so a gift without an icon link still gets an icon fetched
  // earlier.
  if (base::regular_file(icon)) co_return icon;
  if (!gift.iconUrl) co_return std::nullopt;
  fs::path part = folder / (name + ".part");
  auto found = co_await fetch_side_file(api, folder, std::move(icon), std::move(part), std::move(*gift.iconUrl),
                                        kIconBytes);
  co_return found;
}

boost::asio::awaitable<std::vector<std::optional<std::string>>> posters(api::Api api, fs::path folder,
                                                                        std::vector<api::Job> jobs, PosterParts& parts,
                                                                        std::chrono::milliseconds poster_limit) {
  const auto found = co_await batch::run<api::Job>(&fetch_poster, api, folder, std::move(jobs), poster_limit, parts);
  evict(folder, kKeptPosters, "webp");
  sweep_poster_parts(folder, kPosterPartAge);
  std::vector<std::optional<std::string>> texts;
  texts.reserve(found.size());
  for (const Found& poster : found) texts.push_back(found_text(poster));
  co_return texts;
}

boost::asio::awaitable<std::vector<Clip>> clips(api::Api api, fs::path folder, std::vector<api::Job> jobs,
                                                PosterParts& parts, std::chrono::milliseconds poster_limit) {
  // The jobs are passed as a copy because the loop below still needs them, and found[i] belongs to
  // jobs[i].
  const auto found = co_await posters(api, folder, jobs, parts, poster_limit);
  std::vector<Clip> listed;
  listed.reserve(jobs.size());
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    // Must come before the next line, which moves the job and its id away.
    const Found local = cached(folder, jobs[i].id);
    listed.push_back({std::move(jobs[i]), found_text(local), found[i]});
  }
  co_return listed;
}

boost::asio::awaitable<std::vector<Clip>> sound_clips(api::Api api, fs::path folder, std::vector<api::Job> jobs,
                                                      shell::KeyedLock& side_file_locks,
                                                      std::chrono::milliseconds sound_limit) {
  const auto sounds = co_await batch::run<api::Job>(&fetch_sound, api, folder, jobs, sound_limit, side_file_locks);
  // The two extensions are trimmed separately, so the folder may hold up to kKeptSounds files of
  // each.
  evict(folder, kKeptSounds, "mp3");
  evict(folder, kKeptSounds, "m4a");
  std::vector<Clip> listed;
  for (std::size_t i = 0; i < jobs.size(); ++i)
    if (sounds[i]) listed.push_back({std::move(jobs[i]), found_text(sounds[i]), std::nullopt});
  co_return listed;
}

std::vector<api::Job> library_view(std::vector<api::Job> jobs, bool hidden) {
  std::erase_if(jobs, [hidden](const api::Job& job) {
    // A sample is not put away whatever its hidden value: a sample marked "archived" appears when
    // `hidden` is false, while an ordinary job marked so appears when it is true.
    const bool put_away = !job.sample && (job.hidden == "archived" || job.hidden == "deleted");
    return put_away != hidden;
  });
  return jobs;
}

}  // namespace library
