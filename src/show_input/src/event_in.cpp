/*
 * Turns an event as read from the front end into the director's event by visiting the variant with
 * one overload per kind, cutting names and chat texts on the way.
 */
#include "show_input/event_in.hpp"

#include <algorithm>

#include "base/text.hpp"

namespace show_input {
namespace {

namespace ev = showdirector::types::event;

constexpr std::size_t kNameLength = 64;
constexpr std::size_t kCommentLength = 300;

std::string cut(const std::string& text, std::size_t scalars) { return std::string(base::scalar_prefix(text, scalars)); }

// std::visit needs an overload for each alternative of ShowEventIn, so a kind added there does not
// compile until it is handled here.
struct ToEvent {
  showdirector::types::Event operator()(const in::Gift& g) const {
    return ev::Gift{cut(g.user, kNameLength), cut(g.name, kNameLength), unit_coins(g), std::max(g.count, 1u)};
  }
  showdirector::types::Event operator()(const in::Like& l) const { return ev::Like{cut(l.user, kNameLength), l.count}; }
  showdirector::types::Event operator()(const in::Share& s) const { return ev::Share{cut(s.user, kNameLength)}; }
  showdirector::types::Event operator()(const in::Join& j) const { return ev::Join{cut(j.user, kNameLength)}; }
  showdirector::types::Event operator()(const in::Chat& c) const {
    return ev::Chat{cut(c.user, kNameLength), cut(c.text, kCommentLength), c.first_time};
  }
  showdirector::types::Event operator()(const in::BattleStart&) const { return ev::BattleStart{}; }
  showdirector::types::Event operator()(const in::BattleScore& s) const { return ev::BattleScore{s.left, s.right}; }
  showdirector::types::Event operator()(const in::BattleEnd&) const { return ev::BattleEnd{}; }
};

}  // namespace

// Integer division drops the remainder: 10 coins over 3 gifts give 3 each, and 2 coins over 3 give
// 0. The max keeps a count of 0 from dividing by zero.
std::uint32_t unit_coins(const in::Gift& gift) { return gift.coins / std::max(gift.count, 1u); }

showdirector::types::Event event_from(const ShowEventIn& event) { return std::visit(ToEvent{}, event); }

}  // namespace show_input
