/*
 * Keeps the gifter list in memory and mirrors it to a JSON file. open reads the file back through
 * the same face rules that note and seed apply. note and seed change the list under its lock and
 * hand that lock to save, which numbers the change and writes a snapshot. clear takes a number
 * from the same counter, which is how save can tell that its snapshot is out of date.
 */
#include "recent_gifters/store.hpp"

#include <algorithm>
#include <array>

#include "base/files.hpp"
#include "json/parse.hpp"
#include "json/write.hpp"

namespace recent_gifters {
namespace {

// The order is also that of the three-string array form and of the arguments of Face::of.
constexpr std::array<std::string_view, 3> kKeys = {"name", "handle", "avatar"};

// The three strings of one element of the file, in key order.
std::optional<std::array<std::string_view, 3>> element(const json::Value& value) {
  // These views point into the parsed value, so they must be used while that document is alive.
  std::array<std::string_view, 3> parts;
  if (const json::Array* array = value.if_array()) {
    if (array->size() != 3) return std::nullopt;
    for (std::size_t i = 0; i < 3; ++i) {
      const json::String* text = (*array)[i].if_string();
      if (!text) return std::nullopt;
      parts[i] = text->view();
    }
    return parts;
  }
  const json::Object* object = value.if_object();
  if (!object) return std::nullopt;
  for (std::size_t i = 0; i < 3; ++i) {
    const json::Value* member = object->find(kKeys[i]);
    const json::String* text = member ? member->if_string() : nullptr;
    if (!text) return std::nullopt;
    parts[i] = text->view();
  }
  return parts;
}

}  // namespace

std::string to_file_text(const std::vector<Face>& faces) {
  json::Array array;
  for (const Face& face : faces) {
    json::Object object(json::KeyOrder::Document);
    object.set("name", face.name);
    object.set("handle", face.handle);
    object.set("avatar", face.avatar);
    array.push_back(std::move(object));
  }
  return json::to_text(json::Value(std::move(array)));
}

std::optional<std::vector<Face>> from_file_text(std::string_view text) {
  // A repeated key in an object makes the parse fail, and with it the whole file.
  const auto parsed = json::parse(text, {json::KeyOrder::Document, json::DuplicateKeys::Error});
  if (!parsed) return std::nullopt;
  const json::Array* array = parsed->if_array();
  if (!array) return std::nullopt;
  std::vector<Face> faces;
  for (const json::Value& value : *array) {
    const auto parts = element(value);
    if (!parts) return std::nullopt;
    if (faces.size() >= kKeptFaces) continue;  // the rest is still checked
    // A well-formed element that breaks a face rule is only left out, unlike a malformed one,
    // which voids the file.
    if (auto face = Face::of((*parts)[0], (*parts)[1], (*parts)[2])) faces.push_back(std::move(*face));
  }
  return faces;
}

std::shared_ptr<RecentGifters> RecentGifters::open(std::filesystem::path path) {
  std::vector<Face> list;
  if (const auto text = base::read_file(path))
    if (auto faces = from_file_text(*text)) list = std::move(*faces);
  // The constructor is private, so std::make_shared could not call it.
  return std::shared_ptr<RecentGifters>(new RecentGifters(std::move(path), std::move(list)));
}

bool RecentGifters::note(const stage_battle::Gift& gift) {
  auto face = Face::of(gift.user, gift.handle, gift.avatar);
  if (!face) return false;
  std::unique_lock held(list_mutex_);
  const auto known = std::ranges::find_if(list_, [&](const Face& entry) { return same_gifter(entry, *face); });
  if (known != list_.end()) {
    // An unchanged face ends here, so repeated gifts from one gifter do not write the file each
    // time.
    if (*known == *face) return false;
    *known = std::move(*face);
  } else {
    list_.insert(list_.begin(), std::move(*face));
    // The newest is at the front, so cutting 51 entries to 50 drops the oldest.
    if (list_.size() > kKeptFaces) list_.resize(kKeptFaces);
  }
  save(std::move(held));
  return true;
}

void RecentGifters::seed(const std::vector<Face>& faces) {
  std::unique_lock held(list_mutex_);
  if (!list_.empty()) return;
  for (const Face& given : faces) {
    if (list_.size() >= kKeptFaces) break;
    // Face is a plain struct that anyone can fill, so its rules are applied again here. Of two
    // faces of one gifter the first is kept.
    auto face = Face::of(given.name, given.handle, given.avatar);
    if (!face || std::ranges::any_of(list_, [&](const Face& entry) { return same_gifter(entry, *face); })) continue;
    list_.push_back(std::move(*face));
  }
  if (!list_.empty()) save(std::move(held));
}

void RecentGifters::clear() {
  std::uint64_t cleared = 0;
  {
    std::lock_guard held(list_mutex_);
    list_.clear();
    // Numbered under the list's lock, so each snapshot taken before the clear has a smaller
    // number.
    cleared = ++change_;
  }
  std::lock_guard saving(save_mutex_);
  on_disk_ = std::max(on_disk_, cleared);
  std::error_code ignored;
  std::filesystem::remove(path_, ignored);
}

std::vector<Face> RecentGifters::faces() const {
  std::lock_guard held(list_mutex_);
  return list_;
}

void RecentGifters::save(std::unique_lock<std::mutex> held) {
  const std::string text = to_file_text(list_);
  // Text and number belong to the same state, as both are taken before the unlock. If change 4 is
  // written before change 3 gets its turn, on_disk_ is 4 and change 3 is dropped.
  const std::uint64_t change = ++change_;
  held.unlock();
  std::lock_guard saving(save_mutex_);
  if (change <= on_disk_) return;  // a later save or a clear came first
  // Only a successful write moves on_disk_ forward. The file is readable and writable by its owner
  // alone.
  if (base::write_file_atomic(path_, text, std::filesystem::perms(0600))) on_disk_ = change;
}

}  // namespace recent_gifters
