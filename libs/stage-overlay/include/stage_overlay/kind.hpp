#pragma once
// What an overlay element shows: one of nine named kinds, or any other text,
// which is kept as it was written so that documents from newer versions pass
// through this program unchanged.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace stage_overlay::model {

class Kind {
 public:
  enum Id : std::uint8_t { Score, Timer, Gifts, Mvps, BigGift, Ticker, Text, Image, NowPlaying, Other };

  // The JSON names of the named kinds, in the order of `Id`.
  static constexpr std::array<std::string_view, 9> kNames = {
      "score", "timer", "gifts", "mvps", "bigGift", "ticker", "text", "image", "nowPlaying"};

  Kind(Id id = Score) : id_(id) {}
  // The kind a JSON name stands for: a named kind, else `Other` holding it.
  static Kind from_name(std::string_view name);
  // A named kind for its JSON name; nothing for any other text.
  static std::optional<Kind> named(std::string_view name);

  Id id() const { return id_; }
  bool is_other() const { return id_ == Other; }
  // The text written for this kind: its JSON name, or the held text.
  std::string_view name() const;

  friend bool operator==(const Kind&, const Kind&) = default;

 private:
  Id id_;
  std::string other_;  // only for `Other`
};

}  // namespace stage_overlay::model
