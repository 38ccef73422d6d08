// The two commands against the fake web service: signed out, progress only
// while items are left, the failures that store nothing, the layout file that
// cannot be written after the powers are stored, a whole import, and the
// preview's cap.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "api/signed_out.hpp"
#include "battles/commands.hpp"
#include "powers/testing/fake_links.hpp"
#include "account/testing/fixture.hpp"
#include "json/write_record.hpp"

namespace battles {
namespace {

namespace fs = std::filesystem;
using account::testing::reply;

// A preview reads this address with GET. An import asks for it only once a page says that nothing
// remains, so a request seen here during an unfinished import is an error.
constexpr const char* kSetup = "/app/studio/v1/battles/setup";
constexpr const char* kImport = "/app/studio/v1/battles/import";
constexpr const char* kHost = "api.zarnell.app";

// Tests start signed out; those that need a session call signed_in() first, which puts the token
// "tok" that later shows up in the bearer header.
class BattleCommandsTest : public account::testing::AccountTest {
 protected:
  Context context() { return Context{*studio, runtime.blocking_executor()}; }
  // The lambda holds its own copy of the path, so the command can call it without reaching back
  // into the fixture.
  DataDir data_dir() {
    return [folder = dir.path() / "data"]() -> std::expected<fs::path, std::string> { return folder; };
  }
  // Success becomes the record's JSON and failure the error's debug text, so one string comparison
  // covers both and a mismatch prints what really came back.
  template <typename T>
  static std::string shown(const std::expected<T, api::ApiError>& outcome) {
    return outcome ? json::to_text(json::to_value(*outcome)) : outcome.error().debug_text();
  }
  std::string import() { return shown(run(battles_import(context(), board, data_dir()))); }
  // This must name the same folder as data_dir(). If the two drifted apart, the checks that no
  // file exists would pass without testing anything.
  fs::path deck_file() const { return dir.path() / "data" / "battles-deck.json"; }
  void signed_in() { store->put("tok"); }

  // Members are initialised in declaration order and `board` is built from `links`, so `links` has
  // to stay above it. The fixture keeps its share to inspect what the command stored and sent.
  std::shared_ptr<powers::testing::FakeLinks> links = std::make_shared<powers::testing::FakeLinks>();
  powers::board::State board{links};
};

// One clip and one sound, so the layout needs both kinds of target. The first key has no name and
// must borrow its item's; the second brings its own.
const std::string kDeckSetup = R"({"own":[
    {"from":"battles:user:a","kind":"clip","name":"X2 Air"},
    {"from":"battles:user:s","kind":"sound","name":"Horn"}],
  "notBrought":[{"name":"Lamp","kind":"dmx_scene"}],
  "deck":{"cols":2,"rows":1,"keys":[
    {"index":0,"x":0,"y":0,"target":"battles:user:a","name":""},
    {"index":1,"x":1,"y":0,"target":"battles:user:s","name":"Horn key"}]}})";
// A remaining count of 0 is what moves the import on from copying to reading the set-up. The
// copies' ids differ from the references, so the results show which of the two was used.
const std::string kLastPage = R"({"remaining":0,"items":[
    {"from":"battles:user:a","ok":true,"id":"copy-a","kind":"clip","name":"X2 Air"},
    {"from":"battles:user:s","ok":true,"id":"copy-s","kind":"sound","name":"Horn"}]})";

TEST_F(BattleCommandsTest, SignedOutBothAnswerSignedOutAndSendNothing) {
  const std::string signed_out = api::signed_out().debug_text();
  EXPECT_EQ(shown(run(battles_found(context()))), signed_out);
  EXPECT_EQ(import(), signed_out);
  // An empty request log shows that the session is checked before anything goes out, not inferred
  // from a refusal by the service.
  EXPECT_TRUE(fake.seen().empty());
}

TEST_F(BattleCommandsTest, WhileItemsAreLeftOnlyTheProgressIsAnswered) {
  signed_in();
  fake.route(kHost, kImport, reply(200, R"({"remaining":5,"items":[
      {"from":"battles:user:a","ok":true,"id":"copy-a","kind":"clip","name":"A"},
      {"from":"battles:user:b","ok":false,"kind":"clip","name":"B"}]})"));
  // The total adds the entries of this page to what remains: 2 + 5 = 7. The failed item is listed
  // by its name, not its reference, and "done" stays null until the last page.
  EXPECT_EQ(import(), R"({"copied":1,"total":7,"failed":["B"],"remaining":5,"done":null})");
  const auto sent = requests(kImport);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].method, "POST");
  EXPECT_EQ(sent[0].body, "{}");
  EXPECT_EQ(bearer(sent[0]), "Bearer tok");
  // With items left, the command stops after the one page: no set-up is fetched, and neither the
  // powers nor the layout file is touched.
  EXPECT_TRUE(requests(kSetup).empty());
  EXPECT_FALSE(links->stored);
  EXPECT_FALSE(fs::exists(deck_file()));
}

TEST_F(BattleCommandsTest, UnreadableRepliesAreBadResponsesAndStoreNothing) {
  signed_in();
  const std::string bad = api::bad_response().debug_text();
  struct Case {
    std::string page;
    std::string setup;
  };
  // The first two cases break the page and the last two follow a good final page with a broken
  // set-up. That second pair matters most, because by then the copying has finished and storing
  // would be the next step.
  const Case cases[] = {
      {R"({"remaining":3.0,"items":[]})", kDeckSetup},
      {"", kDeckSetup},
      {kLastPage, R"({"shared":[]})"},
      {kLastPage, ""},
  };
  for (const Case& c : cases) {
    fake.route(kHost, kImport, reply(200, c.page));
    fake.route(kHost, kSetup, reply(200, c.setup));
    EXPECT_EQ(import(), bad) << c.page << " " << c.setup;
  }
  // Checked once after the loop, so this covers the four cases together; a failure here does not
  // tell which of them stored something.
  EXPECT_FALSE(links->stored);
  EXPECT_FALSE(fs::exists(deck_file()));
}

TEST_F(BattleCommandsTest, TheServicesErrorsAreAnsweredUnchanged) {
  signed_in();
  fake.route(kHost, kImport, reply(429, R"({"error":"slow_down","message":"Wait."})"));
  // Just the service's code and the status are looked for, which leaves the exact layout of the
  // debug text free to change.
  const std::string answered = import();
  EXPECT_NE(answered.find("slow_down"), std::string::npos) << answered;
  EXPECT_NE(answered.find("429"), std::string::npos) << answered;
}

TEST_F(BattleCommandsTest, AFinishedImportStoresThePowersAndTheLayout) {
  signed_in();
  fake.route(kHost, kImport, reply(200, kLastPage));
  fake.route(kHost, kSetup, reply(200, kDeckSetup));
  // Both items count as copied, but "added" lists new powers, and a sound does not become one. The
  // horn shows up solely through its layout key.
  EXPECT_EQ(import(), R"({"copied":2,"total":2,"failed":[],"remaining":0,"done":{)"
                      R"("added":[{"id":"battles:user:a","name":"X2 Air"}],"layout":true,)"
                      R"("notBrought":[{"name":"Lamp","kind":"lights"}]}})");
  ASSERT_TRUE(links->stored);
  const auto stored = powers::model::clean(*links->stored);
  // Nothing was stored before, so the import builds on the default powers and appends to them.
  // That is why the size is the defaults plus one and the new power is at the back.
  ASSERT_EQ(stored.size(), powers::model::defaults().size() + 1);
  EXPECT_EQ(stored.back().clip, "copy-a");
  EXPECT_EQ(stored.back().entry, stage_overlay::power::Entry::Smash);
  // Storing alone is not enough: the new list must also be sent out, or open pages would go on
  // showing the old one.
  EXPECT_FALSE(links->sent("power://list").empty());
  std::ifstream in(deck_file());
  std::stringstream text;
  text << in.rdbuf();
  // A clip's key points at the power's id, which here equals the reference, while a sound's key
  // points at the id of the copy. The unnamed key took "X2 Air" from its item.
  EXPECT_EQ(text.str(), R"({"cols":2,"rows":1,"serial":null,"keys":[)"
                        R"({"index":0,"x":0,"y":0,"target":"power:battles:user:a","name":"X2 Air"},)"
                        R"({"index":1,"x":1,"y":0,"target":"sound:copy-s","name":"Horn key"}]})");
  EXPECT_EQ(bearer(requests(kSetup).at(0)), "Bearer tok");
}

TEST_F(BattleCommandsTest, AnUnwritableLayoutFileFailsAfterThePowersAreStored) {
  signed_in();
  fake.route(kHost, kImport, reply(200, kLastPage));
  fake.route(kHost, kSetup, reply(200, kDeckSetup));
  // Creating it also creates the data folder above it, so the occupied file name is the one
  // obstacle left.
  fs::create_directories(deck_file());  // a folder where the file should go
  EXPECT_EQ(import(), api::ApiError::local("save_failed", "Could not save. Try again.").debug_text());
  ASSERT_TRUE(links->stored);
  // The powers go first and are not rolled back when the layout fails, so the new power is still
  // there although the caller gets an error.
  EXPECT_EQ(powers::model::clean(*links->stored).back().id, "battles:user:a");
}

TEST_F(BattleCommandsTest, APowerListThatCannotBeStoredFailsBeforeTheLayout) {
  signed_in();
  links->store_fails = true;
  fake.route(kHost, kImport, reply(200, kLastPage));
  fake.route(kHost, kSetup, reply(200, kDeckSetup));
  // The same error as for a layout that cannot be written, so the answer does not tell which half
  // failed. Here the import ends before the layout, hence no file.
  EXPECT_EQ(import(), api::ApiError::local("save_failed", "Could not save. Try again.").debug_text());
  EXPECT_FALSE(fs::exists(deck_file()));
}

TEST_F(BattleCommandsTest, ThePreviewCountsFromTheSetUpAlone) {
  signed_in();
  std::string own;
  // Doubled braces come out as literal ones, and the comma is written before each entry but the
  // first, giving c0 to c59.
  for (int i = 0; i < 60; ++i) own += fmt::format(R"({}{{"from":"battles:user:c{}","kind":"clip"}})", i ? "," : "", i);
  fake.route(kHost, kSetup, reply(200, fmt::format(R"({{"own":[{}],"match":"m"}})", own)));
  // Of 60 clips, "powers" stops at the cap of 48 while "videos" still counts 60. The "match" field
  // is what makes the account linked.
  EXPECT_EQ(shown(run(battles_found(context()))),
            R"({"linked":true,"reconnect":false,"powers":48,"sounds":0,"videos":60,"layout":false,"notBrought":[]})");
  EXPECT_EQ(requests(kSetup).at(0).method, "GET");
}

}  // namespace
}  // namespace battles
