// The catalogue from the fake media host: the entity tag round trip, the
// statuses, the body limit and the fallback to the stored copy.
#include <gtest/gtest.h>

#include "base/files.hpp"
#include "media_service.hpp"
#include "stage/catalog_fetch.hpp"

namespace stage {
namespace {

namespace fs = std::filesystem;
using namespace testing;

// The size (10) and the hash are computed from these bytes, so the entry passes the catalogue's
// acceptance rules and can be compared whole after a round trip.
const Item kLoop = item_for("sunset", "loops/sunset.mp4", "loop bytes");

// Each test scripts the host with answer(), runs fetch() and then checks what was sent and what
// was stored. The stored copy lives in the test's folder and outlasts a fetch, so a second fetch
// in the same test starts from what the first one left.
class CatalogFetch : public api::testing::ServiceTest {
 protected:
  // The catalogue path answers with `status`, `body` and, when given, an ETag.
  void answer(int status, std::string body, std::optional<std::string> etag = std::nullopt) {
    // The handler runs after answer() has returned, so it captures its values by copy; references
    // would dangle. The tests call answer() again to change the reply between two fetches.
    fake.route(kMediaHost, kBasePath + "catalog.json", [=](const httplib::Request&, httplib::Response& response) {
      response.status = status;
      if (etag) response.set_header("ETag", *etag);
      response.set_content(body, "application/json");
    });
  }
  std::expected<Catalog, api::ApiError> fetch() {
    return tasks.run(catalog(media.client(), media_base(), dir.path()));
  }
  // The If-None-Match of the last catalogue request, or none.
  std::optional<std::string> sent_tag() const {
    const auto seen = fake.seen();
    // A text and not nullopt, so that a test expecting "no tag" fails when the fetch never reached
    // the host.
    if (seen.empty()) return "no request";
    const auto found = seen.back().headers.find("If-None-Match");
    if (found == seen.back().headers.end()) return std::nullopt;
    return found->second;
  }
  std::optional<std::string> stored() const { return base::read_file(dir / "stage-catalog.json"); }

  api::Api media = make_api("https://api.zarnell.app");
};

TEST_F(CatalogFetch, TheEntityTagGoesBackAndA304AnswersFromTheStoredCopy) {
  answer(200, catalog_json({kLoop}), R"("v7")");
  ASSERT_TRUE(fetch());
  EXPECT_EQ(sent_tag(), std::nullopt);
  // The tag is kept with its own quotes, which JSON escapes: "v7" is stored as "\"v7\"". They must
  // survive, as the next request has to send the tag exactly as it came.
  EXPECT_NE(stored()->find(R"("etag":"\"v7\"")"), std::string::npos) << *stored();

  // The 304 has no body, so the loop found below can only come from the stored copy.
  answer(304, "");
  const auto again = fetch();
  EXPECT_EQ(sent_tag(), R"("v7")");
  ASSERT_TRUE(again);
  ASSERT_EQ(again->loops.size(), 1u);
  EXPECT_EQ(again->loops[0], kLoop);
}

TEST_F(CatalogFetch, A404IsAnEmptyCatalogueAndKeepsTheStoredCopy) {
  answer(200, catalog_json({kLoop}));
  ASSERT_TRUE(fetch());
  const auto copy = stored();
  answer(404, "gone");
  // A 404 counts as an answer, not a failure: the result is an empty catalogue and not the stored
  // loop. The copy on disk still stays as it was.
  EXPECT_EQ(fetch(), Catalog{});
  EXPECT_EQ(stored(), copy);
}

TEST_F(CatalogFetch, FailuresFallBackToTheStoredCopyUnchanged) {
  answer(200, catalog_json({kLoop}));
  ASSERT_TRUE(fetch());
  const auto copy = stored();
  // In order: an error status with a readable body, a version that is not an integer, a body that
  // is not JSON, and one byte more than the limit. The 500 carries a valid empty catalogue, so a
  // fetch that ignored the status would return no loops and fail here.
  for (const auto& [status, body] : std::vector<std::pair<int, std::string>>{
           {500, catalog_json({})}, {200, R"({"v":1.0})"}, {200, "not json"}, {200, std::string(kCatalogBodyLimit + 1, ' ')}}) {
    answer(status, body);
    const auto fetched = fetch();
    ASSERT_TRUE(fetched) << status;
    EXPECT_EQ(fetched->loops, std::vector<Item>{kLoop}) << status << " " << body.substr(0, 20);
    EXPECT_EQ(stored(), copy);
  }
}

TEST_F(CatalogFetch, ABodyOfExactlyTheLimitIsRead) {
  std::string body = catalog_json({kLoop});
  // White space after the value is still valid JSON, so the padding changes the length and not the
  // content.
  body.resize(kCatalogBodyLimit, ' ');
  answer(200, body);
  const auto fetched = fetch();
  ASSERT_TRUE(fetched);
  EXPECT_EQ(fetched->loops.size(), 1u);

  // With the copy still there, the refused body would be hidden by the fallback and the fetch
  // would succeed.
  fs::remove(dir / "stage-catalog.json");
  answer(200, body + " ");
  const auto over = fetch();
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().code, "catalog_unreachable");
}

TEST_F(CatalogFetch, ATagThatCannotGoBackIsStoredAsNull) {
  // The byte E9 is outside ASCII. The catalogue is still accepted and stored, but without this
  // tag.
  answer(200, catalog_json({kLoop}), "\"v\xe9\"");
  ASSERT_TRUE(fetch());
  EXPECT_NE(stored()->find(R"("etag":null)"), std::string::npos) << *stored();
  answer(304, "");
  // No tag was sent, yet a 304 is still answered from the stored copy.
  EXPECT_TRUE(fetch());
  EXPECT_EQ(sent_tag(), std::nullopt);
}

TEST_F(CatalogFetch, AnUnusableStoredCopySendsNoTag) {
  // The repeated key makes the record unreadable, so its tag must not be sent: a 304 to it would
  // leave nothing to answer from.
  base::write_file_atomic(dir / "stage-catalog.json", R"({"etag":"t","etag":"t","catalog":{}})").value();
  answer(200, catalog_json({}));
  ASSERT_TRUE(fetch());
  EXPECT_EQ(sent_tag(), std::nullopt);
}

TEST_F(CatalogFetch, WithoutAStoredCopyFailuresAreUnreachable) {
  const api::ApiError unreachable = api::ApiError::local("catalog_unreachable", std::string(kCatalogUnreachable));
  answer(503, "");
  EXPECT_EQ(fetch(), std::unexpected(unreachable));
  // Nothing listens where the media host is mapped to.
  const api::Api closed("https://api.zarnell.app",
                        api::http::TestNetwork{{std::string(kMediaHost) + ":443:127.0.0.1:1"}, authority.ca_file().string(), std::nullopt});
  // A refused connection gives the same error as the 503 above, so callers need not tell the two
  // apart.
  EXPECT_EQ(tasks.run(catalog(closed.client(), media_base(), dir.path())), std::unexpected(unreachable));
}

}  // namespace
}  // namespace stage
