// The loopback web service the page tests sign in to: the account API and
// the clip studio's jobs under their real names, over https from an
// authority made here. It prints one JSON line with what the studio needs to
// reach it ({"connectTo", "caFile"}) and serves until its input closes.
//
//   ui_web_service FOLDER CLIP POSTER [LIVE_SOCKET]
//
// The authority's files go into FOLDER, which the test made and removes.
// The code "123456" signs in; any other is refused in the service's words.
// Two clips: "v1" is being made for the first job lists and then ready, "v2"
// is ready from the start and its clip is held back until the test lets it go
// (a line "release" on the input); both are CLIP with the poster POSTER, and either
// may be sent to the remote layer. Three credits to start with, one spent on
// every clip made.
// A power clip asked for without one of the catalogue's styles and its boost
// is refused. Without LIVE_SOCKET it also hands out the public samples, one
// of them a power clip, beside that catalogue of power styles and boosts.
// Signed in, the live commands are answered: each `live_connect` hands out
// LIVE_SOCKET (a test's "wss://127.0.0.1:PORT") with the path "/live/N" of
// the N-th connection asked for, the gift Lion (6369) has POSTER as its icon,
// and every viewer has the ready clip v2.
#include <gtest/gtest.h>  // the fake's header names the test base class

#include <atomic>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>

#include "api/testing/fake_service.hpp"
#include "json/json.hpp"

namespace {

using api::testing::FakeService;

constexpr const char* kCode = "123456";
constexpr int kV1PendingLists = 2;

std::string read_file(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void json_answer(httplib::Response& response, const std::string& body, int status = 200) {
  response.status = status;
  response.set_content(body, "application/json");
}

std::string job(const std::string& id, const std::string& status, const std::string& title) {
  return R"({"id":")" + id + R"(","status":")" + status + R"(","style":"neon","title":")" + title +
         R"(","resultUrl":"https://media.zarnell.app/)" + id + R"(.mp4","stillUrl":"https://media.zarnell.app/)" + id +
         R"(.webp"})";
}

struct Account {
  std::atomic<bool> signed_in = false;
  std::atomic<int> job_lists = 0;
  std::atomic<int> credits = 3;  // one spent on every clip made
};

void serve_account(FakeService& fake, const std::shared_ptr<Account>& account) {
  const std::string me = R"({"account":{"email":"new@zarnell.test"}})";
  fake.route(api::testing::kApiHost, "/app/znq/v1/device", api::testing::answer(200, R"({"deviceToken":"tok"})"));
  fake.route(api::testing::kApiHost, "/app/znq/v1/auth/email/start", api::testing::answer(200, "{}"));
  fake.route(api::testing::kApiHost, "/app/znq/v1/auth/email/verify",
             [account, me](const httplib::Request& request, httplib::Response& response) {
               const auto body = json::parse(request.body);
               const json::Object* object = body ? body->if_object() : nullptr;
               const json::Value* code = object ? object->find("code") : nullptr;
               if (!code || !code->if_string() || *code->if_string() != kCode)
                 return json_answer(response, R"({"code":"invalid_code","error":"That code is not right. Check the e-mail and try again."})", 400);
               account->signed_in = true;
               json_answer(response, me);
             });
  // Until the code is checked the device token is not signed in.
  fake.route(api::testing::kApiHost, "/app/znq/v1/me", [account, me](const httplib::Request&, httplib::Response& response) {
    if (account->signed_in) json_answer(response, me);
    else json_answer(response, R"({"error":"signed out"})", 401);
  });
}

// v2's clip waits until the test says "release" (or 20 s pass), so the
// page's download can be seen while it runs.
api::testing::Route held_clip(FakeService& fake, std::string clip) {
  return [&fake, clip = std::move(clip)](const httplib::Request&, httplib::Response& response) {
    fake.hold();
    response.set_content(clip, "video/mp4");
  };
}

void serve_clips(FakeService& fake, const std::shared_ptr<Account>& account, const std::string& clip,
                 const std::string& poster) {
  fake.route(api::testing::kApiHost, "/app/studio/v1/jobs", [account](const httplib::Request&, httplib::Response& response) {
    if (!account->signed_in) return json_answer(response, R"({"error":"signed out"})", 401);
    const bool pending = ++account->job_lists <= kV1PendingLists;
    json_answer(response, R"({"items":[)" + job("v1", pending ? "processing" : "ready", "Neon intro") + "," +
                              job("v2", "ready", "Gift thank-you") + "]}");
  });
  for (const std::string id : {"v1", "v2"}) {
    fake.route(api::testing::kApiHost, "/app/studio/v1/jobs/" + id, api::testing::answer(200, job(id, "ready", id)));
    fake.route("media.zarnell.app", "/" + id + ".mp4",
               id == "v2" ? held_clip(fake, clip) : api::testing::answer(200, clip, "video/mp4"));
    fake.route("media.zarnell.app", "/" + id + ".webp", api::testing::answer(200, poster, "image/webp"));
  }
  // The remote layer takes a play of a listed clip; its channel back to the
  // studio is not served, so nothing comes of it.
  fake.route(api::testing::kApiHost, "/app/studio/v1/remote/play", [](const httplib::Request& request, httplib::Response& response) {
    const auto body = json::parse(request.body);
    const json::Object* object = body ? body->if_object() : nullptr;
    const json::Value* id = object ? object->find("jobId") : nullptr;
    const bool listed = id && id->if_string() && (*id->if_string() == "v1" || *id->if_string() == "v2");
    if (listed) json_answer(response, "{}");
    else json_answer(response, R"({"code":"not_found","error":"Video not found."})", 404);
  });
}

void serve_making(FakeService& fake, const std::shared_ptr<Account>& account) {
  fake.route(api::testing::kApiHost, "/app/studio/v1/credits", [account](const httplib::Request&, httplib::Response& response) {
    json_answer(response, R"({"youbuild":)" + std::to_string(account->credits) + R"(,"webuild":1,"welcomeRemaining":0})");
  });
  fake.route(api::testing::kApiHost, "/app/studio/v1/generate", [account](const httplib::Request& request, httplib::Response& response) {
    const auto body = json::parse(request.body);
    const json::Object* object = body ? body->if_object() : nullptr;
    auto text = [object](const char* key) {
      const json::Value* value = object ? object->find(key) : nullptr;
      return value && value->if_string() ? std::string(value->if_string()->view()) : std::string();
    };
    if (text("kind") == "power" && (text("power_style") != "neon" || text("boost") != "sparkle"))
      return json_answer(response, R"({"code":"bad_request","error":"Pick the Neon storm style with Sparkle."})", 400);
    --account->credits;
    json_answer(response, R"({"id":"v3","status":"queued"})");
  });
}

constexpr const char* kSamples = R"({"items":[{"id":"s1","style":"neon","title":"Thunder sample","power":true,)"
    R"("durationSec":3,"resultUrl":"https://media.zarnell.app/battles-media/ai-studio/sample/s1.mp4"}],)"
    R"("powerStyles":[{"id":"neon","name":"Neon storm"},{"id":"ice","name":"Ice"}],)"
    R"("powerBoosts":[{"id":"sparkle","name":"Sparkle"}]})";

void signed_out(httplib::Response& response) { json_answer(response, R"({"error":"signed out"})", 401); }

constexpr const char* kLionGift =
    R"({"gifts":[{"id":6369,"name":"Lion","iconUrl":"https://media.zarnell.app/gift-6369.webp","diamonds":29999}]})";

void serve_live(FakeService& fake, const std::shared_ptr<Account>& account, const std::string& live_socket,
                const std::string& poster) {
  auto connects = std::make_shared<std::atomic<int>>(0);
  fake.route(api::testing::kApiHost, "/app/studio/v1/live/connect",
             [account, connects, live_socket](const httplib::Request& request, httplib::Response& response) {
               if (!account->signed_in) return signed_out(response);
               const auto body = json::parse(request.body);
               const json::Object* object = body ? body->if_object() : nullptr;
               const json::Value* handle = object ? object->find("uniqueId") : nullptr;
               json::Object answer;
               answer.set("uniqueId", handle && handle->if_string() ? *handle : json::Value("dj"));
               answer.set("url", live_socket + "/live/" + std::to_string(++*connects));
               answer.set("expiresAt", std::uint64_t{2'000'000'000'000});
               answer.set("serverNow", std::uint64_t{1'000'000'000'000});
               json_answer(response, json::to_text(json::Value(std::move(answer))));
             });
  fake.route(api::testing::kApiHost, "/app/studio/v1/live/gifts", [account](const httplib::Request&, httplib::Response& response) {
    if (!account->signed_in) return signed_out(response);
    json_answer(response, kLionGift);
  });
  fake.route("media.zarnell.app", "/gift-6369.webp", api::testing::answer(200, poster, "image/webp"));
  fake.route(api::testing::kApiHost, "/app/studio/v1/live/gifter", [account](const httplib::Request& request, httplib::Response& response) {
    if (!account->signed_in) return signed_out(response);
    json::Object gifter;
    gifter.set("tiktokUserId", request.get_param_value("tiktokUserId"));
    gifter.set("uniqueId", request.has_param("uniqueId") ? request.get_param_value("uniqueId") : std::string("viewer"));
    gifter.set("jobId", std::string("v2"));
    gifter.set("status", std::string("ready"));
    gifter.set("matchedBy", std::string("tiktokUserId"));
    json::Object answer;
    answer.set("gifter", std::move(gifter));
    json_answer(response, json::to_text(json::Value(std::move(answer))));
  });
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) {
    std::cerr << "usage: ui_web_service FOLDER CLIP POSTER [LIVE_SOCKET]\n";
    return 2;
  }
  const std::string clip = read_file(argv[2]);
  const std::string poster = read_file(argv[3]);
  if (clip.empty() || poster.empty()) {
    std::cerr << "ui_web_service: cannot read the clip or the poster\n";
    return 2;
  }
  api::testing::TlsAuthority authority{argv[1], "ui-web"};
  FakeService fake{authority};
  auto account = std::make_shared<Account>();
  serve_account(fake, account);
  serve_clips(fake, account, clip, poster);
  serve_making(fake, account);
  if (argc == 5) serve_live(fake, account, argv[4], poster);
  else fake.route(api::testing::kApiHost, "/app/studio/v1/samples", api::testing::answer(200, kSamples));

  std::string connect_to;
  for (const auto& entry : fake.connect_to()) connect_to += (connect_to.empty() ? "" : ",") + entry;
  json::Object ready;
  ready.set("connectTo", connect_to);
  ready.set("caFile", authority.ca_file().string());
  std::cout << json::to_text(json::Value(std::move(ready))) << std::endl;
  // Serves until the test closes our input; a line "release" lets held answers go.
  for (std::string line; std::getline(std::cin, line);)
    if (line == "release") fake.release();
  return 0;
}
