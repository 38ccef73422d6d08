/*
 * Feeds hand-made responses to an Assembler and checks the words, times and language of the
 * resulting caption state. A table covers how final and partial tokens become words; separate
 * tests cover times and language, the limit on final words, restarts and tokens that lack times.
 * The current time is passed in as a plain number, so the expected first-seen and updated times
 * are exact.
 */
#include "live_captions/assembly.hpp"

#include <gtest/gtest.h>

namespace live_captions {
namespace {

using soniox::Response;
using soniox::Token;
using Ms = std::optional<std::uint64_t>;

Token partial_token(std::string text, Ms start = {}, Ms end = {}) {
  Token token;
  token.text = std::move(text);
  token.start_ms = start;
  token.end_ms = end;
  return token;
}
Token final_token(std::string text, Ms start = {}, Ms end = {}) {
  Token token = partial_token(std::move(text), start, end);
  token.is_final = true;
  return token;
}
Response response(std::vector<Token> tokens, Ms final_ms = {}, Ms total_ms = {}) {
  Response r;
  r.tokens = std::move(tokens);
  r.final_audio_proc_ms = final_ms;
  r.total_audio_proc_ms = total_ms;
  return r;
}
// Passing std::nullopt explicitly makes a token without a status, which differs from leaving the
// argument out.
Token translated(Token token, std::optional<std::string> status = "translation") {
  token.translation_status = std::move(status);
  return token;
}

// `published` is the result expected from `apply`: whether this response changed the captions.
struct Step {
  std::vector<Token> tokens;
  std::uint64_t now_ms;
  bool published;
};

// The word lists describe the state after the last step; the steps before it are checked by their
// `published` flag alone.
struct Case {
  const char* name;
  std::vector<Step> steps;
  std::vector<Word> finals;
  std::vector<Word> partials;
  std::vector<Word> translated_finals = {};
};

// The times come last here, unlike in Word, so that most expectations can leave them out.
Word word(std::uint64_t id, std::string text, std::uint64_t first_seen, std::uint32_t revisions = 0, Ms start = {},
          Ms end = {}) {
  return {std::move(text), id, start, end, first_seen, revisions};
}

// Ids count from 0 in each line and tie a partial to the final that replaces it. "hallo" is seen
// at 10, "hello" at 15 counts one revision and the final "help " at 20 a second, giving id 0,
// first seen 10, two revisions. In the case of "op" and "en more" the partials are "open" and
// "more"; the empty response leaves the open word "op", which keeps time 10 and counts one
// revision, and a second empty response changes nothing.
TEST(Assembler, ResponseSequencesGiveTheirLines) {
  const Case cases[] = {
      {"a final word ends at white space, the open word is the first partial",
       {{{final_token("Hel", 0, 100), final_token("lo", 100, 200), final_token(" wor", 300, 400)}, 1000, true}},
       {word(0, "Hello", 1000, 0, 0, 200)},
       {word(1, "wor", 1000, 0, 300, 400)}},
      {"end and fin close the open word; as partial text they are ignored",
       {{{final_token("a"), final_token("<end>"), final_token("b"), final_token("<fin>"), partial_token("<end>"),
          partial_token("<fin>")},
         5,
         true}},
       {word(0, "a", 5), word(1, "b", 5)},
       {}},
      {"runs of white space and leading white space make no empty words",
       {{{final_token(" \t a  \n"), final_token(" b"), partial_token("  c   d ")}, 7, true}},
       {word(0, "a", 7)},
       {word(1, "b", 7), word(2, "c", 7), word(3, "d", 7)}},
      {"a full-width space splits words",
       {{{final_token("こんにちは\u3000世界\u3000")}, 9, true}},
       {word(0, "こんにちは", 9), word(1, "世界", 9)},
       {}},
      {"a partial that turns final with the same text keeps its time and revisions",
       {{{partial_token("hello")}, 10, true}, {{final_token("hello ")}, 20, true}},
       {word(0, "hello", 10)},
       {}},
      {"a partial that turns final with another text counts one revision",
       {{{partial_token("hallo")}, 10, true}, {{partial_token("hello")}, 15, true}, {{final_token("help ")}, 20, true}},
       {word(0, "help", 10, 2)},
       {}},
      {"final words take over the partial of their id; a word without one is new",
       {{{partial_token("x")}, 10, true}, {{final_token("a b ")}, 20, true}},
       {word(0, "a", 10, 1), word(1, "b", 20)},
       {}},
      {"no tokens drop the non-final words and keep the open word",
       {{{final_token("op"), partial_token("en more")}, 10, true}, {{}, 20, true}, {{}, 30, false}},
       {},
       {word(0, "op", 10, 1)}},
      {"identical responses of partial words publish once",
       {{{partial_token("same")}, 10, true}, {{partial_token("same")}, 20, false}},
       {},
       {word(0, "same", 10)}},
      {"only the status translation goes to the translated line",
       {{{translated(final_token("uno ")), translated(final_token("dos "), "original"),
          translated(final_token("tres "), std::nullopt)},
         3,
         true}},
       {word(0, "dos", 3), word(1, "tres", 3)},
       {},
       {word(0, "uno", 3)}},
  };
  for (const Case& c : cases) {
    // A new Assembler for each case, so that ids start at 0 again.
    Assembler assembler;
    for (std::size_t i = 0; i < c.steps.size(); ++i)
      EXPECT_EQ(assembler.apply(response(c.steps[i].tokens), c.steps[i].now_ms), c.steps[i].published)
          << c.name << ", step " << i;
    const CaptionState state = assembler.state();
    EXPECT_EQ(state.spoken.finals, c.finals) << c.name;
    EXPECT_EQ(state.spoken.partials, c.partials) << c.name;
    EXPECT_EQ(state.translated.finals, c.translated_finals) << c.name;
  }
}

TEST(Assembler, TimesAndLanguageTravelWithTheNextChange) {
  Assembler assembler;
  ASSERT_TRUE(assembler.apply(response({partial_token("a")}, 100), 1));
  Token german = final_token("b ");
  german.language = "de";
  Token english = partial_token("c");
  english.language = "en";
  Token french = translated(partial_token("d"));
  french.language = "fr";
  // This response has no final time, so the 100 from the first one must remain, while the total
  // becomes 300.
  EXPECT_TRUE(assembler.apply(response({german, english, french}, {}, 300), 2));
  CaptionState state = assembler.state();
  EXPECT_EQ(state.language, "en");  // the last spoken token with a language; translations do not count
  EXPECT_EQ(state.final_ms, 100u);
  EXPECT_EQ(state.total_ms, 300u);
  EXPECT_EQ(state.updated_ms, 2u);
  // Only the times change: nothing is published, yet they are kept.
  EXPECT_FALSE(assembler.apply(response({english, french}, 250), 3));
  // "e" replaces the partial "c", so this response is published and shows the 250 kept from the
  // one before. It carries no language, which leaves "en" in place.
  EXPECT_TRUE(assembler.apply(response({partial_token("e")}), 4));
  state = assembler.state();
  EXPECT_EQ(state.final_ms, 250u);
  EXPECT_EQ(state.updated_ms, 4u);
  EXPECT_EQ(state.language, "en");
}

// The words w0 to w64 get the ids 0 to 64. Dropping the oldest leaves 64 words, and the others
// keep their ids: the first is now 1, not 0.
TEST(Assembler, TheSixtyFifthFinalWordRemovesTheOldest) {
  Assembler assembler;
  std::string text;
  for (int i = 0; i < 65; ++i) text += "w" + std::to_string(i) + " ";
  ASSERT_TRUE(assembler.apply(response({final_token(text)}), 1));
  // If `state()` returns by value, binding a reference to its member keeps the whole temporary
  // alive.
  const auto& finals = assembler.state().spoken.finals;
  ASSERT_EQ(finals.size(), 64u);
  EXPECT_EQ(finals.front().id, 1u);
  EXPECT_EQ(finals.front().text, "w1");
  EXPECT_EQ(finals.back().id, 64u);
}

TEST(Assembler, RestartFinalisesTheOpenWordAndMovesTheTimeLine) {
  Assembler assembler;
  // The open word "tw" and the partial "o" join into "two", so the partials are "two" and "three".
  // A token's times apply to each word in it, which is why "one" and "tw" both span 0 to 50 below.
  ASSERT_TRUE(assembler.apply(response({final_token("one tw", 0, 50), partial_token("o three", 60, 90)}), 10));
  EXPECT_EQ(assembler.state().spoken.partials.size(), 2u);
  // The partial text is dropped and "tw" becomes final as it stands, without the "o" that was
  // never final.
  ASSERT_TRUE(assembler.restart(12000, 20));
  CaptionState state = assembler.state();
  EXPECT_TRUE(state.spoken.partials.empty());
  // The open word "tw" was the partial "two": it keeps that word's first-seen time and counts the change.
  EXPECT_EQ(state.spoken.finals, (std::vector<Word>{word(0, "one", 10, 0, 0, 50), word(1, "tw", 10, 1, 0, 50)}));
  EXPECT_FALSE(assembler.restart(12000, 30));  // nothing open, nothing partial
  // Times after a restart are moved by its offset: 500, 700 and 800 become 12500, 12700 and 12800.
  // The second restart with 12000 replaced the offset and did not add to it. Ids go on from the
  // earlier words, so "four" is 2.
  ASSERT_TRUE(assembler.apply(response({final_token("four ", 500, 700)}, 800), 40));
  state = assembler.state();
  EXPECT_EQ(state.spoken.finals.back(), word(2, "four", 40, 0, 12500, 12700));
  EXPECT_EQ(state.final_ms, 12800u);
}

// The start is the first one known, 20 from "b", and the end the last one known, 10 from "a". They
// come from different tokens, so here the end lies before the start; the expectation is that both
// are kept as they are.
TEST(Assembler, WordTimesSpanTheCharactersThatHaveThem) {
  Assembler assembler;
  ASSERT_TRUE(assembler.apply(
      response({final_token("a", std::nullopt, 10), final_token("b", 20, std::nullopt), final_token("c ", 30)}), 1));
  EXPECT_EQ(assembler.state().spoken.finals, (std::vector<Word>{word(0, "abc", 1, 0, 20, 10)}));
}

}  // namespace
}  // namespace live_captions
