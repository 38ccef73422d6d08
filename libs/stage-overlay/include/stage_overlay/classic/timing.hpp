#pragma once
// The schedule of the classic battle screen: which of its screens shows at a
// moment, the per-battle seeded timing, the gift window and how long the
// caller may wait before drawing again. Everything is a pure function of the
// battle record and the clock.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "stage_overlay/battle.hpp"

namespace stage_overlay::classic {

// Given by the caller for every call; differences stop at 0.
struct ClassicClock {
  bool ended = false;
  std::uint64_t since_end_ms = 0;    // 0 while the battle runs
  std::uint64_t since_start_ms = 0;  // since the battle was first shown
  std::uint64_t now_ms = 0;          // wall clock
};

enum class ClassicScreen : std::uint8_t {
  Intro,
  TeamPoints,
  TeamScores,
  YourTeam,
  MvpDuel,
  Interlude,
  YourMvp,
  MvpBoard,
  Blank,
};

inline constexpr std::uint8_t kNoScreen = 255;

struct ScreenAt {
  std::uint64_t elapsed_ms = 0;             // since the current screen began
  std::uint8_t previous_code = kNoScreen;   // the screen being left, or kNoScreen
  ClassicScreen screen = ClassicScreen::Blank;

  std::optional<ClassicScreen> previous() const;
  friend bool operator==(const ScreenAt&, const ScreenAt&) = default;
};

// An animated background: four hues in degrees and the time its gradient
// takes to travel its whole path once.
struct Look {
  std::array<float, 4> hues{};
  std::uint64_t period_ms = 6000;
  friend bool operator==(const Look&, const Look&) = default;
};

struct Timing {
  std::uint64_t intro_ms = 2000;
  std::uint64_t your_mvp_ms = 2000;
  std::uint64_t board_ms = 2500;
  Look intro_look;
  Look board_look;
  Look your_mvp_look;

  // Seeded by the battle id alone, so every frame and every caller agree.
  static Timing of(const model::BattleState& battle);
  static Timing from_seed(std::uint64_t seed);
  friend bool operator==(const Timing&, const Timing&) = default;
};

// 64-bit FNV-1a of the bytes.
std::uint64_t fnv1a64(std::string_view bytes);
// The k-th output (k from 1) of splitmix64 started at `seed`.
std::uint64_t splitmix64(std::uint64_t seed, std::uint64_t k);
// That output's top 24 bits as a float in [0, 1).
float unit_draw(std::uint64_t seed, std::uint64_t k);

// The first team on each side; either may be missing.
struct SideTeams {
  const model::Team* left = nullptr;
  const model::Team* right = nullptr;
  // The present ones, left first.
  std::vector<const model::Team*> present() const;
};
SideTeams side_teams(const model::BattleState& battle);

// IEEE 754 totalOrder of doubles: true when a sorts strictly above b.
bool above_in_total_order(double a, double b);
// The team's best supporters, highest score first (stable), at most three.
std::vector<const model::Supporter*> top3(const model::Team& team);
// The first of `top3`, or null.
const model::Supporter* mvp_of(const model::Team* team);
// The best supporter over both sides with score above 0; a tie goes right.
const model::Supporter* overall_mvp(const model::BattleState& battle);

bool has(const model::BattleState& battle, ClassicScreen screen);
std::vector<ClassicScreen> cycle_screens(const model::BattleState& battle);
std::vector<std::pair<ClassicScreen, std::uint64_t>> after_end_screens(const model::BattleState& battle,
                                                                       const Timing& timing);
std::uint64_t after_end_ms(const model::BattleState& battle, const Timing& timing);
// The picture address of a screen's moving backdrop.
std::optional<std::string_view> screen_photo(const model::BattleState& battle, ClassicScreen screen);

ScreenAt screen_at(const model::BattleState& battle, const Timing& timing, std::uint64_t since_start_ms, bool ended,
                   std::uint64_t since_end_ms);

// The window in which a big gift's screen shows.
struct GiftWindow {
  std::uint64_t start = 0;
  std::uint64_t hold_ms = 0;
  std::uint64_t until() const;
};
// The gift's window when `now_ms` lies inside it.
std::optional<GiftWindow> gift_window(const std::optional<model::Gift>& gift, std::uint64_t now_ms);
std::optional<std::uint64_t> gift_screen_until(const std::optional<model::Gift>& gift, std::uint64_t now_ms);

// Milliseconds until the picture can next change: 33 while animating,
// 60000 when nothing will change.
std::uint64_t next_change_ms(const model::BattleState& battle, const Timing& timing, const ClassicClock& clock);
inline constexpr std::uint64_t kFrameMs = 33;
inline constexpr std::uint64_t kIdleMs = 60000;
// The battle's last milliseconds, which the screen counts down frame by frame.
inline constexpr double kCountdownMs = 10000;

}  // namespace stage_overlay::classic
