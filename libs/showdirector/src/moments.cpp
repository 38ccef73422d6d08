// The show's moments (a gift's spark, a takeover, a drop, ...) turned into the
// director's actions, and the helpers they share: a stage world from the clip
// library, a video job with its quotes, a plain power.
#include <utility>
#include <variant>

#include <fmt/format.h>

#include "showdirector/director.hpp"

namespace showdirector::director {
namespace {

namespace action = types::action;
namespace moment = picker::moment;
using types::CueLook;
using types::Framing;

constexpr std::string_view kEnergyPrefix = "energy:";
constexpr std::size_t kQuotesPerVideo = 3;
constexpr Time kFinaleStoryLength = types::seconds(20);
// More than one second allows: Gate::pass cuts a burst to the flashes still free in the last
// second, at most 3.
constexpr std::uint8_t kBurstFlashes = 6;

bool is_energy_tag(std::string_view tag) { return tag.starts_with(kEnergyPrefix); }

}  // namespace

// Picks the branch by the moment's type at compile time. The chain has no final else, so a new
// kind of moment would compile and do nothing until it gets a branch here.
void Director::realize(const picker::Moment& moment, Time now) {
  std::visit(
      [&](const auto& m) {
        using M = std::decay_t<decltype(m)>;
        if constexpr (std::is_same_v<M, moment::Spark>) {
          emit(action::Power{"spark", std::nullopt, 0}, now);
          emit(action::Cue{false, CueLook::Blinder, 0}, now);
        } else if constexpr (std::is_same_v<M, moment::Power>) {
          emit(action::Power{"power", std::nullopt, 1}, now);
          emit(action::Cue{false, CueLook::Color, 0}, now);
          // Wishes carry a priority: 2 here and for hands, 3 for a takeover or a drop.
          wish(Framing::Face, 2, now);
        } else if constexpr (std::is_same_v<M, moment::Takeover>) {
          // Comes first because the finale below stores the tags returned here, and so that this
          // pick can't choose the item added at the end.
          std::vector<std::string> tags = world({"energy:takeover"}, now);
          // on_beat is true when Picker::beat fired the takeover on a downbeat and false when
          // Picker::tick fired it because the wait ran out.
          emit(action::Cue{m.on_beat, m.finale ? CueLook::LongStrobe : CueLook::Strobe, 0}, now);
          video(m.finale ? "finale" : "takeover", m.user, now);
          story_ = true;
          // A finale's story lasts 20 s, the same length as the picker's kFinaleGap.
          story_until_ = now + (m.finale ? kFinaleStoryLength : kStoryLength);
          wish(Framing::Stage, 3, now);
          if (m.finale) {
            emit(action::Laser{"finale_fan"}, now);
            emit(action::Cue{m.on_beat, CueLook::StrobeBurst, kBurstFlashes}, now);
            tags.push_back(fmt::format("user:{}", m.user));
            // Stores the finale as an item of its own, with its energy and user tags, so later
            // picks can bring it back.
            library_.add(fmt::format("{} finale", m.user), tags, now);
          }
        } else if constexpr (std::is_same_v<M, moment::JoinWave>) {
          emit(action::Power{"join_wave", std::nullopt, 2}, now);
        } else if constexpr (std::is_same_v<M, moment::Likes>) {
          // The tag only steers the pick; world doesn't put it into the result.
          world({"source:likes"}, now);
        } else if constexpr (std::is_same_v<M, moment::FastHands>) {
          emit(action::Power{"fast_hands", std::nullopt, 0}, now);
          wish(Framing::Hands, 2, now);
        } else if constexpr (std::is_same_v<M, moment::Drop>) {
          wish(Framing::Wide, 3, now);
          emit(action::Cue{false, CueLook::StrobeBurst, kBurstFlashes}, now);
          world({"energy:drop", "tempo:fast"}, now);
        }
      },
      moment);
}

// Picks an item by the current mood, the tags chat steers to and the given tags. With mood peak,
// no steering and a fresh seeded library, energy:drop and tempo:fast pick "fire peak" on 2
// matches; the result is its four tags plus energy:drop.
std::vector<std::string> Director::world(const std::vector<std::string>& tags, Time now) {
  std::vector<std::string> wanted = {types::mood_tag(mood_)};
  for (std::string& steered : library_.steered(now)) wanted.push_back(std::move(steered));
  wanted.insert(wanted.end(), tags.begin(), tags.end());
  library::Library::Pick pick = library_.pick(wanted, now);
  // The world's energy is the moment's, not the picked item's; other given tags only steer the pick.
  std::vector<std::string> result;
  for (std::string& tag : pick.tags) {
    if (!is_energy_tag(tag)) result.push_back(std::move(tag));
  }
  for (const std::string& tag : tags) {
    if (is_energy_tag(tag)) result.push_back(tag);
  }
  // Sends the show's mood, which may differ from the picked item's mood tag when other tags
  // outweighed it.
  emit(action::World{result, pick.id, mood_}, now);
  return result;
}

// Fills up to three places from the back of quotes_, first with the user's own quotes and then
// with other people's. One own quote and five others give the own one and two others.
std::vector<types::Quote> Director::quotes(std::string_view user) const {
  std::vector<types::Quote> chosen;
  const auto take = [&](bool theirs) {
    for (auto quote = quotes_.rbegin(); quote != quotes_.rend() && chosen.size() < kQuotesPerVideo; ++quote) {
      // Users who opted out are skipped while choosing, so they take no place; Gate::pass would
      // only remove their quotes and leave the video with fewer.
      if ((quote->user == user) == theirs && !gate_.opted_out(quote->user)) chosen.push_back(*quote);
    }
  };
  take(true);
  take(false);
  return chosen;
}

void Director::video(std::string_view kind, std::string_view user, Time now) {
  emit(action::Video{std::string(kind), std::string(user), quotes(user)}, now);
}

// The same power as the moment's, without its color cue and its wish for a face.
void Director::power(Time now) { emit(action::Power{"power", std::nullopt, 1}, now); }

}  // namespace showdirector::director
