#include "tls_test/pieces.hpp"

#include <cstdlib>
#include <system_error>

namespace tls_test {
namespace fs = std::filesystem;

tls::flow::Step test_step(TestKind kind) {
  switch (kind) {
    case TestKind::Gift: return tls::flow::Step::TestGift;
    case TestKind::Battle: return tls::flow::Step::TestBattle;
    case TestKind::Ai: break;
  }
  return tls::flow::Step::TestAi;
}

tls::flow::Step fix_step(Pick pick) {
  switch (pick) {
    case Pick::Ai: return tls::flow::Step::FixAi;
    case Pick::Gift: return tls::flow::Step::FixGift;
    case Pick::Battle: return tls::flow::Step::FixBattle;
    case Pick::Sound: return tls::flow::Step::FixSound;
    case Pick::Camera: break;
  }
  return tls::flow::Step::FixCamera;
}

stage_battle::BattleState sample(TestKind kind, bool active, double now_ms) {
  stage_battle::BattleState battle;
  battle.battle_id = "tls-test";
  battle.active = active;
  battle.ends_at_ms = now_ms + 60000;
  stage_battle::Team left;
  left.side = stage_battle::Side::Left;
  left.host_id = "tls-test-a";
  left.name = "Ava";
  left.score = 1200;
  stage_battle::Team right;
  right.side = stage_battle::Side::Right;
  right.host_id = "tls-test-b";
  right.name = "Leo";
  right.score = 900;
  if (kind == TestKind::Gift && active) {
    stage_battle::Gift gift;
    gift.user = left.name;
    gift.gift_name = "Money Gun";
    gift.diamonds = 500;
    gift.side = stage_battle::Side::Left;
    gift.at_ms = now_ms;
    battle.last_gift = std::move(gift);
  }
  battle.teams = {std::move(left), std::move(right)};
  return battle;
}

std::optional<fs::path> newest_clip(const fs::path& folder) {
  std::error_code error;
  fs::directory_iterator entries(folder, error);
  if (error) return std::nullopt;
  std::optional<fs::path> newest;
  std::optional<fs::file_time_type> newest_time;
  for (; entries != fs::directory_iterator(); entries.increment(error)) {
    if (error) break;
    const fs::path& path = entries->path();
    if (path.extension() != ".mp4") continue;
    std::error_code unreadable;
    const auto time = entries->last_write_time(unreadable);
    const std::optional<fs::file_time_type> when = unreadable ? std::nullopt : std::optional(time);
    // Later entries win ties; an entry without a time only beats another without one.
    if (!newest || (when && (!newest_time || *when >= *newest_time)) || (!when && !newest_time)) {
      newest = path;
      newest_time = when;
    }
  }
  return newest;
}

std::optional<bool> changed(const std::optional<Capture>& before, const std::optional<Capture>& after) {
  if (!before || !after || before->width != after->width || before->height != after->height ||
      before->bytes.size() != after->bytes.size() || before->bytes.empty())
    return std::nullopt;
  std::uint64_t differing = 0;
  for (std::size_t at = 0; at + 4 <= before->bytes.size(); at += 4)
    for (std::size_t channel = 0; channel < 3; ++channel)
      if (std::abs(int(before->bytes[at + channel]) - int(after->bytes[at + channel])) >= 25) {
        ++differing;
        break;
      }
  return static_cast<double>(differing) > 0.005 * before->width * before->height;
}

}  // namespace tls_test
