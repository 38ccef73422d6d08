// Any message with finite floats that is written reads back equal: every
// kind, every combination of optional keys, every enumeration value.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "show_link/msg/msg.hpp"

namespace show_link::testing {
namespace {

using namespace msg;
using media::MediaAsk;
using media::MediaKey;

// `full` once for each subset of `optionals`: the members outside the subset are none.
template <typename T, typename... M>
std::vector<T> each_subset(const T& full, std::optional<M> T::*... optionals) {
  constexpr std::size_t n = sizeof...(M);
  std::vector<T> out;
  // Counts through the masks 0 to 2^n - 1, so two optionals give 4 copies and four give 16. Mask 0
  // clears all of them, the last mask leaves `full` as it was.
  for (std::size_t mask = 0; mask < (std::size_t{1} << n); ++mask) {
    T v = full;
    // Bit i belongs to the i-th pointer, since a comma fold runs left to right; a set bit keeps
    // the member, a clear one resets it. With `&Ack::why, &Ack::gk_us`, mask 2 drops `why` and
    // keeps `gk_us`. The count must restart for each mask.
    std::size_t bit = 0;
    ((mask & (std::size_t{1} << bit++) ? void() : (v.*optionals).reset()), ...);
    out.push_back(std::move(v));
  }
  return out;
}

template <typename T>
void add_all(std::vector<Msg>& out, const std::vector<T>& bodies) {
  for (const T& body : bodies) out.push_back(Msg{body});
}

std::vector<Msg> every_message() {
  std::vector<Msg> out;
  add_all(out, std::vector<Hello>{{1, "studio", "0.1.0", "Zarnell Zovuzo", {}}, {2, "", "", "é\"\n\x01", {"a", ""}}});
  // The two numbers are the largest 32-bit and 64-bit unsigned values, so a reader going through a
  // double or a signed type would change them. Subsets without `at` repeat for each `At`, which
  // does no harm.
  for (const At at : {At::Now, At::Beat, At::Bar})
    add_all(out, each_subset(Cue{"c", 4294967295u, at, "drop", 18446744073709551615u, "deck"}, &Cue::hold_ms, &Cue::at,
                             &Cue::section, &Cue::src));
  out.push_back(Msg{Msg::Release{0}});
  for (const SignalKind kind :
       {SignalKind::Gift, SignalKind::Chat, SignalKind::Like, SignalKind::Follow, SignalKind::Share, SignalKind::Join})
    out.push_back(Msg{Signal{kind, 5, kind == SignalKind::Gift, 1700000000000}});
  // The last member stays none because `to_json` leaves `link_us` out: a value there could not
  // read back equal.
  for (const Why why : {Why::Refused, Why::Unknown, Why::Capped, Why::NotNow})
    add_all(out, each_subset(Ack{9, false, why, 1500, std::nullopt}, &Ack::why, &Ack::gk_us));
  for (const Fire::What& what :
       std::vector<Fire::What>{Fire::Section{"drop", 1, 2}, Fire::Beat{3, 4, 5}, Fire::Key{"k"}})
    out.push_back(Msg{Fire{what}});
  out.push_back(Msg{Msg::Want{false}});

  // Covers the smallest subnormal (5e-324) and the largest finite double. NaN and infinity must
  // stay out, as they are written as null.
  const double f64_edges[] = {0.0, -0.0, 0.1, 1e-300, 5e-324, 1.7976931348623157e308, -128.25};
  for (const Dmx dmx : {Dmx::Ok, Dmx::Degraded, Dmx::Down}) {
    for (const double bpm : f64_edges) {
      const StageStatus full{.track = "A",
                             .next = "B",
                             .playing = true,
                             .bpm = bpm,
                             .beat = Beat{bpm, 3, 1000},
                             .section = "drop",
                             .blackout = true,
                             .live_mode = true,
                             .dmx = dmx,
                             .fixtures = Fixtures{8, 7}};
      for (StageStatus s :
           each_subset(full, &StageStatus::track, &StageStatus::next, &StageStatus::beat, &StageStatus::section)) {
        // `online` sits inside `fixtures`, out of reach of a pointer to a StageStatus member, so
        // each subset is added twice by hand: with it, then without.
        out.push_back(Msg{Status{s}});
        s.fixtures.online.reset();
        out.push_back(Msg{Status{s}});
      }
    }
  }
  for (const bool live : {false, true})
    for (const StudioStatus& s :
         each_subset(StudioStatus{live, "room", 12}, &StudioStatus::room, &StudioStatus::viewers))
      out.push_back(Msg{Status{s}});
  out.push_back(Msg{Catalog{}});
  out.push_back(Msg{Catalog{{CatalogKey{"k", "K", true, true, false}, CatalogKey{"l", "", false, false, true}},
                            {CatalogSection{"a", "b", -0.5, 1e21}}}});
  MediaKey::Bytes bytes{};
  // Runs from 255 down to 38 over the key's 32 bytes, all different, so a swapped or lost byte
  // changes the key.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(255 - 7 * i);
  for (const bool audio : {false, true})
    out.push_back(Msg{MediaAsk{MediaKey(bytes), 65535, audio, !audio, 4294967295u}});
  out.push_back(Msg{Msg::Keyframe{}});
  // Includes the smallest subnormal and the largest finite float; these are floats, unlike the
  // doubles of a stage's status.
  for (const float bpm : {0.0f, 120.0f, 127.5f, 0.1f, 1e-45f, 3.4028235e38f, -1.5f})
    out.push_back(Msg{Msg::Clock{1, 2, bpm, 3}});
  out.push_back(Msg{Msg::Scene{"Main \t\\"}});
  out.push_back(Msg{Msg::Live{"battle_lose"}});
  out.push_back(Msg{Msg::Unknown{}});
  return out;
}

TEST(RoundTrip, EveryWrittenMessageReadsBackEqual) {
  // One flag per alternative of the body variant. A kind added there without a sample in
  // `every_message` leaves its flag false and fails the final count.
  std::vector<bool> kinds_seen(std::variant_size_v<Msg::Body>);
  for (const Msg& msg : every_message()) {
    const std::string text = msg.to_json();
    SCOPED_TRACE(text);
    const auto back = Msg::from_json(text);
    ASSERT_TRUE(back) << back.error().message;
    EXPECT_TRUE(*back == msg) << back->to_json();
    kinds_seen[msg.body.index()] = true;
  }
  EXPECT_EQ(std::count(kinds_seen.begin(), kinds_seen.end(), false), 0);
}

}  // namespace
}  // namespace show_link::testing
