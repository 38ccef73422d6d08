// The fix check and the two reports against the fake web service, on a
// headless studio whose set-up state the test reads.
#include "tls_test/fix.hpp"

#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_future.hpp>

#include "api/testing/fake_service.hpp"
#include "base/files.hpp"
#include "fake_services.hpp"
#include "json/parse.hpp"
#include "json/write.hpp"
#include "library/library.hpp"
#include "shell/app.hpp"
#include "test_support/eventually.hpp"
#include "tls/os_version.hpp"
#include "tls/reports.hpp"
#include "token_store/testing/test_stores.hpp"

namespace tls_test {
namespace {
namespace fs = std::filesystem;
using tls::flow::Status;
using tls::flow::Step;

constexpr std::string_view kDiagnostic = "/app/studio/v1/support/diagnostic";
constexpr std::string_view kCompat = "/app/studio/v1/compat-report";

class FixCheck : public api::testing::ServiceTest {
 protected:
  FixCheck() {
    ::setenv("XDG_DATA_HOME", (dir.path() / "data").c_str(), 1);
    shell::Builder builder;
    builder.manage(setup_);
    builder.manage(std::make_shared<library::Zovuzo>(make_api("https://api.zarnell.app"), store_));
    shell::Config config;
    config.identifier = "zz-tls-fix";
    auto built = builder.build_headless(config);
    if (!built) throw std::runtime_error(built.error());
    app_ = std::move(*built);
    answer_with(200);
  }

  void answer_with(int status) {
    for (const auto path : {kDiagnostic, kCompat})
      fake.route("api.zarnell.app", std::string(path), [status](const httplib::Request&, httplib::Response& response) {
        response.status = status;
        response.set_content("{}", "application/json");
      });
  }

  FixResult fix(Pick pick) { return fix(pick, studio_); }
  FixResult fix(Pick pick, testing::FakeStudio& studio) {
    auto done = boost::asio::co_spawn(app_->runtime().executor(), tls_fix(*app_, pick, studio.services(), facts_),
                                      boost::asio::use_future);
    return done.get();
  }

  std::vector<api::testing::Seen> posts(std::string_view path) const {
    std::vector<api::testing::Seen> found;
    for (auto& request : fake.seen())
      if (request.target == path) found.push_back(request);
    return found;
  }
  json::Value posted_body(std::string_view path) const { return json::parse(posts(path).back().body).value(); }
  fs::path ok_versions() const { return dir.path() / "data/zz-tls-fix/tls-ok-versions.txt"; }

  std::shared_ptr<token_store::testing::MemoryStore> store_ = std::make_shared<token_store::testing::MemoryStore>("zdt_device");
  std::shared_ptr<tls::Setup> setup_ = std::make_shared<tls::Setup>();
  std::unique_ptr<shell::App> app_;
  testing::FakeStudio studio_;
  Facts facts_{[] { return std::string("12"); }, [] { return std::string("1.41.0"); },
               [] { return std::string("on"); }, [] { return std::string("no"); },
               [] { return std::vector<std::string>{"scene:1"}; }};
};

const testing::Samples kReader1000{{std::nullopt, 1000}};
const testing::Samples kReader1030{{std::nullopt, 1030}};

TEST_F(FixCheck, APassingCheckPostsNothing) {
  studio_.samples = {kReader1000, kReader1030};
  EXPECT_EQ(fix(Pick::Camera), (FixResult{true, false}));
  EXPECT_EQ(studio_.steps, (std::vector<testing::StepReport>{{Step::FixCamera, Status::Active, "Checking again"},
                                                             {Step::FixCamera, Status::Done, "Working"}}));
  EXPECT_EQ(*setup_->pick.lock(), "camera");

  testing::FakeStudio real_battle;
  real_battle.stage_answer = false;  // the gift test is skipped, which counts as working
  EXPECT_EQ(fix(Pick::Gift, real_battle), (FixResult{true, false}));
  EXPECT_EQ(real_battle.calls, std::vector<std::string>{"show with gift"});
  EXPECT_TRUE(fake.seen().empty());
}

TEST_F(FixCheck, AFailingCheckSendsTheDiagnostic) {
  for (const Pick pick : {Pick::Camera, Pick::Sound}) {
    studio_.samples = {kReader1000, kReader1030};  // "sound" fails whatever the camera does
    if (pick == Pick::Camera) studio_.samples = {};
    EXPECT_EQ(fix(pick), (FixResult{false, true}));
    EXPECT_EQ(std::get<2>(studio_.steps.back()), "Help is on the way");
  }
  EXPECT_EQ(posts(kDiagnostic).size(), 2U);
  EXPECT_EQ(posts(kDiagnostic).back().headers.find("Authorization")->second, "Bearer zdt_device");
}

TEST_F(FixCheck, ARefusedPostIsNotReported) {
  answer_with(500);
  EXPECT_EQ(fix(Pick::Sound), (FixResult{false, false}));
  EXPECT_EQ(std::get<2>(studio_.steps.back()), "Could not send the report");
}

TEST_F(FixCheck, SignedOutPostsCarryNoAuthorisation) {
  store_->put(std::nullopt);
  EXPECT_EQ(fix(Pick::Sound), (FixResult{false, true}));
  EXPECT_EQ(posts(kDiagnostic).back().headers.count("Authorization"), 0U);
}

TEST_F(FixCheck, TheDiagnosticBodyKeyByKey) {
  *setup_->phase.lock() = tls::flow::Phase::Pick;
  setup_->steps.lock()->emplace_back(Step::Open, Status::Failed);
  ASSERT_EQ(fix(Pick::Sound), (FixResult{false, true}));
  EXPECT_EQ(json::to_text(posted_body(kDiagnostic)),
            R"({"os":"linux","osVersion":"12","appVersion":"0.1.0","tlsVersion":"1.41.0","pick":"sound",)"
            R"("phase":"pick","steps":[{"step":"open","status":"failed","kind":null}],)"
            R"("camera":{"state":"on","readers":0,"framesDelta":0,"onScreen":null},"mic":{"picked":"manual"},)"
            R"("store":false,"customPath":false,"live":"no","fingerprint":["scene:1"]})")
;
}

TEST(DiagnoseBody, FailedStepsCarryTheRecordedKindAndTheVersionIsBounded) {
  Diag diag;
  diag.steps = {{Step::Detect, Status::Done}, {Step::Open, Status::Failed}, {Step::FixAi, Status::Failed}};
  diag.os_version = std::string(70, '1');
  diag.kind = tls::Kind::MissingField;
  const auto body = json::to_text(diagnose_body(diag, Pick::Ai, {1, 5, std::nullopt}));
  EXPECT_NE(body.find(R"("osVersion":")" + std::string(64, '1') + "\""), std::string::npos) << body;
  EXPECT_NE(body.find(R"("phase":null)"), std::string::npos) << body;
  EXPECT_NE(body.find(R"("steps":[{"step":"detect","status":"done","kind":null},)"
                      R"({"step":"open","status":"failed","kind":"missing_field"},)"
                      R"({"step":"fix_ai","status":"failed","kind":"missing_field"}])"),
            std::string::npos)
      << body;
  diag.os_version = "   ";
  EXPECT_NE(json::to_text(diagnose_body(diag, Pick::Ai, {})).find(R"("osVersion":"unknown")"), std::string::npos);
}

TEST_F(FixCheck, FixingAndFixedReachARunningFlowOnly) {
  EXPECT_EQ(fix(Pick::Sound), (FixResult{false, true}));  // no flow: dropped
  auto [sender, receiver] = tls::action_channel();
  *setup_->sender.lock() = sender;
  EXPECT_EQ(fix(Pick::Sound), (FixResult{false, true}));
  EXPECT_EQ(receiver.channel().try_recv(), tls::flow::Action(tls::flow::Fixing{}));
  EXPECT_EQ(receiver.channel().try_recv(), tls::flow::Action(tls::flow::Fixed{false, true}));
  EXPECT_EQ(receiver.channel().try_recv(), std::nullopt);
}

// The compatibility report: "ok" once per version, every other outcome each time.
TEST_F(FixCheck, CompatibilityReportsGoOncePerWorkingVersion) {
  fs::create_directories(ok_versions().parent_path());
  std::ofstream(ok_versions(), std::ios::binary) << "1.41.2\r\n";
  const auto reports_arrived = [&](std::size_t count) {
    return test_support::eventually([&] { return posts(kCompat).size() == count; });
  };

  tls::report(*app_, "1.41.2", tls::Kind::Ok, {"a"});
  EXPECT_EQ(*setup_->kind.lock(), tls::Kind::Ok);
  tls::report(*app_, "1.41.2", tls::Kind::MissingField, {"b"});
  ASSERT_TRUE(reports_arrived(1)) << "only the second is sent";
  EXPECT_EQ(*setup_->kind.lock(), tls::Kind::MissingField);
  EXPECT_EQ(json::to_text(posted_body(kCompat)),
            R"({"os":"linux","osVersion":")" + tls::os_version_word(tls::os_version()) +
                R"(","appVersion":"0.1.0","tlsVersion":"1.41.2","outcome":"missing_field","fingerprint":["b"]})");
  EXPECT_EQ(base::read_file(ok_versions()), "1.41.2\r\n");

  std::ofstream(ok_versions(), std::ios::binary) << "1.41\n";
  tls::report(*app_, "1.41.2", tls::Kind::Ok, {});
  ASSERT_TRUE(reports_arrived(2));
  EXPECT_EQ(base::read_file(ok_versions()), "1.41\n1.41.2\n");
  tls::report(*app_, "1.41.2", tls::Kind::Ok, {});
  tls::report(*app_, "1.41.2", tls::Kind::ParseFailed, {});
  ASSERT_TRUE(reports_arrived(3)) << "the second ok is not sent";
  EXPECT_EQ(base::read_file(ok_versions()), "1.41\n1.41.2\n");

  store_->put(std::nullopt);
  tls::report(*app_, "", tls::Kind::NotInstalled, {});
  ASSERT_TRUE(reports_arrived(4));
  EXPECT_EQ(posts(kCompat).back().headers.count("Authorization"), 0U);
}

}  // namespace
}  // namespace tls_test
