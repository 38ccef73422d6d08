// The layer requests against the loopback fake service: what reaches the
// service, and the layer link's checks.
#include <gtest/gtest.h>

#include "api/testing/fake_service.hpp"
#include "remote/app_output.hpp"
#include "token_store/testing/test_stores.hpp"

namespace remote {
namespace {

namespace fs = std::filesystem;

// Runs the layer requests on the fixture's tasks and reads back what the fake service received.
class Layer : public api::testing::ServiceTest {
 protected:
  // The folder callback holds `this`, so a reach must not outlive the fixture.
  library::Reach reach() {
    return library::Reach{studio, tasks.context().get_executor(),
                          [this] { return std::expected<fs::path, api::ApiError>(dir.path() / "clips"); }};
  }
  std::vector<std::string> sent() const {
    std::vector<std::string> found;
    for (const auto& seen : fake.seen()) found.push_back(seen.method + " " + seen.target + " " + seen.body);
    return found;
  }
  // Sets the answer for the following link requests. The body is captured by value because the
  // handler runs after this call has returned.
  void link(std::string body) {
    fake.route("api.zarnell.app", "/app/studio/v1/remote/layer-link",
               [body](const httplib::Request&, httplib::Response& response) {
                 response.set_content(body, "application/json");
               });
  }

  std::shared_ptr<token_store::testing::MemoryStore> store = std::make_shared<token_store::testing::MemoryStore>("tok");
  // Declared after `store`, which it is built from: members are initialized in the order of their
  // declaration.
  library::Zovuzo studio{service, store};
};

TEST_F(Layer, APlayAsksTheServiceForTheClipNamedByTheFileAlone) {
  fake.route("api.zarnell.app", "/app/studio/v1/remote/play",
             [](const httplib::Request&, httplib::Response& response) { response.status = 204; });
  fake.route("api.zarnell.app", "/app/studio/v1/remote/stop",
             [](const httplib::Request&, httplib::Response& response) { response.status = 204; });
  // The folder is not the clips folder and the file does not exist; only the name `v1` matters and
  // reaches the service.
  EXPECT_TRUE(tasks.run(layer_play(reach(), nullptr, "/somewhere/else/v1.mp4")));
  // Refused before a request is made, which is why the list of sent requests below holds nothing
  // for it.
  EXPECT_EQ(tasks.run(layer_play(reach(), nullptr, "/c/v1.mov")).error(),
            api::ApiError::local("play_failed", "not a Library clip"));
  EXPECT_TRUE(tasks.run(layer_stop(reach())));
  EXPECT_EQ(sent(), (std::vector<std::string>{R"(POST /app/studio/v1/remote/play {"jobId":"v1","from":"desktop"})",
                                              R"(POST /app/studio/v1/remote/stop {"from":"desktop"})"}));

  // Without a token all three calls fail locally, so the count of requests stays at the two sent
  // before.
  store->put(std::nullopt);
  EXPECT_EQ(tasks.run(layer_play(reach(), nullptr, "/c/v1.mp4")).error().code, "signed_out");
  EXPECT_EQ(tasks.run(layer_stop(reach())).error().code, "signed_out");
  EXPECT_EQ(tasks.run(setup_layer_link(reach())).error().code, "signed_out");
  EXPECT_EQ(sent().size(), 2u);
}

TEST_F(Layer, TheLayerLinkIsCheckedAndItsConnectedFlagPassedOn) {
  const std::string page = "https://zarnell.app/overlay/studio-source?t=";
  // 512 characters is the longest token accepted, and the unknown field `other` does no harm.
  link(R"({"url":")" + page + std::string(512, 'k') + R"(","connected":true,"other":1})");
  const auto linked = tasks.run(setup_layer_link(reach()));
  ASSERT_TRUE(linked);
  EXPECT_TRUE(linked->connected);
  // The flag is left out here and must read as false, not make the answer invalid.
  link(R"({"url":")" + page + R"(abc"})");
  EXPECT_FALSE(tasks.run(setup_layer_link(reach()))->connected);
  // A token one character too long, an empty token, another host, a missing address and text that
  // is not JSON must all give the same error.
  for (const std::string& body :
       {R"({"url":")" + page + std::string(513, 'k') + R"("})", R"({"url":")" + page + R"("})",
        std::string(R"({"url":"https://evil.example/overlay/studio-source?t=abc"})"), std::string(R"({"connected":true})"),
        std::string("not json")}) {
    link(body);
    EXPECT_EQ(tasks.run(setup_layer_link(reach())).error(), api::bad_response()) << body;
  }
}

}  // namespace
}  // namespace remote
