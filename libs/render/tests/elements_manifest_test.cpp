// The elements manifest: where its piece list is, how pieces are named and
// kinded, their budgets, pivots, pitches and behaviours, and every refusal.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "render/detail/cine/elements/manifest.hpp"

namespace {

using render::cine::elements::ElementPiece;
using render::cine::elements::Kind;
using render::cine::elements::read_elements_manifest;

// The eye names handed to each read in this file. A piece with a listed name becomes an eye
// whatever its entry says: "iris" with kind "fly" still reads as Kind::Eye below.
const std::vector<std::string> kEyes{"iris"};

// Reads a manifest that should be accepted. A refusal fails the running test but does not stop it,
// and gives an empty list, so a caller must check the size before it indexes. The error text is
// evaluated only when the check fails, which is when an error exists.
std::vector<ElementPiece> read(const std::string& text) {
  auto pieces = read_elements_manifest(text, kEyes);
  EXPECT_TRUE(pieces) << pieces.error();
  return pieces ? *pieces : std::vector<ElementPiece>{};
}

// The one piece of a list holding only `entry`.
ElementPiece only(const std::string& entry) {
  auto pieces = read("[" + entry + "]");
  EXPECT_EQ(pieces.size(), 1u);
  // EXPECT_EQ lets the test go on after a wrong size, so an empty list must not be indexed here;
  // the default piece stands in for it.
  return pieces.empty() ? ElementPiece{} : pieces[0];
}

TEST(ElementsManifest, FindsThePieceListOrSaysWhyNot) {
  // The list may be the document itself or sit under "pieces" or "elements". In the second case
  // "pieces" is used and the number under "elements" does no harm. A lone piece object where a
  // list belongs is refused.
  const struct {
    const char* text;
    const char* error;  // empty: read, with one piece "a"
  } cases[] = {
      {R"([{"name": "a"}])", ""},
      {R"({"pieces": [{"name": "a"}], "elements": 3})", ""},
      {R"({"elements": [{"name": "a"}]})", ""},
      {R"({"pieces": {"name": "a"}})", "elements.json: expected a list of pieces"},
      {R"({"elements": 4})", "elements.json: expected a list of pieces"},
      {R"({"name": "a"})", "elements.json: expected a list of pieces"},
      {R"("a")", "elements.json: expected a list of pieces"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto pieces = read_elements_manifest(c.text, kEyes);
    if (*c.error) {
      ASSERT_FALSE(pieces);
      EXPECT_EQ(pieces.error(), c.error);
      // A refusal holds no list, so the checks below, which dereference the result, have to be
      // skipped.
      continue;
    }
    ASSERT_TRUE(pieces) << pieces.error();
    ASSERT_EQ(pieces->size(), 1u);
    EXPECT_EQ((*pieces)[0].name, "a");
    // A piece with a name and no file gets the name plus ".glb": "a" gives "a.glb".
    EXPECT_EQ((*pieces)[0].file, "a.glb");
  }
  // The text is cut off inside an object, so the parser fails. Its wording is not pinned here,
  // just the file prefix and that something follows it.
  auto broken = read_elements_manifest("[{", kEyes);
  ASSERT_FALSE(broken);
  EXPECT_TRUE(broken.error().starts_with("elements.json: ")) << broken.error();
  EXPECT_GT(broken.error().size(), std::string("elements.json: ").size()) << "the parser's message follows";
}

// A given name wins over the file; without one, the file name minus a lowercase ".glb" is used.
// "ring.GLB" therefore yields no name and is refused like an entry that has neither.
TEST(ElementsManifest, NamesComeFromTheNameOrAGlbFile) {
  const ElementPiece ring = only(R"({"file": "ring.glb"})");
  EXPECT_EQ(ring.name, "ring");
  EXPECT_EQ(ring.file, "ring.glb");
  // Taking ".glb" off leaves nothing, and the piece is still accepted under that empty name.
  EXPECT_EQ(only(R"({"file": ".glb"})").name, "");
  const ElementPiece named = only(R"({"name": "halo", "file": "parts/h.glb"})");
  EXPECT_EQ(named.name, "halo");
  EXPECT_EQ(named.file, "parts/h.glb");
  for (const char* entry : {R"({"file": "ring.GLB"})", R"({"file": 3})", R"({"name": 2})", "{}", "7"}) {
    SCOPED_TRACE(entry);
    auto pieces = read_elements_manifest(std::string("[") + entry + "]", kEyes);
    ASSERT_FALSE(pieces);
    EXPECT_EQ(pieces.error(), "elements.json: a piece has neither name nor file");
  }
  // Duplicates are judged by the final name: the files a.glb and orb.glb differ, but the second
  // piece's derived name, orb, equals the first one's given name.
  auto twice = read_elements_manifest(R"([{"name": "orb", "file": "a.glb"}, {"file": "orb.glb"}])", kEyes);
  ASSERT_FALSE(twice);
  EXPECT_EQ(twice.error(), "elements.json: piece orb listed twice");
}

// Eye signs come before the kind text: a listed name, a true or large enough "eye" (0.6 counts,
// 0.5 does not), or a "look_axis" key, even null. That is why the chain with pitch 0 and the kind
// "nonsense" are not refused here. Otherwise the kind is matched without regard to case, and a
// missing or non-text kind means attached.
TEST(ElementsManifest, KindsTakeTheEyeRulesFirst) {
  const struct {
    const char* entry;
    Kind kind;
  } cases[] = {
      {R"({"name": "a"})", Kind::Attached},
      {R"({"name": "a", "kind": "attach"})", Kind::Attached},
      {R"({"name": "a", "kind": 5})", Kind::Attached},
      {R"({"name": "a", "kind": "FLY"})", Kind::Floating},
      {R"({"name": "a", "kind": "float"})", Kind::Floating},
      {R"({"name": "a", "kind": "shield"})", Kind::Floating},
      {R"({"name": "a", "kind": "Chain", "pitch": 0.2})", Kind::Chain},
      {R"({"name": "a", "kind": "eyeball"})", Kind::Eye},
      {R"({"name": "a", "kind": "chain", "pitch": 0, "look_axis": null})", Kind::Eye},
      {R"({"name": "a", "kind": "nonsense", "eye": true})", Kind::Eye},
      {R"({"name": "a", "eye": 0.6})", Kind::Eye},
      {R"({"name": "a", "eye": 0.5})", Kind::Attached},
      {R"({"name": "a", "eye": false})", Kind::Attached},
      {R"({"name": "iris", "kind": "fly"})", Kind::Eye},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    EXPECT_EQ(only(c.entry).info.kind, c.kind);
  }
  const struct {
    const char* entry;
    const char* error;
  } refused[] = {
      {R"({"name": "a", "kind": "chains"})", "elements.json: piece a: unknown kind chains"},
      {R"({"name": "a", "kind": "Glow"})", "elements.json: piece a: unknown kind glow"},
      {R"({"name": "c", "kind": "chain", "pitch": 0})", "elements.json: chain c needs a pitch"},
      {R"({"name": "c", "kind": "chain", "pitch": -1})", "elements.json: chain c needs a pitch"},
      {R"({"name": "c", "kind": "chain"})", "elements.json: chain c needs a pitch"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.entry);
    // A good piece goes first to show that one bad entry refuses the whole list. The message
    // quotes an unknown kind in lowercase, so "Glow" is reported as glow.
    auto pieces = read_elements_manifest(std::string(R"([{"name": "ok"}, )") + c.entry + "]", kEyes);
    ASSERT_FALSE(pieces);
    EXPECT_EQ(pieces.error(), c.error);
  }
}

TEST(ElementsManifest, BudgetsPivotsAndPitches) {
  // A budget must be a whole number to count: 2.5 gives 0, not 2, and so does the quoted "9". Out
  // of range values go to the nearer end: -5 becomes 0 and 10000000000 becomes 4294967295.
  const struct {
    const char* tris;
    std::uint32_t budget;
  } budgets[] = {{"-5", 0},   {"2.5", 0}, {"10000000000", std::numeric_limits<std::uint32_t>::max()},
                 {"1200", 1200}, {"\"9\"", 0}, {"4294967295", 4294967295u}};
  for (const auto& c : budgets) {
    SCOPED_TRACE(c.tris);
    EXPECT_EQ(only(std::string(R"({"name": "a", "tris": )") + c.tris + "}").info.tris, c.budget);
  }
  EXPECT_EQ(only(R"({"name": "a", "pivot": [1, -2, 0.5]})").info.pivot, (std::array<float, 3>{1, -2, 0.5f}));
  for (const char* pivot : {"[1, 2]", "[1, 2, 3, 4]", "[1, \"2\", 3]", "3"}) {
    SCOPED_TRACE(pivot);
    // A pivot needs exactly three numbers. Anything else leaves the pivot unset but keeps the
    // piece, since only() would fail the test on a refusal.
    EXPECT_FALSE(only(std::string(R"({"name": "a", "pivot": )") + pivot + "}").info.pivot);
  }
  EXPECT_EQ(only(R"({"name": "c", "kind": "chain", "pitch": 0.25})").info.pitch, 0.25f);
  // On a piece that is not a chain, a pitch of 0 is dropped; the same value refuses a chain.
  EXPECT_FALSE(only(R"({"name": "a", "pitch": 0})").info.pitch) << "only a pitch above 0 counts";
}

TEST(ElementsManifest, APiecesOwnBehavioursReplaceTheSharedOnes) {
  const auto pieces = read(R"({"behaviours": {"glow": {"sv_band": "bass"}, "spin": {"sv_rate": 2}},)"
                           R"( "pieces": [{"name": "a", "behaviours": {"glow": {"sv_band": "high"}}},)"
                           R"( {"name": "b", "behaviours": 4}]})");
  ASSERT_EQ(pieces.size(), 2u);
  // Two entries: the piece's own glow and the spin it takes from the shared set. Merging goes key
  // by key, so giving glow does not lose spin.
  ASSERT_EQ(pieces[0].behaviours.size(), 2u);
  const json::Object* glow = pieces[0].behaviours.at("glow").if_object();
  ASSERT_NE(glow, nullptr);
  EXPECT_EQ(glow->find("sv_band")->if_string()->view(), "high");
  EXPECT_EQ(pieces[1].behaviours.size(), 2u) << "a behaviours value that is no object adds nothing";
  EXPECT_EQ(pieces[1].behaviours.at("glow").if_object()->find("sv_band")->if_string()->view(), "bass");
}

}  // namespace
