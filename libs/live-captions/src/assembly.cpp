/*
 * Builds the spoken and translated caption lines from the service's token messages. Each response
 * is sorted by translation and finality, then a line builder per kind cuts the text into words at
 * white space. Words completed by final text are kept, while the unfinished ones are rebuilt on
 * every response under ids that carry over. The publish step then tells whether either line
 * differs from the one last shown.
 */
#include "live_captions/assembly.hpp"

#include <string_view>

#include "white_space.hpp"

namespace live_captions {
namespace {

bool is_marker(std::string_view text) { return text == soniox::kEndMarker || text == soniox::kFinMarker; }

std::optional<std::uint64_t> shifted(std::optional<std::uint64_t> ms, std::uint64_t offset_ms) {
  if (!ms) return std::nullopt;
  return *ms + offset_ms;
}

// Every character carries the whole token's times, so a word cut from the middle of a token gets
// that token's start and end.
void append_chars(std::vector<TimedChar>& chars, const soniox::Token& token, std::uint64_t offset_ms) {
  const auto start = shifted(token.start_ms, offset_ms);
  const auto end = shifted(token.end_ms, offset_ms);
  for_each_char(token.text, [&](std::string_view c) { chars.push_back({std::string(c), start, end}); });
}

}  // namespace

// The word with the same id in `previous` hands on its first-seen time, and its revision count
// grows by one if the text differs: "wor" at 0 becoming "word" gives 1.
Word make_word(std::uint64_t id, std::span<const TimedChar> chars, std::uint64_t now_ms, const WordMap& previous) {
  Word word;
  word.id = id;
  word.first_seen_ms = now_ms;
  for (const TimedChar& c : chars) {
    word.text += c.text;
    if (!word.start_ms) word.start_ms = c.start_ms;
    if (c.end_ms) word.end_ms = c.end_ms;
  }
  if (auto it = previous.find(id); it != previous.end()) {
    word.first_seen_ms = it->second.first_seen_ms;
    word.revisions = it->second.revisions + (it->second.text == word.text ? 0 : 1);
  }
  return word;
}

void LineBuilder::append_final(Word word) {
  line_.finals.push_back(std::move(word));
  if (line_.finals.size() > kMaxFinals)
    line_.finals.erase(line_.finals.begin(), line_.finals.end() - static_cast<std::ptrdiff_t>(kMaxFinals));
}

// Does nothing without open text, so a run of spaces makes no empty words and uses up no ids.
void LineBuilder::close_open(std::uint64_t now_ms, const WordMap& previous) {
  if (open_.empty()) return;
  append_final(make_word(next_id_, open_, now_ms, previous));
  open_.clear();
  ++next_id_;
}

WordMap LineBuilder::take_partials() {
  WordMap map;
  for (Word& word : line_.partials) map.emplace(word.id, std::move(word));
  line_.partials.clear();
  return map;
}

void LineBuilder::apply(std::span<const soniox::Token* const> finals, std::span<const soniox::Token* const> partials,
                        std::uint64_t offset_ms, std::uint64_t now_ms) {
  // Taken before any word is closed, so words that turn final in this call still find their
  // history.
  const WordMap previous = take_partials();
  for (const soniox::Token* token : finals) {
    if (is_marker(token->text)) {
      close_open(now_ms, previous);
      continue;
    }
    std::vector<TimedChar> chars;
    append_chars(chars, *token, offset_ms);
    for (TimedChar& c : chars) {
      if (is_white_space(c.text)) close_open(now_ms, previous);
      else open_.push_back(std::move(c));
    }
  }
  // The unfinished final word, then the non-final text: the ids run on from
  // `next_id_`, so a word keeps its id when the same text turns final.
  std::vector<TimedChar> pending = open_;
  for (const soniox::Token* token : partials)
    if (!is_marker(token->text)) append_chars(pending, *token, offset_ms);
  // With "hel" final, "lo wor" partial and `next_id_` 7, the partials are "hello" as 7 and "wor"
  // as 8; a final "lo " then closes "hello" as 7 with no new revision.
  std::uint64_t id = next_id_;
  for (auto run = pending.begin(); run != pending.end();) {
    if (is_white_space(run->text)) {
      ++run;
      continue;
    }
    auto end = run;
    while (end != pending.end() && !is_white_space(end->text)) ++end;
    line_.partials.push_back(make_word(id++, std::span(run, end), now_ms, previous));
    run = end;
  }
}

bool Assembler::apply(const soniox::Response& response, std::uint64_t now_ms) {
  std::vector<const soniox::Token*> lists[4];  // spoken final, spoken partial, translated final, translated partial
  for (const soniox::Token& token : response.tokens) {
    const bool translation = token.translation_status == "translation";
    lists[(translation ? 2 : 0) + (token.is_final ? 0 : 1)].push_back(&token);
  }
  spoken_.apply(lists[0], lists[1], offset_ms_, now_ms);
  translated_.apply(lists[2], lists[3], offset_ms_, now_ms);
  for (auto it = response.tokens.rbegin(); it != response.tokens.rend(); ++it) {
    if (it->translation_status != "translation" && it->language) {
      language_ = it->language;
      break;
    }
  }
  if (response.final_audio_proc_ms) final_ms_ = offset_ms_ + *response.final_audio_proc_ms;
  if (response.total_audio_proc_ms) total_ms_ = offset_ms_ + *response.total_audio_proc_ms;
  updated_ms_ = now_ms;
  return publish();
}

// Open final text becomes a finished word with its old times and the other partials are dropped,
// before the new offset applies to later tokens.
bool Assembler::restart(std::uint64_t offset_ms, std::uint64_t now_ms) {
  for (LineBuilder* builder : {&spoken_, &translated_}) builder->close_open(now_ms, builder->take_partials());
  offset_ms_ = offset_ms;
  return publish();
}

// Language and times do not count as a change here; `state` returns their current values beside
// the lines last published.
bool Assembler::publish() {
  if (spoken_.line() == shown_spoken_ && translated_.line() == shown_translated_) return false;
  shown_spoken_ = spoken_.line();
  shown_translated_ = translated_.line();
  return true;
}

CaptionState Assembler::state() const {
  return {shown_spoken_, shown_translated_, language_, final_ms_, total_ms_, updated_ms_};
}

}  // namespace live_captions
