#pragma once
// Caption assembly: turns the speech service's responses into two caption
// lines (spoken text and translation) of words with stable ids, and decides
// when a new snapshot is worth publishing. Pure logic: no input or output, the
// caller passes the wall-clock time, no locks.
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "live_captions/soniox.hpp"

namespace live_captions {

struct Word {
  std::string text;  // never empty, never holds white space
  std::uint64_t id = 0;  // place in the line's word sequence since the run began
  std::optional<std::uint64_t> start_ms;  // on the run's audio time line
  std::optional<std::uint64_t> end_ms;
  std::uint64_t first_seen_ms = 0;  // wall clock when a word with this id was first made
  std::uint32_t revisions = 0;      // text changes at this id since then
  friend bool operator==(const Word&, const Word&) = default;
};

struct Line {
  std::vector<Word> finals;    // oldest first, at most kMaxFinals
  std::vector<Word> partials;  // in spoken order
  friend bool operator==(const Line&, const Line&) = default;
};

// One character (a Unicode scalar value, as UTF-8) with the times of its token.
struct TimedChar {
  std::string text;
  std::optional<std::uint64_t> start_ms;
  std::optional<std::uint64_t> end_ms;
};

// The partial words of a line before an update, by id.
using WordMap = std::map<std::uint64_t, Word>;

// Makes the word `id` of `chars`; a word of the same id in `previous` lends
// its first-seen time, and its revision count grows when the text changed.
Word make_word(std::uint64_t id, std::span<const TimedChar> chars, std::uint64_t now_ms, const WordMap& previous);

class LineBuilder {
 public:
  static constexpr std::size_t kMaxFinals = 64;

  // Appends the final text and rebuilds the partial words; both lists hold
  // tokens of one response, in response order.
  void apply(std::span<const soniox::Token* const> finals, std::span<const soniox::Token* const> partials,
             std::uint64_t offset_ms, std::uint64_t now_ms);
  // Ends the word that final text has begun, if any, as a final word.
  void close_open(std::uint64_t now_ms, const WordMap& previous);
  // Removes the partial words, returning them by id.
  WordMap take_partials();

  const Line& line() const { return line_; }

 private:
  void append_final(Word word);

  std::vector<TimedChar> open_;
  Line line_;
  std::uint64_t next_id_ = 0;
};

struct CaptionState {
  Line spoken;
  Line translated;
  std::optional<std::string> language;
  std::uint64_t final_ms = 0;
  std::uint64_t total_ms = 0;
  std::uint64_t updated_ms = 0;
};

class Assembler {
 public:
  // Applies one response; true when either line changed and was published.
  bool apply(const soniox::Response& response, std::uint64_t now_ms);
  // A service session begins: the open words become final, partial words go,
  // and later token times count from `offset_ms`. True when a line changed.
  bool restart(std::uint64_t offset_ms, std::uint64_t now_ms);
  // Copies the lines to the published ones when they differ; true then.
  bool publish();

  // The snapshot to hand on after a call that returned true.
  CaptionState state() const;

 private:
  LineBuilder spoken_;
  LineBuilder translated_;
  Line shown_spoken_;
  Line shown_translated_;
  std::optional<std::string> language_;
  std::uint64_t final_ms_ = 0;
  std::uint64_t total_ms_ = 0;
  std::uint64_t updated_ms_ = 0;
  std::uint64_t offset_ms_ = 0;
};

}  // namespace live_captions
