/*
 * Draws the content of each classic screen onto a Frame, choosing the drawing function by screen
 * in a single switch. Each function derives its layout afresh from the canvas size and the battle,
 * and takes its motion from the elapsed time alone, so the same inputs give the same layout and no
 * animation state is stored. Teams and supporters come from side_teams, mvp_of and top3, the same
 * helpers that decide which screens are scheduled. Entrances, exits and fades of a whole screen
 * are mostly applied by the caller through a layer, while the screens after the end also animate
 * their own pieces.
 */
#include "screens.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <tuple>

#include "backdrop.hpp"
#include "base/text.hpp"
#include "pieces.hpp"
#include "stage_overlay/elements/names.hpp"

namespace stage_overlay::classic {
namespace {

constexpr float kTau = 2 * std::numbers::pi_v<float>;
constexpr Rgb kVsRed{0xFF, 0x00, 0x50};
constexpr Rgb kGrey{0x99, 0x99, 0x99};
constexpr Rgb kViolet{0x8B, 0x5C, 0xF6};
constexpr Rgb kLavender{0xA7, 0x8B, 0xFA};
constexpr Rgb kSteel{0xE2, 0xE8, 0xF0};
constexpr Rgb kOrange{0xFF, 0xA5, 0x00};
constexpr Rgb kPaleGold{0xFF, 0xED, 0x4E};

// Placements the screens after the battle choose for themselves: the lines
// below the portrait (fractions of the height) and, on the board, the lines
// of a column below its disc (in P × B of a 445.6-high column).
struct AfterEndPlaces {
  float badge_y = 0.70f, name_y = 0.80f, points_y = 0.87f;
};
constexpr AfterEndPlaces kYourMvp{};
struct BoardPlaces {
  float column = 445.6f;
  float disc_y = 150, badge_y = 330, name_y = 380, points_y = 425;
  float badge_size = 32, badge_margin_x = 20, badge_margin_y = 8;
};
constexpr BoardPlaces kBoard{};
// The cross-pieces of the duel's crossed strokes: this far (in u) from each
// stroke's lower end, this long and this wide.
struct CrossPieces {
  float from_end = 2.5f, half_length = 1.6f, width = 0.8f;
};
constexpr CrossPieces kCross{};

std::string upper(std::string_view text) { return base::uppercase_unicode(text); }

// Runs smoothly from 0 to 1 and back once per period: with a period of 2000 it is 0 at 0, 0.5 at
// 500 and 1 at 1000. Starting at 0 lets a motion begin without a jump.
float breathe(float elapsed, float period) { return 0.5f - 0.5f * std::cos(kTau * elapsed / period); }

// One card per present team (left first), at most `max_width` wide, centred
// as a row with gaps of 4u; `draw` gets the team, whether it is the left one,
// and the card's left edge and width.
template <typename Draw>
void card_row(const Frame& f, float max_width, const Draw& draw) {
  const SideTeams sides = side_teams(f.battle);
  const std::vector<const model::Team*> row = sides.present();
  // Leaving here also keeps n from being zero in the division below.
  if (row.empty()) return;
  const float n = static_cast<float>(row.size());
  // The 10u held back cover the 4u gap and a 3u margin on either side when two cards share a
  // narrow canvas. At 1080 x 1920, u is 10.8, so two cards get 486 each instead of 561.6, and the
  // row starts at x = 32.4.
  const float cw = std::min(max_width, (f.w - 10 * f.u) / n);
  float x = (f.w - (n * cw + (n - 1) * 4 * f.u)) / 2;
  for (const model::Team* team : row) {
    draw(*team, team == sides.left, x, cw);
    x += cw + 4 * f.u;
  }
}

void intro(const Frame& f, float elapsed) {
  look_gradient(f, f.timing.intro_look, elapsed);
  const SideTeams sides = side_teams(f.battle);
  // The intro needs both sides. has() applies the same condition, so screen_at does not schedule
  // an intro that would stop here with only the gradient painted.
  if (!sides.left || !sides.right) return;
  const float u = f.u, half = f.w / 2;
  for (const auto& [team, x0] : {std::pair{sides.left, 0.0f}, std::pair{sides.right, half}}) {
    const std::string_view name = shown_name(team->name, team->handle);
    if (const auto image = f.picture(team->avatar)) {
      cover_picture(f.surface, *image, x0, 0, half, f.h, 0);
    } else {
      fill_gradient(f.surface, draw::rect(x0, 0, half, f.h), {x0, 0}, kIndigo, {x0 + half, f.h}, kPurple);
      fit_text(f.surface, FaceKind::Text, kWhite, initials(name), 30 * u, 1, x0 + f.w / 4, 0.42f * f.h, half);
    }
    fill(f.surface, draw::rect(x0, 0, half, f.h), kBlack, 0.2f);
    const float a = std::min(0.04f * f.w, 8 * u);
    const std::string label = upper(name);
    draw::Type type{draw::faces::FACES[0], a, 1, kWhite};
    const float max_width = half - 6 * u;
    const float width = type.width(label);
    // A long name first shrinks, but never below 55% of its normal size, and clip then cuts
    // whatever is still too wide. A label twice as wide as allowed would need a factor of 0.5,
    // gets 0.55 and so loses its end. The pill is measured from the cut text, so it has to come
    // after both steps.
    if (width > max_width && width > 0) type.size = a * std::max(max_width / width, 0.55f);
    const std::string cut = type.clip(label, max_width);
    const float pill_w = type.width(cut) + 2 * a;
    fill(f.surface, draw::rrect(x0 + f.w / 4 - pill_w / 2, 0.9f * f.h - 1.8f * a, pill_w, 1.8f * a, 0.9f * a), kBlack,
         179.0f / 255.0f);
    f.surface.text(type, cut, draw::Align::Center, x0 + f.w / 4, 0.9f * f.h - 0.9f * a);
  }
  const float v = std::min(0.12f * f.w, 22 * u);
  f.surface.glow(kVsRed, half, f.h / 2, v, 0.5f);
  fit_text(f.surface, FaceKind::Number, kVsRed, "VS", v, 1, half, f.h / 2, f.w);
}

void team_points(const Frame& f) {
  const float u = f.u;
  // Half of the 42u card height is subtracted, which centres the card on 58% of the canvas height,
  // the same point the glow uses.
  const float t = 0.58f * f.h - 21 * u;
  card_row(f, 52 * u, [&](const model::Team& team, bool left, float x, float cw) {
    if (left) f.surface.glow(kAmber, x + cw / 2, 0.58f * f.h, 0.62f * cw, 0.4f);
    card(f.surface, {x, t, cw, 42 * u}, 1.5f * u, left ? Border{0.3f * u, kAmber, 1} : Border{0.3f * u, kWhite, 0.4f},
         0.7f);
    const float cx = x + cw / 2, max_w = cw - 4 * u;
    fit_text(f.surface, FaceKind::Text, kWhite, shown_name(team.name, team.handle), 3 * u, 1, cx, t + 5 * u, max_w);
    fit_text(f.surface, FaceKind::Number, kAmber, format_score(team.score), 5 * u, 1, cx, t + 11 * u, max_w);
    fit_text(f.surface, FaceKind::Text, kGrey, "TEAM POINTS", 1.5f * u, 1, cx, t + 15.5f * u, max_w);
    fill(f.surface, draw::rect(x + 2 * u, t + 18 * u, cw - 4 * u, 0.15f * u), kWhite, 0.2f);
    const auto best = top3(team);
    // Three slots and their two 1u gaps have to fit inside the card with 2u of padding on each
    // side. A card 52u wide allows the full 14u per slot; one 45u wide gives 13u, and 3 * 13 + 2 =
    // 41u fills the padded width exactly.
    const float o = std::min(14 * u, (cw - 6 * u) / 3);
    const float k = static_cast<float>(best.size());
    // The row is centred by the number of supporters really present, so one or two do not sit at
    // the left as if a slot were empty. With none, the loop does not run and this value is unused.
    float sx = cx - (k * o + (k - 1) * u) / 2;
    for (std::size_t i = 0; i < best.size(); ++i, sx += o + u) {
      const model::Supporter& s = *best[i];
      const float st = t + 20 * u;
      if (i == 0) {
        fill(f.surface, draw::rrect(sx, st, o, 19.5f * u, u), kAmber, 38.0f / 255.0f);
        // The outline is inset by half its 0.2u width, so its outer edge falls on the edge of the
        // filled box.
        stroke(f.surface, draw::rrect(sx + 0.1f * u, st + 0.1f * u, o - 0.2f * u, 19.3f * u, 0.9f * u), kAmber,
               128.0f / 255.0f, 0.2f * u);
      } else {
        fill(f.surface, draw::rrect(sx, st, o, 19.5f * u, u), kBlack, 77.0f / 255.0f);
      }
      const float scx = sx + o / 2;
      const std::string_view name = shown_name(s.name, s.handle);
      avatar_disc(f, {scx, t + 26.5f * u, 5 * u, {0.2f * u, kWhite, 0.3f}}, s.avatar, name);
      fit_text(f.surface, FaceKind::Text, kWhite, name, 1.8f * u, 1, scx, t + 34 * u, o - u);
      fit_text(f.surface, FaceKind::Number, kAmber, format_score(s.score), 1.9f * u, 1, scx, t + 37 * u, o - u);
    }
  });
}

void team_scores(const Frame& f) {
  const float u = f.u;
  const float t = 0.56f * f.h - 11 * u;
  card_row(f, 50 * u, [&](const model::Team& team, bool left, float x, float cw) {
    card(f.surface, {x, t, cw, 22 * u}, 2 * u, left ? Border{0.3f * u, kViolet, 0.8f} : Border{0.3f * u, kWhite, 0.5f},
         0.75f);
    const float cx = x + cw / 2;
    fit_text(f.surface, FaceKind::Text, kWhite, shown_name(team.name, team.handle), 3.5f * u, 1, cx, t + 6 * u,
             cw - 4 * u);
    fit_text(f.surface, FaceKind::Number, kAmber, format_score(team.score), 8 * u, 1, cx, t + 15 * u, cw - 4 * u);
  });
}

void your_team(const Frame& f, float elapsed) {
  const model::Team* left = side_teams(f.battle).left;
  // mvp_of accepts a null team and returns null for it, so past the next check left is known to be
  // set and can be dereferenced for its score.
  const model::Supporter* mvp = mvp_of(left);
  if (!mvp) return;
  const float u = f.u, cx = f.w / 2;
  fit_text(f.surface, FaceKind::Text, kLavender, "YOUR TEAM", 3 * u, 1, cx, 0.24f * f.h, f.w);
  fit_text(f.surface, FaceKind::Number, kAmber, format_score(left->score), 6 * u, 1, cx, 0.305f * f.h, f.w);
  const float t = 0.37f * f.h;
  // The glow swings between 0.25 and 0.5 every two seconds for as long as the screen is up.
  // next_change_ms therefore asks for full frame rate on this screen even when no photo moves
  // behind it.
  f.surface.glow(kAmber, cx, t + 22 * u, 29.4f * u, 0.25f + 0.25f * (0.5f + 0.5f * std::sin(kTau * elapsed / 2000)));
  card(f.surface, {cx - 21 * u, t, 42 * u, 44 * u}, 3 * u, {0.37f * u, kAmber, 0.8f}, 0.8f);
  fit_text(f.surface, FaceKind::Text, kAmber, "MVP", 4 * u, 1, cx, t + 5 * u, 42 * u);
  const std::string_view name = shown_name(mvp->name, mvp->handle);
  avatar_disc(f, {cx, t + 19 * u, 10 * u, {u, kAmber, 1}, kAmber, kDeepAmber}, mvp->avatar, name);
  fit_text(f.surface, FaceKind::Text, kWhite, name, 4 * u, 1, cx, t + 34 * u, 38 * u);
  fit_text(f.surface, FaceKind::Number, kAmber, format_score(mvp->score), 3.5f * u, 1, cx, t + 39.5f * u, 38 * u);
}

void mvp_duel(const Frame& f, float elapsed) {
  const SideTeams sides = side_teams(f.battle);
  const float u = f.u, y = 0.46f * f.h;
  // The two cards are centred half a canvas width apart, so the cap of 0.44 of the width leaves at
  // least 0.06 of it between them.
  const float cw = std::min(32 * u, 0.44f * f.w);
  for (const auto& [team, x, label] : {std::tuple{sides.left, 0.25f * f.w, "YOUR MVP"},
                                       std::tuple{sides.right, 0.75f * f.w, "OPPONENT MVP"}}) {
    const model::Supporter* mvp = mvp_of(team);
    // A side without a supporter is skipped on its own; the other side, the crossed strokes and
    // the "VS" are still drawn.
    if (!mvp) continue;
    const std::string_view name = shown_name(mvp->name, mvp->handle);
    f.surface.glow(kAmber, x, y, 21 * u, 0.35f);
    avatar_disc(f, {x, y, 14 * u, {1.2f * u, kAmber, 1}, kAmber, kDeepAmber}, mvp->avatar, name);
    const float top = y + 17 * u;
    card(f.surface, {x - cw / 2, top, cw, 14 * u}, 1.5f * u, {0.2f * u, kAmber, 0.6f}, 0.7f);
    fit_text(f.surface, FaceKind::Text, kAmber, label, 2.5f * u, 1, x, top + 3 * u, cw - 2 * u);
    fit_text(f.surface, FaceKind::Text, kWhite, name, 4 * u, 1, x, top + 7.5f * u, cw - 2 * u);
    fit_text(f.surface, FaceKind::Number, kAmber, format_score(mvp->score), 3.5f * u, 1, x, top + 11.5f * u,
             cw - 2 * u);
  }
  const float cx = f.w / 2;
  for (const float sign : {-1.0f, 1.0f}) {
    // The two signs mirror the stroke about cx. Both rise 10u while moving 10u sideways, so they
    // cross at right angles at y - 11u.
    const draw::Point from{cx - sign * 5 * u, y - 6 * u}, to{cx + sign * 5 * u, y - 16 * u};
    draw::Path blade;
    blade.move_to(from);
    blade.line_to(to);
    stroke(f.surface, blade, kSteel, 1, 1.1f * u);
    // A cross-piece square to the blade near its lower (hilt) end.
    const float len = std::hypot(to.x - from.x, to.y - from.y);
    const draw::Point along{(to.x - from.x) / len, (to.y - from.y) / len};
    const draw::Point at{from.x + along.x * kCross.from_end * u, from.y + along.y * kCross.from_end * u};
    // Turning the unit vector along the stroke by 90 degrees gives the direction of the
    // cross-piece. For the stroke rising to the right, along is about (0.71, -0.71), so across is
    // about (1.13u, 1.13u) and the guard reaches that far to each side of its centre.
    const draw::Point across{-along.y * kCross.half_length * u, along.x * kCross.half_length * u};
    draw::Path guard;
    guard.move_to({at.x - across.x, at.y - across.y});
    guard.line_to({at.x + across.x, at.y + across.y});
    stroke(f.surface, guard, kAmber, 1, kCross.width * u);
  }
  // g moves between 1 and 1.15 and scales both the glow and the text, so the two pulse together.
  const float g = 1 + 0.075f * (1 - std::cos(kTau * elapsed / 2000));
  f.surface.glow(kCountdownRed, cx, y, 9 * u * g, 0.45f);
  fit_text(f.surface, FaceKind::Number, kAmber, "VS", 8 * u * g, 1, cx, y, 20 * u);
}

void your_mvp(const Frame& f, float elapsed) {
  look_gradient(f, f.timing.your_mvp_look, elapsed);
  const model::Supporter* mvp = mvp_of(side_teams(f.battle).left);
  // Written as a negation so that a NaN score is refused along with zero and negative ones.
  // mvp_scores uses a comparison with the same effect when the screen is scheduled.
  if (!mvp || !(mvp->score > 0)) return;
  // The blurred photo waits until 800 ms and reaches its full 0.6 opacity at 1400 ms. Before that
  // fade is not positive, and the picture is not even looked up for the backdrop.
  const float fade = (elapsed - 800) / 600;
  if (fade > 0) {
    if (const auto image = f.picture(mvp->avatar)) {
      blurred_backdrop(f, {{*image, 0.6f * std::min(fade, 1.0f)}}, draw::Affine{});
    }
  }
  const std::string_view name = shown_name(mvp->name, mvp->handle);
  const float pw = std::min(600 * f.p, f.w / 2);
  const float k = ease_out(elapsed / 800);
  layer(f, k, about_centre(f, 0.5f + 0.5f * k, 0, 0),
        [&](const Frame& l) { portrait(l, {(f.w - pw) / 2, 0.05f * f.h, pw, 0.9f * f.h}, mvp->avatar, name); });
  // The badge and both text lines share k2, so they rise and fade in as one group. They start 300
  // ms after the portrait and run for a second; until then the argument is negative.
  const float k2 = ease_out((elapsed - 300) / 1000);
  const float drop = 50 * f.p * (1 - k2);
  const float s = 1 + 0.05f * breathe(elapsed, 2000);
  mvp_badge(f.surface, {kOrange, 64 * f.p * s, 40 * f.p * s, 15 * f.p * s, k2, f.w / 2, kYourMvp.badge_y * f.h + drop});
  fit_text(f.surface, FaceKind::Text, kWhite, upper(name), 56 * f.p, k2, f.w / 2, kYourMvp.name_y * f.h + drop,
           0.9f * f.w);
  fit_text(f.surface, FaceKind::Number, kGold, format_score(mvp->score) + " points", 40 * f.p, k2, f.w / 2,
           kYourMvp.points_y * f.h + drop, 0.9f * f.w);
}

// The back curve eased in and out, overshooting at both ends.
float back_in_out(float k) {
  constexpr float c = 1.70158f * 1.525f;
  if (k < 0.5f) return (2 * k) * (2 * k) * ((c + 1) * 2 * k - c) / 2;
  const float m = 2 * k - 2;
  return (m * m * ((c + 1) * m + c) + 2) / 2;
}

void mvp_board(const Frame& f, float elapsed) {
  look_gradient(f, f.timing.board_look, elapsed);
  std::vector<const model::Supporter*> entries;
  for (const model::Team* team : side_teams(f.battle).present()) {
    const model::Supporter* mvp = mvp_of(team);
    if (mvp && mvp->score > 0) entries.push_back(mvp);
  }
  // The sort is stable and present() lists the left team first, so on equal scores the left team's
  // supporter keeps the first place.
  std::ranges::stable_sort(entries, [](const auto* a, const auto* b) { return above_in_total_order(a->score, b->score); });
  const float n = static_cast<float>(entries.size());
  const float p = f.p;
  // Discs are 300 wide with 60 between them, which is also where the 360 step between columns
  // comes from. Two entries need 660p, while 0.9 of the width is 1728p, so b stays 1; it shrinks
  // the row only when the columns would not fit.
  const float b = std::min(1.0f, 0.9f * f.w / (n * 300 * p + (n - 1) * 60 * p));
  const float column = kBoard.column * p * b;
  const float top = 0.7f * f.h - column;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // Each column starts 200 ms after the one before it. Until its turn t is negative, the clamp
    // makes v zero and the column is skipped.
    const float t = elapsed - 200 * static_cast<float>(i);
    const float v = back_in_out(std::clamp(t / 600, 0.0f, 1.0f));
    // The curve is below zero for roughly its first 216 ms, which would give negative radii and
    // text sizes. The column therefore appears only once v turns positive.
    if (!(v > 0)) continue;
    const float cx = f.w / 2 + (static_cast<float>(i) - (n - 1) / 2) * 360 * p * b;
    // Bobbing starts when the entrance ends at 600 ms, and breathe is 0 at that moment, so the
    // column does not jump.
    const float bob = t >= 600 ? breathe(t - 600, 3000) * 20 * p * b : 0;
    const float y0 = top - bob;
    // Only sizes carry v. Positions use p * b alone, so each piece grows around its own fixed
    // place.
    const float scale = p * b * v;
    const model::Supporter& mvp = *entries[i];
    const std::string_view name = shown_name(mvp.name, mvp.handle);
    avatar_disc(f, {cx, y0 + kBoard.disc_y * p * b, 150 * scale, {8 * scale, kGold, 0.5f}}, mvp.avatar, name);
    const float breath = 1 + 0.1f * breathe(t, 2000);
    mvp_badge(f.surface, {kPaleGold, kBoard.badge_size * scale * breath, kBoard.badge_margin_x * scale * breath,
                          kBoard.badge_margin_y * scale * breath, 1, cx, y0 + kBoard.badge_y * p * b});
    fit_text(f.surface, FaceKind::Text, kWhite, upper(name), 48 * scale, 1, cx, y0 + kBoard.name_y * p * b, f.w);
    fit_text(f.surface, FaceKind::Number, kGold, format_score(mvp.score) + " pts", 40 * scale, 1, cx,
             y0 + kBoard.points_y * p * b, f.w);
  }
}

}  // namespace

void screen_content(const Frame& f, ClassicScreen screen, float elapsed_ms) {
  switch (screen) {
    case ClassicScreen::Intro: return intro(f, elapsed_ms);
    case ClassicScreen::TeamPoints: return team_points(f);
    case ClassicScreen::TeamScores: return team_scores(f);
    case ClassicScreen::YourTeam: return your_team(f, elapsed_ms);
    case ClassicScreen::MvpDuel: return mvp_duel(f, elapsed_ms);
    case ClassicScreen::YourMvp: return your_mvp(f, elapsed_ms);
    case ClassicScreen::MvpBoard: return mvp_board(f, elapsed_ms);
    // These two have no content of their own. During an interlude the caller passes the screen
    // that is leaving instead.
    case ClassicScreen::Interlude:
    case ClassicScreen::Blank: return;
  }
}

}  // namespace stage_overlay::classic
