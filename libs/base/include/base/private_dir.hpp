#pragma once
// The check that a folder holding sockets or user data is private to this user.
#include <expected>
#include <filesystem>
#include <optional>
#include <sys/types.h>

namespace base {

enum class PrivateDirFault {
  unreadable,      // cannot be looked at (missing, no access); `error` holds errno
  not_a_folder,    // a file or a symbolic link, even one to a private folder
  other_owner,     // owned by another user
  open_to_others,  // others may enter it (and it was not, or could not be, made private)
};

struct PrivateDirProblem {
  PrivateDirFault fault;
  int error = 0;
};

// What to do with a folder of the user's own that others may enter.
enum class OpenFolder { refuse, make_private };

// Checks that `dir` is a real folder (not a symbolic link) owned by this user
// with no access for anyone else. The checks and a tightening run through one
// descriptor opened without following a link, so that a folder swapped in
// meanwhile is never the one judged or changed. On success, gives the mode the
// folder had when it was made private here (nothing when it already was).
std::expected<std::optional<mode_t>, PrivateDirProblem> check_private_dir(const std::filesystem::path& dir,
                                                                         OpenFolder open_folder);

}  // namespace base
