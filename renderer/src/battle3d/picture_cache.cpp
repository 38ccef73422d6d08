/*
 * Keeps a bounded list of pictures by link and fetches them on one worker thread. `want` answers
 * at once with a picture or null and queues the fetch; `pump` must be called to move finished
 * results into the list. The worker touches only the two channels and its own fetch function, so
 * the entries need no lock.
 */
#include "renderer/battle3d/picture_cache.hpp"

#include <algorithm>
#include <cmath>

#include "base/thread.hpp"
#include "renderer/battle3d/picture_links.hpp"
#include "stage_overlay/sample.hpp"

namespace renderer::battle3d {

std::chrono::seconds retry_delay(std::uint32_t failures) {
  // The wait doubles with each failure: 2, 4, 8, 16, 32 seconds, then 60 from the sixth on. Zero
  // counts as one.
  const std::uint32_t power = std::min<std::uint32_t>(std::max<std::uint32_t>(failures, 1), 6);
  return std::chrono::seconds(std::min<std::int64_t>(std::int64_t{1} << power, 60));
}

PictureCache::PictureCache(FetchPicture fetch, Options options)
    : options_(std::move(options)),
      requests_(std::make_shared<base::Channel<std::string>>()),
      results_(std::make_shared<base::Channel<Result>>()) {
  worker_ = base::spawn_thread_or_panic(
      "stage pictures", [requests = requests_, results = results_, fetch = std::move(fetch)] {
        while (auto link = requests->recv()) {
          auto bytes = fetch(*link);
          if (!results->send({std::move(*link), std::move(bytes)})) return;
        }
      });
}

PictureCache::~PictureCache() {
  // Both channels close before the join, because the worker's loop ends only when `recv` gives
  // nothing or `send` fails. A fetch under way is still waited for.
  requests_->close();
  results_->close();
  worker_.join();
}

std::size_t PictureCache::pending() const {
  return static_cast<std::size_t>(
      std::ranges::count(entries_, PictureState::Pending, [](const Entry& e) { return e.state; }));
}

bool PictureCache::fetching() const { return pending() > 0; }

PictureCache::Entry* PictureCache::find(std::string_view link) {
  auto it = std::ranges::find(entries_, link, [](const Entry& e) { return std::string_view(e.link); });
  return it == entries_.end() ? nullptr : &*it;
}

std::optional<std::pair<PictureState, std::uint32_t>> PictureCache::state(std::string_view link) const {
  auto it = std::ranges::find(entries_, link, [](const Entry& e) { return std::string_view(e.link); });
  if (it == entries_.end()) return std::nullopt;
  return std::pair{it->state, it->failures};
}

// Links of other kinds get no entry and never reach the worker.
bool PictureCache::admissible(std::string_view link) const {
  return is_local_gift_picture(link) || stage_overlay::sample::sample_number(link) || https_picture_link(link);
}

SharedPicture PictureCache::want(std::string_view link) {
  const bool room = pending() < kPendingPictures;
  if (Entry* entry = find(link)) {
    if (entry->state == PictureState::Ready) return entry->picture;
    if (entry->state == PictureState::Failed && room) {
      // A failed picture is retried only when someone wants it again after its delay; no timer
      // does it.
      const auto elapsed = std::chrono::floor<std::chrono::seconds>(options_.clock->now() - entry->failed_at);
      if (elapsed >= retry_delay(entry->failures)) {
        entry->state = PictureState::Pending;
        requests_->send(entry->link);
      }
    }
    return nullptr;
  }
  if (!room || !admissible(link)) return nullptr;
  // The oldest goes, even mid-fetch: its late result finds no entry.
  if (entries_.size() >= kPictureEntries) entries_.pop_front();
  entries_.push_back(Entry{std::string(link)});
  requests_->send(std::string(link));
  return nullptr;
}

std::vector<SharedPicture> PictureCache::want_all(std::span<const std::string> links) {
  std::vector<SharedPicture> out;
  out.reserve(links.size());
  for (const std::string& link : links) out.push_back(want(link));
  return out;
}

void PictureCache::pump(bool wait) {
  for (;;) {
    // With `wait`, each pass may block up to `result_wait` while something is pending; a timeout
    // ends the pump. Otherwise it only drains what has arrived.
    auto result = wait && fetching() ? results_->recv_timeout(options_.result_wait) : results_->try_recv();
    if (!result) return;
    take(std::move(*result));
  }
}

void PictureCache::take(Result result) {
  Entry* entry = find(result.first);
  if (!entry) return;
  std::optional<stage_overlay::draw::Image> image;
  std::vector<std::uint8_t> kept;
  if (auto& bytes = result.second) {
    // The fetch returns bare pixels of a square, so the side follows from the length: 16384 bytes
    // are 4096 pixels, a side of 64.
    const auto side = static_cast<std::uint32_t>(std::sqrt(static_cast<double>(bytes->size() / 4)));
    // The copy has to come before the bytes are moved into the image.
    if (options_.keep_rgba) kept = *bytes;
    image = stage_overlay::draw::Image::from_rgba(side, side, std::move(*bytes));
  }
  if (image) {
    entry->state = PictureState::Ready;
    entry->picture = std::make_shared<const Picture>(Picture{std::move(kept), std::move(*image)});
    return;
  }
  // The entry may not be pending: a link dropped mid-fetch and wanted again has two results on the
  // way, and the second finds the first one's state. The count then starts again at 1.
  entry->failures = entry->state == PictureState::Pending ? entry->failures + 1 : 1;
  entry->state = PictureState::Failed;
  entry->picture.reset();
  entry->failed_at = options_.clock->now();
}

}  // namespace renderer::battle3d
