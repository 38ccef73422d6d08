// The set-up's JSON words, the front end's actions and the camera check.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json/parse.hpp"
#include "json/read.hpp"
#include "json/write_record.hpp"
#include "tls/kind.hpp"
#include "tls/vocabulary.hpp"

namespace tls::flow {
namespace {

// Every value's word, in value order, and each word read back to its value.
template <typename E>
void expect_words(const std::vector<std::string>& words) {
  for (std::size_t i = 0; i < words.size(); ++i) {
    const auto value = static_cast<E>(i);
    EXPECT_EQ(json::write(value), "\"" + words[i] + "\"");
    const auto read = json::read<E>("\"" + words[i] + "\"");
    ASSERT_TRUE(read) << words[i];
    EXPECT_EQ(*read, value);
  }
  EXPECT_FALSE(json::read<E>("\"" + words.back() + "x\""));
}

TEST(Vocabulary, EveryWordInValueOrder) {
  expect_words<Phase>({"detect", "missing", "installing", "first_run", "old", "updating", "live", "apply", "check",
                       "tests", "confirm", "pick", "fix", "reported", "failed", "done"});
  expect_words<Step>({"detect", "install", "update", "live", "find", "close", "force", "backup", "camera", "mic",
                      "open", "confirm", "check", "test_ai", "test_gift", "test_battle", "fix_camera", "fix_ai",
                      "fix_gift", "fix_battle", "fix_sound"});
  expect_words<Status>({"active", "done", "skipped", "failed"});
  expect_words<Kind>({"ok", "unknown_version", "parse_failed", "missing_field", "write_failed", "launch_failed",
                      "not_installed"});
  expect_words<Answer>({"get", "open_page", "open_app", "retry", "yes", "no", "next", "skip", "leave"});
}

// The front end sends an answer as its name or as an object whose single key
// is the name and whose value is null, as text or as a parsed tree.
TEST(Vocabulary, AnswersComeAsANameOrASingleKeyObjectWithNull) {
  struct Case {
    const char* text;
    bool accepted;
  };
  for (const Case& c : {Case{R"("yes")", true}, Case{R"({"yes": null})", true}, Case{R"("Yes")", false},
                        Case{R"({"yes": 1})", false}, Case{R"({"yes": null, "no": null})", false},
                        Case{R"({"fixing": null})", false}, Case{R"({})", false}, Case{"4", false}}) {
    const auto from_text = json::read<Answer>(c.text);
    const auto tree = json::parse(c.text);
    ASSERT_TRUE(tree) << c.text;
    const auto from_tree = json::read<Answer>(*tree);
    EXPECT_EQ(from_text.has_value(), c.accepted) << c.text;
    EXPECT_EQ(from_tree.has_value(), c.accepted) << c.text;
    if (c.accepted) {
      EXPECT_EQ(*from_text, Answer::Yes);
      EXPECT_EQ(*from_tree, Answer::Yes);
    }
  }
}

TEST(Vocabulary, SeenKeepsItsKeyOrderAndCountsOnlyFlowingFrames) {
  EXPECT_EQ(json::write(Seen{2, 30, std::nullopt}), R"({"readers":2,"framesDelta":30,"onScreen":null})");
  EXPECT_EQ(json::write(Seen{1, 0, true}), R"({"readers":1,"framesDelta":0,"onScreen":true})");
  EXPECT_FALSE((Seen{1, 0, true}).working());
  EXPECT_FALSE((Seen{0, 5, std::nullopt}).working());
  EXPECT_TRUE((Seen{1, 1, std::nullopt}).working());
}

}  // namespace
}  // namespace tls::flow
