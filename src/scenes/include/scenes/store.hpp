#pragma once
// The scene store: one scene file per signed-in account ("scenes/<key>.json"
// in the application data folder) and a guest file while nobody is signed
// in, and the list last published to the compose loop.
//
// One studio's store state is a `Store` kept with the app's state
// (`store_of`); the compose loop and the live switch are handed it. Two short
// locks guard it: which file is current, and the published list with its
// generation; they are never held together. A third lock serialises the
// writers of the scene file (the commands, the show modes' edits and the
// account switch): each loads, changes, saves and publishes under it, so no
// list older than one already published is ever published.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "scenes/scene.hpp"

namespace shell {
class App;
}

namespace scenes {

inline constexpr std::size_t kMaxFileBytes = 4'194'304;
inline constexpr std::string_view kSaveFailed = "Scenes could not be saved on this computer. Try again.";
inline constexpr std::string_view kTooBig = "This scene is too big to save. Remove some things and try again.";

// Which scene file is current: not yet known (until the first account status
// or sign-out: the last signed-in account's file, by the marker), the guest
// file, or an account's file by its key.
struct NotYetKnown {
  friend bool operator==(NotYetKnown, NotYetKnown) = default;
};
struct Guest {
  friend bool operator==(Guest, Guest) = default;
};
using Current = std::variant<NotYetKnown, Guest, std::string>;

// Who is signed in, as the scene files are told apart.
struct Account {
  std::string email;
  std::string tiktok;  // the linked TikTok username, empty without one
};

// 64 lower-case hex digits: the SHA-256 digest of the e-mail, "|" and the
// TikTok username, each trimmed of white space and lower-cased.
std::string account_key(const Account& account);

// The scene file of `current` in the data folder (for NotYetKnown, the
// account named by "scenes/last-account" when it holds 64 hex digits, else the guest).
std::filesystem::path file_in(const std::filesystem::path& data_dir, const Current& current);
// The current scene file, or kSaveFailed when there is no data folder.
std::expected<std::filesystem::path, std::string> file(shell::App& app);

// The cleaned list of a scene file; the empty list for a missing, unreadable,
// too large or malformed file.
SceneList load_from(const std::filesystem::path& path);
// Cleans the list and writes it in its compact form (atomically, private to
// the user). A file that did not read as a list is kept aside first.
std::expected<void, std::string> save_to(const std::filesystem::path& path, SceneList list);

// Which file is current and the list last published, for one studio.
class Store {
 public:
  Current current() const;
  void set_current(Current value);

  // Replaces the published list and raises the generation.
  void publish(SceneList list);
  // Grows with every publish.
  std::uint64_t generation() const;
  // A copy of the published scene with this id.
  std::optional<Scene> shown(std::string_view id) const;

  // The lock every writer of the scene file holds around its load, change,
  // save and publish.
  std::unique_lock<std::mutex> lock_file();

 private:
  mutable std::mutex current_mutex_;
  Current current_;
  mutable std::mutex shown_mutex_;
  std::uint64_t generation_ = 0;
  SceneList shown_;
  std::mutex file_mutex_;
};
std::shared_ptr<Store> store_of(shell::App& app);

// Switches to the account's file (or the guest's for nothing), keeps or
// deletes the "last-account" marker, then loads and publishes the file.
void follow(shell::App& app, const std::optional<Account>& signed_in);
// Deletes the marker and switches to the guest file without loading it.
void sign_out(shell::App& app);

// Loads the current file, runs `edit` on the list (it gives its result and
// whether it changed the list), saves a changed list, then loads and
// publishes the file; all under the file's lock.
template <typename Edit>
auto edit_file(shell::App& app, Edit&& edit)
    -> std::expected<typename std::invoke_result_t<Edit&, SceneList&>::first_type, std::string> {
  Store& store = *store_of(app);
  const auto held = store.lock_file();
  auto path = file(app);
  if (!path) return std::unexpected(std::move(path.error()));
  SceneList list = load_from(*path);
  auto [result, changed] = edit(list);
  if (changed)
    if (auto saved = save_to(*path, std::move(list)); !saved) return std::unexpected(std::move(saved.error()));
  store.publish(load_from(*path));
  return std::move(result);
}

}  // namespace scenes
