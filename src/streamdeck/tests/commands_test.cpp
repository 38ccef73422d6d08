// The deck commands' checks (limits, order, exact messages) and their
// compare-before-store rules for the revision and the face serials.
#include "streamdeck/commands.hpp"

#include <gtest/gtest.h>

#include "base/base64.hpp"

namespace streamdeck {
namespace {

// Counts pieces, not bytes: 128 times a two-byte character gives 256 bytes.
std::string repeated(std::string_view piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// Fills each slot with the same key, so a test varies only the count, the id or the name.
DeckLayoutPage page_of(std::size_t keys, const std::string& id = "trigger-1", const std::string& name = "Go") {
  DeckLayoutPage page;
  for (std::size_t i = 0; i < keys; ++i) page.slots.push_back(DeckKey{id, name});
  return page;
}

// `bytes` is independent of `size`, which lets a case send a pixel count that does not fit; a
// matching face has size * size * 4 bytes, so 2 px takes 16.
DeckFace face_of(const std::string& id, std::uint32_t size, std::size_t bytes, std::uint8_t fill = 7) {
  return {id, size, base::base64_encode(std::vector<std::uint8_t>(bytes, fill))};
}

// Cases sit on both sides of each limit, and some break two rules at once to pin down which
// message wins.
TEST(DeckLayout, ChecksInOrder) {
  struct Case {
    const char* name;
    std::vector<DeckLayoutPage> pages;
    std::string error;  // empty: accepted
  };
  const std::string id128 = repeated("x", 128), name40 = repeated("n", 40);
  DeckLayoutPage null_then_empty;
  // The empty slot is accepted yet still counts in the numbering, so the bad id is reported at key
  // 2.
  null_then_empty.slots = {std::nullopt, DeckKey{"", ""}};
  // Lengths are counted in characters: 128 times "é" is 256 bytes in UTF-8 and passes. Pages and
  // keys are numbered from 1 in the messages.
  const Case cases[] = {
      {"5 full pages", std::vector<DeckLayoutPage>(5, page_of(64, id128, name40)), ""},
      {"6 pages", std::vector<DeckLayoutPage>(6), "too many pages: 6 sent, 5 is the most"},
      {"65 keys on page 3", {page_of(1), page_of(1), page_of(65)}, "page 3: too many keys: 65 sent, 64 is the most"},
      {"null slot then an empty id", {null_then_empty}, "page 1, key 2: id must be 1 to 128 characters"},
      {"128 multi-byte characters", {page_of(1, repeated("é", 128))}, ""},
      {"129 characters", {page_of(1, repeated("é", 129))}, "page 1, key 1: id must be 1 to 128 characters"},
      {"name of 41", {page_of(2), page_of(1, "t", repeated("n", 41))},
       "page 2, key 1: name must be at most 40 characters"},
      {"id and name too long: the id", {page_of(1, repeated("x", 129), repeated("n", 41))},
       "page 1, key 1: id must be 1 to 128 characters"},
      {"no pages", {}, ""},
  };
  for (const Case& c : cases) {
    Guarded deck;
    // A layout already in place shows that a refused call leaves the old one whole, and that
    // sending no pages replaces it.
    deck.state.pages = {page_of(1, "before")};
    const auto done = deck_layout(deck, c.pages, 0);
    if (c.error.empty()) {
      // The streamed text is evaluated only when the expectation fails, so error() is not read on
      // a success.
      EXPECT_TRUE(done) << c.name << ": " << done.error();
      EXPECT_EQ(deck.state.pages, c.pages) << c.name;
    } else {
      ASSERT_FALSE(done) << c.name;
      EXPECT_EQ(done.error(), c.error) << c.name;
      EXPECT_EQ(deck.state.pages, std::vector<DeckLayoutPage>{page_of(1, "before")}) << c.name << ": nothing stored";
      EXPECT_EQ(deck.state.revision, 0U) << c.name;
    }
  }
}

TEST(DeckLayout, RevisionMovesOnlyOnAChange) {
  Guarded deck;
  const std::vector<DeckLayoutPage> pages = {page_of(3), DeckLayoutPage{{std::nullopt, DeckKey{"deck:next", ""}}}};
  ASSERT_TRUE(deck_layout(deck, pages, 1));
  ASSERT_TRUE(deck_layout(deck, pages, 1));
  EXPECT_EQ(deck.state.revision, 1U);
  // The same pages with another page number count as a change, so the revision goes from 1 to 2.
  ASSERT_TRUE(deck_layout(deck, pages, 0));
  EXPECT_EQ(deck.state.revision, 2U);
  EXPECT_EQ(deck.state.page, 0U);
  // An empty layout is a change as well when there were pages before.
  ASSERT_TRUE(deck_layout(deck, {}, 0));
  EXPECT_EQ(deck.state.revision, 3U);
  EXPECT_TRUE(deck.state.pages.empty());
}

TEST(DeckFaces, ChecksInOrder) {
  struct Case {
    const char* name;
    std::vector<DeckFace> faces;
    std::string error;
  };
  // These faces have an empty id and size 0 too, so the message proves that the count is checked
  // first.
  std::vector<DeckFace> too_many(65, DeckFace{"", 0, "not even looked at"});
  DeckFace unpadded = face_of("f", 1, 4);
  unpadded.rgba = "BwcHBw";  // "BwcHBw==" without its padding
  DeckFace loose_bits = face_of("f", 1, 4);
  // Here "w" is 110000 and "x" is 110001. Only the top two bits belong to the last byte, so a
  // strict decoder has to refuse the stray low bit.
  loose_bits.rgba = "BwcHBx==";  // non-zero bits left over
  // A 128 px face is 128 * 128 * 4 = 65536 bytes, which is 87384 characters of base64; 87385 is
  // one too many and is refused by length, before decoding. In the last case the first face is
  // fine, yet it must not be stored either.
  const Case cases[] = {
      {"65 faces", too_many, "too many faces: 65 sent, 64 is the most"},
      {"empty id", {face_of("", 1, 4)}, "face id must be 1 to 128 characters"},
      {"size 0", {face_of("f", 0, 0)}, "f: face must be 1 to 128 px"},
      {"size 129", {face_of("f", 129, 4)}, "f: face must be 1 to 128 px"},
      {"size 128 whole", {face_of("f", 128, 65536)}, ""},
      {"text too long", {DeckFace{"f", 128, std::string(87385, 'A')}}, "f: face is too big"},
      {"no padding", {unpadded}, "f: face is not base64"},
      {"left-over bits", {loose_bits}, "f: face is not base64"},
      {"short pixels", {face_of("ok", 1, 4), face_of("f", 64, 16383)}, "f: face must be 16384 bytes, 16383 sent"},
  };
  for (const Case& c : cases) {
    Guarded deck;
    const auto done = deck_faces(deck, c.faces);
    if (c.error.empty()) {
      EXPECT_TRUE(done) << c.name << ": " << done.error();
    } else {
      ASSERT_FALSE(done) << c.name;
      EXPECT_EQ(done.error(), c.error) << c.name;
      EXPECT_TRUE(deck.state.faces.empty()) << c.name;
      EXPECT_EQ(deck.state.face_serial, 0U) << c.name;
    }
  }
}

TEST(DeckFaces, SerialsChangeExactlyWithThePixels) {
  Guarded deck;
  ASSERT_TRUE(deck_faces(deck, {face_of("a", 2, 16), face_of("b", 2, 16), face_of("c", 1, 4)}));
  // Looks the face up anew on each call, because an upload may replace the map's entries.
  const auto serial = [&](const char* id) { return deck.state.faces.at(id).serial; };
  const std::uint64_t a = serial("a"), b = serial("b");
  ASSERT_TRUE(deck_faces(deck, {face_of("a", 2, 16), face_of("b", 2, 16), face_of("c", 1, 4)}));
  // Three new faces moved the counter to 3, and sending the same pixels again left it there.
  EXPECT_EQ(std::tuple(serial("a"), serial("b"), deck.state.face_serial), std::tuple(a, b, std::uint64_t{3}));

  // One pixel of "b" changes; "c" is left out.
  ASSERT_TRUE(deck_faces(deck, {face_of("a", 2, 16), face_of("b", 2, 16, 8)}));
  EXPECT_EQ(serial("a"), a);
  // Only "b" draws a new serial, the next after 3; "a" keeps its own.
  EXPECT_EQ(serial("b"), 4U);
  EXPECT_FALSE(deck.state.faces.contains("c"));
  // Faces have their own serials and do not move the layout's revision.
  EXPECT_EQ(deck.state.revision, 0U);

  // A repeated id keeps the later face.
  ASSERT_TRUE(deck_faces(deck, {face_of("a", 1, 4, 1), face_of("a", 1, 4, 2)}));
  EXPECT_EQ((*deck.state.faces.at("a").rgba)[0], 2);
  EXPECT_EQ(deck.state.faces.size(), 1U);
}

TEST(DeckFaces, ARunnerKeepsTheOldPixelsWhileTheMapIsReplaced) {
  Guarded deck;
  ASSERT_TRUE(deck_faces(deck, {face_of("a", 1, 4, 1)}));
  // Taken before the second upload. Reading 1 from it afterwards, not 9, shows that the upload
  // brings new pixels and does not write over those a reader still holds.
  const auto held = deck.state.faces.at("a").rgba;
  ASSERT_TRUE(deck_faces(deck, {face_of("a", 1, 4, 9)}));
  EXPECT_EQ((*held)[0], 1);
}

TEST(DeckVideos, DropsBadIdsKeepsFiveHundredAndComparesBeforeStoring) {
  Guarded deck;
  // The blank, the dot and the 65 characters each rule an id out; 64 characters is still allowed,
  // so two of the five remain.
  std::vector<DeckItem> items = {{"good_1", "A", false}, {"with blank", "B", false}, {"with.dot", "C", false},
                                 {std::string(65, 'x'), "D", false}, {std::string(64, 'y'), "E", true}};
  deck_videos(deck, items, false);
  ASSERT_EQ(deck.state.videos.size(), 2U);
  EXPECT_EQ(deck.state.videos[1].id, std::string(64, 'y'));
  EXPECT_EQ(deck.state.revision, 1U);
  // The bad ids are sent again, so the comparison has to be made with the filtered list, or this
  // would count as a change.
  deck_videos(deck, items, false);
  EXPECT_EQ(deck.state.revision, 1U);
  // The guest flag alone is enough to move the revision.
  deck_videos(deck, items, true);
  EXPECT_EQ(deck.state.revision, 2U);
  EXPECT_TRUE(deck.state.guest);

  std::vector<DeckItem> many;
  for (int i = 0; i < 600; ++i) many.push_back({"v" + std::to_string(i), "Video", false});
  deck_videos(deck, many, true);
  // The first 500 are kept in order, v0 to v499, and the rest is cut off without an error.
  ASSERT_EQ(deck.state.videos.size(), 500U);
  EXPECT_EQ(deck.state.videos.back().id, "v499");
}

}  // namespace
}  // namespace streamdeck
