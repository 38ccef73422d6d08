/*
 * Keeps the deck to one holder at a time through an exclusive flock on a file in a private
 * per-user folder. The runtime folder is preferred, with one under the temp folder as the
 * fallback. If no folder or file can be had, the caller gets a guard without a lock; an empty
 * result means that flock failed.
 */
#include "streamdeck/deck_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "base/private_dir.hpp"
#include "base/user_dirs.hpp"

namespace streamdeck {
namespace {

namespace fs = std::filesystem;

bool is_private(const fs::path& dir) {
  // Refuse, never tighten: a folder others may enter was not made by us.
  return base::check_private_dir(dir, base::OpenFolder::refuse).has_value();
}

}  // namespace

std::optional<fs::path> deck_lock_dir(const base::UserEnv& env) {
  if (const auto runtime = base::runtime_dir(env); runtime && is_private(*runtime)) return runtime;
  const fs::path dir = base::temp_user_folder("zarnell-studio-deck", env);
  // An existing entry is judged as it is, whoever made it.
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return std::nullopt;
  if (!is_private(dir)) return std::nullopt;
  return dir;
}

std::optional<DeckLockGuard> take_deck_lock_in(const std::optional<fs::path>& dir) {
  if (!dir) return DeckLockGuard::without_lock();
  const fs::path path = *dir / kDeckLockName;
  base::OwnedFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!fd) return DeckLockGuard::without_lock();
  // LOCK_NB fails at once instead of waiting for the holder. The lock goes with the open file, so
  // the guard must keep the descriptor.
  if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return std::nullopt;
  return DeckLockGuard(std::move(fd));
}

std::optional<DeckLockGuard> take_deck_lock() {
  return take_deck_lock_in(deck_lock_dir(base::UserEnv::of_process()));
}

}  // namespace streamdeck
