// Heard gifts: learning their ids and recording those without a clip.
#include <algorithm>
#include <chrono>
#include <deque>

#include <boost/asio/post.hpp>
#include <fmt/format.h>

#include "base/files.hpp"
#include "base/log.hpp"
#include "base/text.hpp"
#include "json/parse.hpp"
#include "json/write.hpp"
#include "show_out/gift_choice.hpp"
#include "show_out/gift_powers.hpp"

namespace show_out::gift_powers {

struct Wanted {
  std::uint64_t id;
  std::string name;
};

// The wanted file's writer. Gifts wait in `queue`; one drain at a time runs
// on the blocking pool, so every read, change and write of the file is done
// before the next begins. Nothing is written until `blocking` is set.
struct WantedRecorder {
  // Guards every field below. It is held for queue changes but not during the file's reading and
  // writing.
  std::mutex mutex;
  std::filesystem::path file;
  boost::asio::any_io_executor blocking;
  std::deque<Wanted> queue;
  bool draining = false;
};

namespace {

// A list that reaches its limit is emptied whole instead of losing its oldest entry, which bounds
// memory with no bookkeeping.
constexpr std::size_t kMaxLearned = 1000;
constexpr std::size_t kMaxReported = 500;
constexpr std::size_t kMaxWanted = 500;

std::uint64_t now_ms() {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  // A clock set before the epoch gives 0, where the cast to unsigned would give an enormous time.
  if (since_epoch.count() < 0) return 0;
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count());
}

void drain(WantedRecorder& writer) {
  for (;;) {
    Wanted gift;
    std::filesystem::path file;
    {
      std::lock_guard lock(writer.mutex);
      if (writer.queue.empty()) {
        // Cleared under the same lock that saw the queue empty. A gift queued after that finds the
        // flag false and posts a new drain, so none is left waiting.
        writer.draining = false;
        return;
      }
      gift = std::move(writer.queue.front());
      writer.queue.pop_front();
      file = writer.file;
    }
    // Runs without the lock, so a thread that hears a gift never waits for the disk. A failed
    // write is logged and that gift is not queued again.
    if (auto written = add_wanted(file, gift.id, gift.name, now_ms()); !written)
      base::log_error(fmt::format("show: wanted gift clip not saved: {}", written.error()));
  }
}

void record(const std::shared_ptr<WantedRecorder>& writer, Wanted gift) {
  std::lock_guard lock(writer->mutex);
  if (!writer->blocking) return;
  writer->queue.push_back(std::move(gift));
  if (writer->draining) return;
  // Set before the post, so a second gift arriving before the drain starts joins the queue instead
  // of starting a parallel one. The posted lambda shares ownership of the writer, which therefore
  // outlives the lists if need be.
  writer->draining = true;
  boost::asio::post(writer->blocking, [writer] { drain(*writer); });
}

// Learns the name's id and decides, under the lock, whether to record it.
bool learn(Giftq& lists, std::string_view name, std::uint64_t gift_id) {
  if (gift_id != 0 && !name.empty()) {
    const auto known = std::ranges::find_if(lists.learned, [&](const Learned& gift) { return same(gift.name, name); });
    if (known != lists.learned.end()) {
      // The newest id wins for a name already known; names that differ only in case or underscores
      // count as one.
      known->id = gift_id;
    } else {
      if (lists.learned.size() >= kMaxLearned) lists.learned.clear();
      lists.learned.push_back({std::string(name), gift_id});
    }
  }
  const bool has_clip =
      std::ranges::any_of(lists.clips, [&](const GiftClip& clip) { return clip.id == gift_id; });
  // While no manifest is loaded, every gift would seem to lack a clip, so an empty list reports
  // nothing.
  if (has_clip || gift_id == 0 || is_shipped(gift_id) || lists.clips.empty()) return false;
  if (std::ranges::find(lists.reported, gift_id) != lists.reported.end()) return false;
  // After this reset an id can be reported a second time, but add_wanted leaves an entry that is
  // already in the file untouched.
  if (lists.reported.size() >= kMaxReported) lists.reported.clear();
  lists.reported.push_back(gift_id);
  return true;
}

}  // namespace

GiftLists::GiftLists() : recorder(std::make_shared<WantedRecorder>()) {}

void record_wanted_in(GiftLists& gifts, const std::filesystem::path& data_dir, boost::asio::any_io_executor blocking) {
  WantedRecorder& writer = *gifts.recorder;
  std::lock_guard lock(writer.mutex);
  // The first call wins and later ones change nothing. A set executor is the signal that the file
  // path is ready too, so both are written under one lock.
  if (writer.blocking) return;
  writer.file = data_dir / kWantedFile;
  writer.blocking = std::move(blocking);
}

void heard(GiftLists& gifts, std::string_view gift_name, std::uint64_t gift_id) {
  const std::string_view name = base::trim_unicode(gift_name);
  bool wanted = false;
  {
    std::lock_guard lock(gifts.mutex);
    wanted = learn(gifts.lists, name, gift_id);
  }
  // Runs after the lists' mutex is released, so it is never held together with the recorder's.
  if (wanted) record(gifts.recorder, {gift_id, std::string(name)});
}

std::expected<void, std::string> add_wanted(const std::filesystem::path& file, std::uint64_t gift_id,
                                            std::string_view gift_name, std::uint64_t at_ms) {
  // A file that is missing, unreadable or not a JSON object counts as empty and is replaced. This
  // read, change and write is not locked here, so calls for one file must not overlap; drain sees
  // to that.
  json::Object wanted;
  if (const auto text = base::read_file(file))
    if (auto document = json::parse(*text); document && document->if_object()) wanted = std::move(*document->if_object());

  const std::string key = std::to_string(gift_id);
  // The first name and time recorded for a gift are kept.
  if (wanted.contains(key)) return {};
  // With 500 entries present, the next new gift starts the file over and is its only entry.
  if (wanted.size() >= kMaxWanted) wanted = json::Object();
  json::Object entry;
  entry.append("name", std::string(gift_name));
  entry.append("at", at_ms);
  wanted.append(key, std::move(entry));
  return base::write_file_atomic(file, json::to_text(json::Value(std::move(wanted))));
}

}  // namespace show_out::gift_powers
