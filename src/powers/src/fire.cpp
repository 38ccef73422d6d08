/*
 * Starts powers: fire_from finds one on the board, lets show_of choose between a clip, a card and
 * a bare pulse, records it as running and announces it. For a clip, show_of calls play_clip, which
 * sets the camera's power clip and starts the player. play_shipped copies a clip file into the
 * cache before playing it and leaves the board alone. fire_from and play_shipped return an error,
 * so an empty optional means success there, while from play_clip it means that nothing plays.
 */
#include <fmt/format.h>

#include <algorithm>
#include <system_error>

#include "base/files.hpp"
#include "base/log.hpp"
#include "base/text.hpp"
#include "library/library.hpp"
#include "powers/powers.hpp"
#include "stage_overlay/power.hpp"

namespace powers {
namespace {

namespace fs = std::filesystem;

std::uint64_t duration_of(const model::Power& power) {
  return power.ms ? std::clamp(*power.ms, model::kMinMs, model::kMaxMs) : model::kDefaultMs;
}

bool design_known(const model::Power& power) {
  return power.design && stage_overlay::power::design(*power.design) != nullptr;
}

// What the power shows, or none when it has nothing to show and no sound.
std::optional<board::Show> show_of(Links& links, const model::Power& power, const std::optional<std::string>& gift_clip,
                                   Source source, std::uint64_t now) {
  const std::uint64_t ms = duration_of(power);
  // A clip that cannot play falls through to the pulse below if the power has a sound. When it
  // can, the player has already been started by the time the Clip is returned.
  if (power.kind == model::Kind::Clip && power.clip)
    if (auto path = play_clip(links, gift_clip.value_or(*power.clip), source, power.behind, power.fx))
      return board::Clip{std::move(*path), false};
  if (power.kind == model::Kind::Card && design_known(power))
    return board::Card{*power.design, power.at, now, ms, power.size, power.entry};
  if (power.sound) return board::Pulse{now, ms};
  return std::nullopt;
}

std::uint64_t ends_ms(const board::Show& show) {
  if (const auto* card = std::get_if<board::Card>(&show)) return card->ms;
  if (const auto* pulse = std::get_if<board::Pulse>(&show)) return pulse->ms;
  // A clip has no end time of its own; 0 is announced, and the player's state decides when it is
  // over.
  return 0;
}

std::optional<std::uintmax_t> size_of(const fs::path& file) {
  std::error_code error;
  const auto size = fs::file_size(file, error);
  // A file that cannot be measured gives none, which differs from every real size, so play_shipped
  // then tries the copy and reports its error.
  if (error) return std::nullopt;
  return size;
}

// Copies through "<id>.part" and a rename, so the cache never holds half a clip.
std::optional<std::string> copy_into(const fs::path& clips, const std::string& id, const fs::path& file) {
  if (auto made = base::create_private_dirs(clips); !made) return made.error();
  std::error_code error;
  const fs::path part = clips / (id + ".part");
  fs::copy_file(file, part, fs::copy_options::overwrite_existing, error);
  // A failed copy skips the rename, so a clip already cached under this id stays in place; the
  // next try overwrites the leftover part file.
  if (!error) fs::rename(part, clips / (id + ".mp4"), error);
  if (error) return error.message();
  return std::nullopt;
}

}  // namespace

std::optional<std::string> fire_from(board::State& state, const std::string& id, Source source) {
  auto links = state.links();
  // Switched off is not an error: automatic callers get the same empty answer as after a success.
  if (is_automatic(source) && !links->automatic_on()) return std::nullopt;

  const auto name = state.reloaded([&](board::Board& board) -> std::optional<std::string> {
    const auto* power = board.find(id);
    return power ? std::optional(power->name) : std::nullopt;
  });
  // The gift clip lookup may start a download: it runs without the lock.
  std::optional<std::string> gift_clip;
  if (const auto clips = links->clips_dir(); clips && name) gift_clip = links->gift_clip(*name, *clips);

  auto fired = state.reloaded([&](board::Board& board) -> std::expected<model::PowerState, std::string> {
    // Looked up a second time, because the list may have changed while the gift clip was being
    // fetched.
    const auto* power = board.find(id);
    if (!power) return std::unexpected("unknown_power");
    auto show = show_of(*links, *power, gift_clip, source, links->now_ms());
    if (!show) return std::unexpected("not_ready");
    // The end time is read here because the next statement moves the show away.
    model::PowerState fired{power->id, power->sound, ends_ms(*show), true};
    board.running = board::Running{power->id, power->sound, std::move(*show)};
    return fired;
  });
  if (!fired) return std::move(fired.error());
  announce(*links, *fired);
  return std::nullopt;
}

std::optional<std::string> play_clip(Links& links, const std::string& clip_id, Source source, bool behind,
                                     const std::optional<std::string>& fx) {
  const auto clips = links.clips_dir();
  if (!clips) return std::nullopt;
  if (!library::cached(*clips, clip_id)) return std::nullopt;
  const std::string path = base::to_valid_utf8((*clips / (clip_id + ".mp4")).string());
  if (!links.has_player()) return std::nullopt;

  std::optional<FxPack> pack;
  // A pack that fails to load does not stop the clip; it plays without effects.
  if (fx) pack = load_fx(links, *fx);
  // The camera gets the clip before the player starts, and the refusal branch below takes it off
  // again. A pack with a mask forces behind, even when the power did not ask for it.
  links.set_power_clip(player::setup::PowerClip{path, behind || (pack && pack->mask), pack ? pack->pack : nullptr});
  if (!links.play(path, is_automatic(source))) {
    links.set_power_clip(std::nullopt);
    return std::nullopt;
  }
  return path;
}

std::optional<std::string> play_shipped(Links& links, const std::string& id, const fs::path& file, Source source) {
  const auto clips = links.clips_dir();
  if (!clips) return clips.error().code;
  const auto cached = library::cached(*clips, id);
  // Only sizes are compared, so a cached clip of equal length but other content is kept.
  if (!cached || size_of(*cached) != size_of(file))
    if (auto failed = copy_into(*clips, id, file)) return failed;
  if (!play_clip(links, id, source, false, std::nullopt)) return "not_ready";
  return std::nullopt;
}

std::optional<FxPack> load_fx(Links& links, std::string_view name) {
  auto pack = links.load_fx(name);
  if (pack) return std::move(*pack);
  // A miss without a message is an ordinary absence and is not logged.
  if (pack.error()) base::log_error(fmt::format("room effects pack {} not loaded: {}", name, *pack.error()));
  return std::nullopt;
}

std::optional<std::uint64_t> fx_ms(board::State& state, const std::string& id) {
  const auto fx = state.reloaded([&](board::Board& board) -> std::optional<std::string> {
    const auto* power = board.find(id);
    return power ? power->fx : std::nullopt;
  });
  if (!fx) return std::nullopt;
  // Loaded after the board call has returned, with just the pack name carried out of it.
  const auto pack = load_fx(*state.links(), *fx);
  if (!pack) return std::nullopt;
  return pack->ms;
}

}  // namespace powers
