/*
 * Connects the show's outputs to the services of the running app. Cues and releases go out over
 * the stage link, overlay text becomes a card in the app's card slots, and camera cuts and
 * stingers are passed to the app's own players. app_sinks builds the whole set from one App. The
 * overlay changes the cards first and touches the stage second.
 */
#include "show_out/app_sinks.hpp"

#include <fmt/format.h>

#include <cstdio>

#include "base/log.hpp"
#include "shell/app.hpp"
#include "show_out/card/card.hpp"
#include "show_out/card/slots.hpp"
#include "show_out/show.hpp"
#include "showcams/showcams.hpp"
#include "stage/stage.hpp"
#include "stagelink/send.hpp"
#include "wall_ms.hpp"

namespace show_out {

std::expected<std::uint64_t, std::string> LinkLights::cue(const std::string& cue_id, Quantize at,
                                                          std::optional<std::uint32_t> hold_ms) {
  return stagelink::send_cue_seq(cue_id, hold_ms, at, "show");
}

void LinkLights::release(std::uint64_t seq) {
  if (auto sent = stagelink::send_msg(show_link::msg::Msg{show_link::msg::Msg::Release{seq}}); !sent)
    base::log_error(fmt::format("show: release {} not sent: {}", seq, sent.error()));
}

void AppOverlay::show(const std::string& text, const std::string& user) {
  card::Cards& cards = *cards_of(app_);
  // Whether the user is the top gifter is decided here, once. The card keeps that look and
  // position even if another gifter takes the lead while it is still held.
  card::set(cards, card::place(text, card::is_top(cards, user), card::caption_band()), wall_ms());
  touch_stage();
}

void AppOverlay::clear() {
  card::clear(*cards_of(app_));
  touch_stage();
}

void AppOverlay::touch_stage() {
  if (const auto stage = app_.try_state<stage::Stage>()) stage->touch();
}

void ShowCams::cut(CamId cam, Framing framing, std::uint32_t /*hold_ms: the show cameras hold by themselves*/) {
  cams_->cut(cam, framing);
}

std::optional<std::uint32_t> ClipStingers::play(TransitionReason reason, Mood mood, std::uint32_t ms) {
  StingerSlot& stinger = output_->stinger;
  // One lock covers the null check, the mood and the cue, so all three concern the same player.
  std::lock_guard lock(stinger.mutex);
  if (!stinger.player) return std::nullopt;
  stinger.player->set_mood(std::string(showdirector::types::name(mood)));
  return stinger.player->cue(ms, reason);
}

Sinks app_sinks(shell::App& app) {
  return Sinks{std::make_unique<AppPowers>(app_power_services(app)), std::make_unique<LinkLights>(),
               std::make_unique<AppOverlay>(app), std::make_unique<ShowCams>(cams_of(app)),
               std::make_unique<ClipStingers>(output_of(app))};
}

}  // namespace show_out
