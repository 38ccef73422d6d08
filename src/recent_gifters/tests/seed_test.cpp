// Seeding an empty list from the loopback fake web service: the recent
// gifters first, the user's gifter clips next, and a service that is silent.
#include <gtest/gtest.h>

#include "api/testing/fake_service.hpp"
#include "avatar_url.hpp"
#include "recent_gifters/practice_faces.hpp"

namespace recent_gifters {
namespace {

using namespace std::chrono_literals;

using recent_gifters_test::kAvatar;

api::testing::Route json_answer(std::string body) {
  return [body](const httplib::Request&, httplib::Response& response) { response.set_content(body, "application/json"); };
}

class Seeding : public api::testing::ServiceTest {
 protected:
  void seed(std::chrono::steady_clock::duration limit = 5s) {
    tasks.run(seed_from_service(service, "tok", *list, limit));
  }
  std::size_t asked(const std::string& path) const {
    std::size_t found = 0;
    for (const auto& seen : fake.seen()) found += seen.target.starts_with(path) ? 1 : 0;
    return found;
  }

  std::shared_ptr<RecentGifters> list = RecentGifters::open(dir.path() / "recent-gifters.json");
};

TEST_F(Seeding, RecentGiftersWithAnAvatarBecomeFaces) {
  fake.route("api.zarnell.app", "/app/studio/v1/live/recent-gifters",
             json_answer(R"({"gifters":[{"uniqueId":"@ana","displayName":"Ana","avatar":")" + kAvatar +
                         R"("},{"uniqueId":"bo","displayName":"Bo"},)"
                         R"({"uniqueId":"cy","displayName":"Cy","avatar":"http://p16-sign.tiktokcdn.com/c.webp"}]})"));
  seed();
  EXPECT_EQ(list->faces(), (std::vector<Face>{{"Ana", "ana", kAvatar}}));
  EXPECT_EQ(asked("/app/studio/v1/jobs"), 0u);
}

TEST_F(Seeding, WithoutRecentGiftersTheGifterClipsAreTried) {
  fake.route("api.zarnell.app", "/app/studio/v1/live/recent-gifters", json_answer(R"({"gifters":[]})"));
  fake.route("api.zarnell.app", "/app/studio/v1/jobs",
             json_answer(R"({"items":[)"
                         R"({"id":"1","status":"ready","title":" @handle ","referenceUrl":")" + kAvatar + R"("},)"
                         R"({"id":"2","status":"ready","gifterName":"Named","title":"@t","referenceUrl":")" + kAvatar + R"("},)"
                         R"({"id":"3","status":"ready","gifterName":"Sample","sample":true,"referenceUrl":")" + kAvatar + R"("},)"
                         R"({"id":"4","status":"ready","gifterName":"Hidden","hidden":"archived","referenceUrl":")" + kAvatar + R"("},)"
                         R"({"id":"5","status":"ready","gifterName":"No picture"},)"
                         R"({"id":"6","status":"ready","referenceUrl":")" + kAvatar + R"("}]})"));
  seed();
  EXPECT_EQ(list->faces(), (std::vector<Face>{{"", "handle", kAvatar}, {"Named", "", kAvatar}}));
}

TEST_F(Seeding, AListThatIsNotEmptyIsNotSeeded) {
  stage_battle::Gift gift;
  gift.user = "Own";
  gift.avatar = kAvatar;
  list->note(gift);
  fake.route("api.zarnell.app", "/app/studio/v1/live/recent-gifters",
             json_answer(R"({"gifters":[{"uniqueId":"ana","displayName":"Ana","avatar":")" + kAvatar + R"("}]})"));
  seed();
  EXPECT_EQ(list->faces(), (std::vector<Face>{{"Own", "", kAvatar}}));
}

TEST_F(Seeding, ASilentServiceLeavesTheListEmptyAfterTwoLimits) {
  const auto silent = [this](const httplib::Request&, httplib::Response& response) {
    fake.hold();
    response.status = 200;
  };
  fake.route("api.zarnell.app", "/app/studio/v1/live/recent-gifters", silent);
  fake.route("api.zarnell.app", "/app/studio/v1/jobs", silent);
  const auto began = std::chrono::steady_clock::now();
  seed(200ms);
  EXPECT_GE(std::chrono::steady_clock::now() - began, 400ms);
  EXPECT_TRUE(list->faces().empty());
  EXPECT_EQ(asked("/app/studio/v1/live/recent-gifters"), 1u);
  EXPECT_EQ(asked("/app/studio/v1/jobs"), 1u);
  fake.release();
}

TEST_F(Seeding, AFailedAnswerChangesNothing) {
  fake.route("api.zarnell.app", "/app/studio/v1/live/recent-gifters", [](const httplib::Request&, httplib::Response& r) {
    r.status = 500;
  });
  fake.route("api.zarnell.app", "/app/studio/v1/jobs", [](const httplib::Request&, httplib::Response& r) { r.status = 401; });
  seed();
  EXPECT_TRUE(list->faces().empty());
}

}  // namespace
}  // namespace recent_gifters
