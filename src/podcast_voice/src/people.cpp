/*
 * Turns the mixer's peaks into named levels from 0 to 1, and a person's name with a level from 0
 * to 100 into mixer gains. Both directions share one numbering: index 0 of the mics and of the
 * guest lanes is the host, higher indexes are "mic:N" and "guest:N". The mixer and seat hooks have
 * one lock and the host settings another. Without a mixer the level list is empty and a gain is
 * accepted but goes nowhere.
 */
#include "podcast_voice/people.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "shell/app.hpp"

namespace podcast_voice {
namespace {

constexpr std::size_t kMostIndex = 3;

// A decimal number with at most one leading '+'; nothing on anything else or on overflow.
std::optional<std::uint64_t> number_of(std::string_view text) {
  // Only one sign is removed, so the digit check below refuses a second: "+2" gives 2, "++2"
  // nothing.
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty() || !std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
  std::uint64_t n = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return n;
}

}  // namespace

void Voices::use_mixer(std::shared_ptr<Mixer> mixer) {
  std::lock_guard lock(hooks_mutex_);
  mixer_ = std::move(mixer);
}

std::shared_ptr<Mixer> Voices::mixer() const {
  std::lock_guard lock(hooks_mutex_);
  return mixer_;
}

void Voices::use_seats(std::function<std::vector<Seat>()> seats) {
  std::lock_guard lock(hooks_mutex_);
  seats_ = std::move(seats);
}

std::vector<Seat> Voices::seats() const {
  std::function<std::vector<Seat>()> seats;
  {
    std::lock_guard lock(hooks_mutex_);
    seats = seats_;
  }
  // Read outside the lock: the seats take the guest registry's own.
  return seats ? seats() : std::vector<Seat>{};
}

// An empty argument keeps the stored value, so a level set while the host is off takes effect once
// live turns true. The host lock is held through set_person, which takes the hooks lock inside it;
// code holding the hooks lock must not come back for this one.
void Voices::set_host(std::optional<std::uint8_t> level, std::optional<bool> live) {
  std::lock_guard lock(host_mutex_);
  if (level) host_.level = std::min<std::uint8_t>(*level, 100);
  if (live) host_.live = *live;
  set_person(*this, "host", host_.level, host_.live);
}

HostSettings Voices::host() const {
  std::lock_guard lock(host_mutex_);
  return host_;
}

std::shared_ptr<Voices> voices_of(shell::App& app) { return app.state_or_make<Voices>(); }

float level_of(float peak) {
  // Written as a negation so that NaN also gives 0, and the logarithm never sees zero.
  if (!(peak > 0)) return 0;
  return std::clamp((20 * std::log10(peak) + 60) / 60, 0.0f, 1.0f);
}

Levels levels(const Voices& voice) {
  Levels out;
  const auto m = voice.mixer();
  if (!m) return out;
  const auto mics = m->mic_levels();
  const auto lanes = m->guest_levels();
  // A reading on mic 0 wins even when it is silent; lane 0 stands in only when mic 0 has none.
  if (!mics.empty() && mics[0])
    out.emplace_back("host", level_of(*mics[0]));
  else if (lanes[0])
    out.emplace_back("host", level_of(*lanes[0]));
  for (std::size_t n = 1; n < mics.size(); ++n)
    if (mics[n]) out.emplace_back("mic:" + std::to_string(n), level_of(*mics[n]));
  for (std::size_t n = 1; n < lanes.size(); ++n)
    if (lanes[n]) out.emplace_back("guest:" + std::to_string(n), level_of(*lanes[n]));
  return out;
}

std::vector<PersonLevel> podcast_levels(const Voices& voice) {
  std::vector<PersonLevel> out;
  for (auto& [person, level] : levels(voice)) out.push_back({std::move(person), level});
  return out;
}

bool set_person(const Voices& voice, std::string_view name, std::uint8_t level, bool on) {
  const float share = static_cast<float>(std::min<std::uint8_t>(level, 100)) / 100;
  // The gain is the square of the share: level 50 gives 0.25. The result of the function tells
  // whether the name is valid, not whether a mixer received the gain.
  const float gain = on ? share * share : 0.0f;
  const auto m = voice.mixer();
  if (name == "host") {
    if (m) m->set_mic_gain(0, gain), m->set_guest_gain(0, gain);
    return true;
  }
  const auto colon = name.find(':');
  if (colon == std::string_view::npos) return false;
  const std::string_view kind = name.substr(0, colon);
  const auto n = number_of(name.substr(colon + 1));
  if (!n || *n < 1 || *n > kMostIndex || (kind != "mic" && kind != "guest")) return false;
  if (m) kind == "mic" ? m->set_mic_gain(*n, gain) : m->set_guest_gain(*n, gain);
  return true;
}

}  // namespace podcast_voice
