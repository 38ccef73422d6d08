// The battle records' small helpers: the preview battle, the pictures a battle
// needs, the co-hosts worth showing, and joined names.
#include <fmt/format.h>

#include "stage_overlay/battle.hpp"

namespace stage_overlay::model {
namespace {

// The zero-width space U+200B lies just outside the 0x2000..0x200A range, so a name made only of
// it does not count as blank.
bool white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// Nothing but Unicode white space (text is valid UTF-8).
bool blank(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    auto lead = static_cast<unsigned char>(s[i]);
    // The lead byte tells the sequence length, 1 to 4 bytes.
    std::size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // A sequence cut off by the end of the text counts as not blank, which also keeps the loop
    // below from reading past the end.
    if (i + n > s.size()) return false;
    // The mask keeps the lead byte's payload bits, and each following byte adds six. For E3 80 80,
    // n is 3 and the mask 0x0F, so c goes 0x3, 0xC0, 0x3000: the ideographic space.
    char32_t c = n == 1 ? lead : lead & (0xFF >> (n + 1));
    for (std::size_t k = 1; k < n; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    if (!white_space(c)) return false;
    i += n;
  }
  return true;
}

bool worth_showing(const Host& host) {
  std::string_view handle = host.handle;
  while (handle.starts_with('@')) handle.remove_prefix(1);
  // The handle is judged without its leading "@" signs, so a host with a blank name and the handle
  // "@" is left out.
  return !blank(host.name) || !blank(handle);
}

Supporter supporter(std::string id, std::string name, double score) {
  Supporter s;
  s.id = std::move(id);
  s.name = std::move(name);
  s.score = score;
  return s;
}

Team sample_team(Side side, std::string host_id, std::string name, double score, std::vector<Supporter> top) {
  Team t;
  t.side = side;
  t.host_id = std::move(host_id);
  t.name = std::move(name);
  t.score = score;
  t.top = std::move(top);
  return t;
}

}  // namespace

std::vector<const Host*> Team::team_hosts() const {
  std::vector<const Host*> kept;
  for (const Host& host : hosts)
    if (worth_showing(host)) kept.push_back(&host);
  // A single host worth showing is not a list of co-hosts, so the result is either empty or at
  // least two. The pointers lead into `hosts` and hold only while that vector is unchanged.
  if (kept.size() < 2) kept.clear();
  return kept;
}

BattleState BattleState::sample(std::uint64_t now_ms) {
  BattleState b;
  b.active = true;
  b.battle_id = "sample";
  // 125 seconds ahead, so the timer reads "02:05" at `now_ms`.
  b.ends_at_ms = static_cast<double>(now_ms) + 125000;
  b.teams.push_back(sample_team(Side::Left, "1", "Mila Hart", 48250,
                                {supporter("11", "Nova", 21400), supporter("12", "Rosalie K", 9950),
                                 supporter("13", "longnamedsupporter2026", 4120)}));
  b.teams.push_back(sample_team(Side::Right, "2", "Leo Park", 36900,
                                {supporter("21", "Theo", 15000), supporter("22", "Jade", 8300),
                                 supporter("23", "Ari", 2750)}));
  Gift gift;
  gift.user = "Nova";
  gift.gift_name = "Lion";
  gift.diamonds = 29999;
  gift.side = Side::Left;
  // The gift is 1.5 seconds old, past a classic popup's 400 ms arrival and before its exit at
  // 3000. `now_ms` is unsigned, so subtracting from a value below 1500 would wrap to a huge time;
  // 0 is used instead.
  gift.at_ms = now_ms < 1500 ? 0.0 : static_cast<double>(now_ms - 1500);
  b.last_gift = std::move(gift);
  return b;
}

std::vector<std::string_view> BattleState::picture_links() const {
  std::vector<std::string_view> links;
  auto take = [&links](std::string_view link) {
    // Drops empty links and direct repeats only; a link that returns after a different one is
    // listed again, so callers must not count on unique entries.
    if (!link.empty() && (links.empty() || links.back() != link)) links.push_back(link);
  };
  for (const Team& team : teams) {
    take(team.avatar);
    for (const Host& host : team.hosts) take(host.avatar);
    for (const Supporter& s : team.top) take(s.avatar);
  }
  if (last_gift) {
    take(last_gift->avatar);
    take(last_gift->icon);
  }
  return links;
}

std::string join_names(std::span<const std::string> names) {
  if (names.empty()) return {};
  if (names.size() == 1) return names.front();
  // Three names give "A, B & C", and two give "A & B" because the joined part then holds a single
  // name.
  return fmt::format("{} & {}", fmt::join(names.first(names.size() - 1), ", "), names.back());
}

}  // namespace stage_overlay::model
