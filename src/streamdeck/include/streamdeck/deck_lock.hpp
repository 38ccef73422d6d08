#pragma once
// The deck lock: one instance of the studio at a time may open keypads. It is
// an advisory lock on `zarnell-studio-deck.lock` in a folder private to the
// user, one per user and not per profile, so instances of two profiles
// exclude each other as well. The runner takes it before it opens a keypad
// and keeps the guard as long as the keypad is open.
#include <filesystem>
#include <optional>
#include <string_view>
#include <utility>

#include "base/owned_fd.hpp"
#include "base/user_dirs.hpp"

namespace streamdeck {

inline constexpr char kDeckLockName[] = "zarnell-studio-deck.lock";

// Owns the open, locked lock file, or nothing when the lock could not be used
// (decks then run without it). Dropping it closes the file, which releases
// the lock.
class DeckLockGuard {
 public:
  // A guard that holds no lock.
  static DeckLockGuard without_lock() { return DeckLockGuard(base::OwnedFd()); }

  // Whether this guard holds the lock (rather than standing in for it).
  bool locked() const { return static_cast<bool>(fd_); }

 private:
  friend std::optional<DeckLockGuard> take_deck_lock_in(const std::optional<std::filesystem::path>& dir);
  explicit DeckLockGuard(base::OwnedFd fd) : fd_(std::move(fd)) {}
  base::OwnedFd fd_;
};

// The private folder of the lock: XDG_RUNTIME_DIR when it is an absolute path
// to a folder of this user's that nobody else may enter; otherwise base's
// temporary folder of the user, `zarnell-studio-deck-<uid>` inside TMPDIR
// (when absolute) or /tmp, made 0700 when missing and checked the same way.
// None when neither folder passes.
std::optional<std::filesystem::path> deck_lock_dir(const base::UserEnv& env);

// Takes the lock in `dir`: a locked guard; a guard without a lock when there
// is no folder or the file cannot be opened there; none (busy) when another
// process holds it. The file is never written, truncated or deleted.
std::optional<DeckLockGuard> take_deck_lock_in(const std::optional<std::filesystem::path>& dir);

// `take_deck_lock_in` the folder this process's environment gives.
std::optional<DeckLockGuard> take_deck_lock();

}  // namespace streamdeck
