#pragma once
// `PictureCache`: square pictures of avatars and gift icons by link, fetched
// on one worker thread so that drawing never waits for the network or a
// decoder. The first `want` queues a fetch and answers nothing; a later one,
// after `pump` took the result in, answers the picture. Failures are retried
// with back-off; at most 32 links are kept and fewer than 8 fetched at once.
// A cache belongs to one thread; dropping it ends its worker once the fetch
// in hand is done.
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "base/channel.hpp"
#include "base/clock.hpp"
#include "stage_overlay/draw/image.hpp"

namespace renderer::battle3d {

// Immutable once made; other threads may keep it after the cache let it go.
struct Picture {
  std::vector<std::uint8_t> rgba;  // straight RGBA, only when the cache keeps it
  stage_overlay::draw::Image image;
};
using SharedPicture = std::shared_ptr<const Picture>;

using FetchPicture = std::function<std::optional<std::vector<std::uint8_t>>(const std::string& link)>;

enum class PictureState : std::uint32_t { Pending, Ready, Failed };

inline constexpr std::size_t kPictureEntries = 32;
inline constexpr std::size_t kPendingPictures = 8;  // fetches admitted only while fewer are pending

// Seconds before the retry of a link that failed `failures` times in a row:
// 2, 4, 8, 16, 32, then 60.
std::chrono::seconds retry_delay(std::uint32_t failures);

class PictureCache {
 public:
  struct Options {
    bool keep_rgba = false;
    std::shared_ptr<base::Clock> clock = base::system_clock();  // a failed link's rest
    std::chrono::milliseconds result_wait{20000};  // longest wait per result in `pump(true)`
  };

  PictureCache(FetchPicture fetch, Options options);
  ~PictureCache();
  PictureCache(const PictureCache&) = delete;
  PictureCache& operator=(const PictureCache&) = delete;

  // The picture when it is ready; otherwise queues what may be queued and
  // answers nothing. Never blocks.
  SharedPicture want(std::string_view link);
  std::vector<SharedPicture> want_all(std::span<const std::string> links);

  // Takes finished fetches in. With `wait`, keeps waiting (up to the result
  // wait for each) while anything is pending.
  void pump(bool wait);

  // True while a fetch is queued or running.
  bool fetching() const;
  std::size_t size() const { return entries_.size(); }
  // The state of the link's entry and its count of failures in a row.
  std::optional<std::pair<PictureState, std::uint32_t>> state(std::string_view link) const;

 private:
  struct Entry {
    std::string link;
    PictureState state = PictureState::Pending;
    std::uint32_t failures = 0;
    SharedPicture picture;
    std::chrono::steady_clock::time_point failed_at;
  };
  using Result = std::pair<std::string, std::optional<std::vector<std::uint8_t>>>;

  std::size_t pending() const;
  Entry* find(std::string_view link);
  bool admissible(std::string_view link) const;
  void take(Result result);

  Options options_;
  std::shared_ptr<base::Channel<std::string>> requests_;
  std::shared_ptr<base::Channel<Result>> results_;
  std::deque<Entry> entries_;
  std::thread worker_;
};

}  // namespace renderer::battle3d
