#pragma once
// What to play for a gift or a director cue: one of the user's powers, a clip
// shipped with the studio, or a downloaded gift clip. The lookups read the
// gift clip lists (gift_powers.hpp) at the moment of the call, each under the
// list lock for the lookup alone; `pick` and `power_for` take no lock.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "powers/model.hpp"

namespace shell {
class App;
}

namespace show_out::gift_powers {

struct GiftLists;

// The name match used throughout: both sides trimmed, underscores read as
// spaces, ASCII case ignored.
bool same(std::string_view a, std::string_view b);

// The clip id of the manifest clip for a gift name: through the id learned
// for the name when there is one (then the manifest's names are not tried),
// else through the manifest's names.
std::optional<std::string> manifest_clip(GiftLists& gifts, std::string_view gift_name);
// The shipped power name for a gift name: by its learned id, or by name.
std::optional<std::string> clip_for(GiftLists& gifts, std::string_view gift_name);
// `clip_for`, then `manifest_clip`, each when there is one.
std::vector<std::string> clip_ids(GiftLists& gifts, std::string_view gift_name);
// Whether a clip is known for the gift (not whether its file is on disk).
bool has_clip(GiftLists& gifts, std::string_view gift_name);

// The power name that suits a gift: named gifts first, then one of the coin
// tier's names, picked by the FNV-1a hash of the trimmed gift name so that a
// gift always gets the same one.
std::string power_for(std::string_view gift_name, std::uint32_t coins);

// The clip id of a power kind (Gloves, Thunder, Lion, Rose, GG) when its clip
// is in the cache; otherwise starts fetching it and gives none.
std::optional<std::string> power_clip(shell::App& app, std::string_view kind, const std::filesystem::path& clips_dir);

// The cached clip once it is there; none after 12 s. It blocks the calling
// thread: never call it from the main thread or a task thread.
std::optional<std::filesystem::path> wait_cached(const std::filesystem::path& clips_dir, const std::string& clip_id);

// A power to fire, by its id (or a candidate's text when nothing matched).
struct PowerPick {
  std::string id;
  friend bool operator==(const PowerPick&, const PowerPick&) = default;
};
// A clip file to play.
struct ClipPick {
  std::string id;
  std::filesystem::path path;
  friend bool operator==(const ClipPick&, const ClipPick&) = default;
};
using Pick = std::variant<PowerPick, ClipPick>;

// The first candidate that a power, a shipped clip file or a cached gift clip
// answers, in the candidates' order; when none does, the last candidate as a
// power. None only for no candidates. Reads only the powers' ids and names.
std::optional<Pick> pick(std::span<const powers::model::Power> powers, std::span<const std::string> candidates,
                         const std::optional<std::filesystem::path>& shipped_dir,
                         const std::optional<std::filesystem::path>& clips_dir);

// Waiting gift clip lists, held by the show output.
class ClipQueue {
 public:
  struct Entry {
    std::uint32_t priority = 0;
    std::uint64_t time = 0;  // show clock, microseconds
    std::vector<std::string> clip_ids;
  };

  std::vector<Entry> entries;

  // Drops the entries queued more than 10 s before `now`; then, unless busy,
  // takes out the highest priority (the earliest, then the first, among
  // equals) and gives its clip ids.
  std::optional<std::vector<std::string>> next(std::uint64_t now, bool busy);
};

}  // namespace show_out::gift_powers
