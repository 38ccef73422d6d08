#pragma once
// The faces of the streamer's recent battle gifters, newest first, at most
// 50, kept in a file of the application data folder. One lock guards the
// list and is released before any file is touched; saves take turns under a
// lock of their own, and a save older than the last one written or than the
// last `clear` writes nothing, so a cleared list never comes back from disk.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "recent_gifters/face.hpp"
#include "stage_battle/battle.hpp"

namespace recent_gifters {

inline constexpr std::size_t kKeptFaces = 50;

// The list's file text: a compact array of {"name","handle","avatar"} objects.
std::string to_file_text(const std::vector<Face>& faces);
// The faces of a file's text, each element an object with the three keys as
// strings in any order (others ignored) or an array of exactly three
// strings; none when any element or the text breaks that.
std::optional<std::vector<Face>> from_file_text(std::string_view text);

class RecentGifters {
 public:
  // The list of the file at `path` (faces that break a rule left out, at
  // most 50); empty when the file is missing or unreadable.
  static std::shared_ptr<RecentGifters> open(std::filesystem::path path);

  // Notes the gifter of a battle gift: a new one goes to the front, a known
  // one whose face changed is replaced where it stands. Whether the list
  // changed (and a save was tried).
  bool note(const stage_battle::Gift& gift);
  // Fills an empty list with the acceptable, different faces, in order.
  void seed(const std::vector<Face>& faces);
  // Empties the list and deletes its file.
  void clear();
  std::vector<Face> faces() const;

  const std::filesystem::path& path() const { return path_; }

 private:
  explicit RecentGifters(std::filesystem::path path, std::vector<Face> list)
      : path_(std::move(path)), list_(std::move(list)) {}
  // Builds the text under `held` (the list's lock), releases it, then writes.
  void save(std::unique_lock<std::mutex> held);

  const std::filesystem::path path_;
  mutable std::mutex list_mutex_;
  std::vector<Face> list_;   // guarded by list_mutex_
  std::uint64_t change_ = 0; // guarded by list_mutex_: the number of the last change
  std::mutex save_mutex_;
  std::uint64_t on_disk_ = 0;  // guarded by save_mutex_: the change last written or cleared
};

}  // namespace recent_gifters
