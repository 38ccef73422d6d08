// The maker's web service and its supporter for the page test of sound,
// phones and remote support (sound_support_test.py), on loopback: it
// registers the device, starts the e-mail sign-in, serves phone camera
// sessions and one paired phone, answers the support chat (a reply to the
// streamer's first message, counted unread until the chat is read), and
// offers one fix session signed with a key made here, holding one change of
// the music level, once the test writes the line "offer" (so that the test
// knows what the streamer is doing when the question comes), then a view
// session signed with a desk key made here once it writes "view". Prints what the
// studio needs to reach it as one JSON line, then serves until its standard
// input closes.
#include <stdlib.h>

#include <condition_variable>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

#include <fmt/format.h>

#include "api/testing/fake_service.hpp"
#include "help_app/testing/supporter.hpp"
#include "json/json.hpp"

namespace {

using help_app::testing::Supporter;

constexpr const char* kHost = "api.zarnell.app";
// The music level the held change sets.
constexpr int kFixedLevel = 40;

std::string chat_message(const std::string& id, bool mine, const std::string& text) {
  json::Object message;
  message.set("id", id);
  message.set("type", "text");
  message.set("content", text);
  message.set("senderRole", mine ? "client" : "support");
  message.set("dateCreated", "2026-01-01T10:00:00Z");
  return json::to_text(json::Value(std::move(message)));
}

// The chat on the service: the streamer's messages, and support's one answer,
// written after the studio next asks for the unread count, so that the page
// learns of it from the count and not from its own send.
struct Chat {
  std::mutex mutex;
  std::vector<std::string> messages;
  bool answered = false;
  bool unread = false;

  std::string sent(const std::string& content) {
    std::lock_guard lock(mutex);
    std::string mine = chat_message(fmt::format("m{}", messages.size() + 1), true, content);
    messages.push_back(mine);
    return R"({"message":)" + mine + "}";
  }
  std::string history() {
    std::lock_guard lock(mutex);
    std::string list;
    for (const auto& message : messages) list += (list.empty() ? "" : ",") + message;
    return fmt::format(R"({{"messages":[{}],"unread":{}}})", list, unread ? 1 : 0);
  }
  std::string unread_count() {
    std::lock_guard lock(mutex);
    if (!messages.empty() && !answered) {
      messages.push_back(chat_message("s1", false, "Thanks, we are looking at it."));
      answered = unread = true;
    }
    return fmt::format(R"({{"unread":{}}})", unread ? 1 : 0);
  }
  void read() {
    std::lock_guard lock(mutex);
    unread = false;
  }
};

// Support's sessions, one after the other: first a fix session, offered once
// the test lets it and the studio posted its challenge, the change following
// the offer in the same batch; then, once the test asks for it, a view
// session. Between them the service announces none, so that the studio's
// next challenge is the view session's.
struct Desk {
  Supporter supporter;
  std::mutex mutex;
  std::condition_variable changed;
  std::string kind = "fix";  // the session announced; empty for none
  std::string challenge;
  bool allowed = false;
  bool offered = false;
  // The position of support's last message. Both sessions have the same id,
  // so it grows across them, as the service's does within one session.
  std::uint64_t seq = 0;

  void allow() {
    std::lock_guard lock(mutex);
    allowed = true;
    changed.notify_all();
  }
  void view() {
    std::lock_guard lock(mutex);
    kind = "view";
    challenge.clear();
    allowed = true;
    offered = false;
    changed.notify_all();
  }
  // The state report's reply: remote help on, and the session announced.
  std::string state() {
    std::lock_guard lock(mutex);
    if (kind.empty()) return fmt::format(R"({{"remoteHelp":"on","you":{{"uid":"{}"}}}})", help_app::testing::kUid);
    return supporter.reply(kind);
  }

  void posted(const std::string& body) {
    const auto value = json::parse(body);
    const json::Object* object = value ? value->if_object() : nullptr;
    const json::Value* msg = object ? object->find("msg") : nullptr;
    const json::Object* fields = msg ? msg->if_object() : nullptr;
    const json::Value* t = fields ? fields->find("t") : nullptr;
    const json::Value* cn = fields ? fields->find("cn") : nullptr;
    if (!t || !t->if_string() || t->if_string()->view() != "challenge" || !cn || !cn->if_string()) return;
    std::lock_guard lock(mutex);
    challenge = std::string(cn->if_string()->view());
    changed.notify_all();
  }
  // A long poll: the offer once it may go and the challenge is in, otherwise nothing after a while.
  std::string poll() {
    std::unique_lock lock(mutex);
    const auto ready = [&] { return allowed && !challenge.empty() && !offered; };
    changed.wait_for(lock, std::chrono::seconds(1), ready);
    if (!ready()) return R"({"msgs":[]})";
    offered = true;
    std::vector<json::Object> batch;
    if (kind == "view") {
      batch.push_back(supporter.view_offer(challenge));
    } else {
      batch.push_back(supporter.fix_offer(challenge));
      batch.push_back(supporter.op(1, "app.settings.set",
                                   fmt::format(R"({{"file":"mixer","key":"music.level","value":{}}})", kFixedLevel)));
    }
    kind.clear();
    json::Array msgs;
    for (json::Object& message : batch) {
      json::Object element;
      element.set("seq", ++seq);
      element.set("msg", std::move(message));
      msgs.push_back(std::move(element));
    }
    json::Object reply;
    reply.set("seq", seq);
    reply.set("msgs", std::move(msgs));
    return json::to_text(json::Value(std::move(reply)));
  }
};

// The phone camera service: sessions with a join link of their own, a long
// poll that holds a second when no phone is there, and one paired phone
// that can be forgotten.
struct Phones {
  std::mutex mutex;
  int sessions = 0;
  bool paired = true;

  std::string started() {
    std::lock_guard lock(mutex);
    ++sessions;
    return fmt::format(R"({{"sessionId":"{:032x}","joinUrl":"{}","expiresAt":601000,"serverNow":1000,"iceServers":[]}})",
                       sessions, join_url(sessions));
  }
  std::string code(const std::string& body) {
    const auto value = json::parse(body);
    const json::Value* id = value && value->if_object() ? value->if_object()->find("sessionId") : nullptr;
    const std::string session = id && id->if_string() ? std::string(id->if_string()->view()) : "";
    std::lock_guard lock(mutex);
    ++sessions;
    return fmt::format(R"({{"sessionId":"{}","joinUrl":"{}","expiresAt":601000,"serverNow":1000}})", session,
                       join_url(sessions));
  }
  std::string pairings() {
    std::lock_guard lock(mutex);
    if (!paired) return R"({"pairings":[]})";
    return R"({"pairings":[{"pairingId":"00000000000000000000000000000abc","label":"Studio phone","lastSeenAt":0,"connected":false}]})";
  }
  void forget() {
    std::lock_guard lock(mutex);
    paired = false;
  }
  // The code of the n-th link: a type prefix and 43 characters, as the service makes them.
  static std::string join_url(int n) {
    return fmt::format("https://zarnell.app/studio/cam#t=cam_{:0>43}", fmt::format("Zq{}", n));
  }
};

// The certificate authority's folder, gone with the program.
struct Folder {
  std::filesystem::path path;
  Folder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zz-support-desk-XXXXXX").string();
    path = ::mkdtemp(pattern.data()) ? pattern : throw std::runtime_error("no temporary folder");
  }
  ~Folder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

void answer(api::testing::FakeService& fake, const std::string& path, std::string body) {
  fake.route(kHost, path, [body](const httplib::Request&, httplib::Response& response) {
    response.set_content(body, "application/json");
  });
}

}  // namespace

int main() {
  const Folder dir;
  api::testing::TlsAuthority authority{dir.path, "support-desk"};
  // Before the service, whose handlers use them.
  Chat chat;
  Desk desk;
  Phones phones;
  api::testing::FakeService fake{authority};
  desk.supporter.token = "tok";

  answer(fake, "/app/znq/v1/device", R"({"deviceToken":"tok"})");
  answer(fake, "/app/znq/v1/auth/email/start", "{}");
  answer(fake, "/app/studio/v1/help/event", "{}");
  fake.route(kHost, "/app/studio/v1/support/state", [&](const httplib::Request&, httplib::Response& response) {
    response.set_content(desk.state(), "application/json");
  });
  fake.route(kHost, "/app/studio/v1/support", [&](const httplib::Request&, httplib::Response& response) {
    response.set_content(chat.history(), "application/json");
  });
  fake.route(kHost, "/app/studio/v1/support/messages", [&](const httplib::Request& request, httplib::Response& response) {
    const auto body = json::parse(request.body);
    const json::Value* content = body && body->if_object() ? body->if_object()->find("content") : nullptr;
    const std::string text = content && content->if_string() ? std::string(content->if_string()->view()) : "";
    response.set_content(chat.sent(text), "application/json");
  });
  fake.route(kHost, "/app/studio/v1/support/unread", [&](const httplib::Request&, httplib::Response& response) {
    response.set_content(chat.unread_count(), "application/json");
  });
  fake.route(kHost, "/app/studio/v1/support/read", [&](const httplib::Request&, httplib::Response& response) {
    chat.read();
    response.set_content("{}", "application/json");
  });
  fake.route(kHost, "/app/studio/v1/phonecam/session", [&](const httplib::Request& request, httplib::Response& response) {
    response.set_content(request.method == "POST" ? phones.started() : "{}", "application/json");
  });
  fake.route(kHost, "/app/studio/v1/phonecam/code", [&](const httplib::Request& request, httplib::Response& response) {
    response.set_content(phones.code(request.body), "application/json");
  });
  fake.route(kHost, "/app/studio/v1/phonecam/signal", [](const httplib::Request& request, httplib::Response& response) {
    // No phone comes: a poll is held a while, as the service holds it, then answers that nothing is new.
    if (request.method == "GET") std::this_thread::sleep_for(std::chrono::seconds(1));
    response.set_content(request.method == "GET" ? R"({"seq":0,"msgs":[],"state":"waiting","serverNow":1000,"phone":null})" : "{}",
                         "application/json");
  });
  fake.route(kHost, "/app/studio/v1/phonecam/pairings", [&](const httplib::Request& request, httplib::Response& response) {
    if (request.method == "DELETE") phones.forget();
    response.set_content(request.method == "DELETE" ? "{}" : phones.pairings(), "application/json");
  });
  fake.route(kHost, "/app/studio/v1/help/signal", [&](const httplib::Request& request, httplib::Response& response) {
    if (request.method == "GET") return response.set_content(desk.poll(), "application/json");
    desk.posted(request.body);
    response.set_content("{}", "application/json");
  });

  std::string connect_to;
  for (const auto& entry : fake.connect_to()) connect_to += (connect_to.empty() ? "" : ",") + entry;
  const auto hex = [](const auto& key) {
    std::string text;
    for (const std::uint8_t byte : key) text += fmt::format("{:02x}", byte);
    return text;
  };
  json::Object setup;
  setup.set("ZZ_TEST_CONNECT_TO", connect_to);
  setup.set("ZZ_TEST_CA_FILE", authority.ca_file().string());
  setup.set("ZZ_TEST_HELP_FIX_KEY", hex(desk.supporter.fix.pub));
  setup.set("ZZ_TEST_HELP_DESK_KEY", hex(desk.supporter.desk.pub));
  std::cout << json::to_text(json::Value(std::move(setup))) << std::endl;

  for (std::string line; std::getline(std::cin, line);) {
    if (line == "offer") desk.allow();
    if (line == "view") desk.view();
  }
  // The service's threads may still hold connections of the studio's that
  // never closed cleanly; nothing here needs an orderly stop but the folder.
  std::error_code ignored;
  std::filesystem::remove_all(dir.path, ignored);
  std::_Exit(0);
}
