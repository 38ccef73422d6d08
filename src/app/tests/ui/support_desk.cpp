// The maker's web service and its supporter for the page test of sound,
// phones and remote support (sound_support_test.py), on loopback: it
// registers the device, starts the e-mail sign-in, serves phone camera
// sessions and one paired phone, answers the support chat (a reply to the
// streamer's first message once the test writes the line "answer", counted
// unread until the chat is read), and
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
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <fmt/format.h>

#include "api/testing/fake_service.hpp"
#include "help_app/testing/supporter.hpp"
#include "json/json.hpp"
#include "json/path.hpp"
#include "offerer/offerer.hpp"

namespace {

using help_app::testing::Supporter;
using phonecam_rtc::testing::Offerer;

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
// written once the test lets it (the line "answer") when the studio next asks
// for the unread count, so that the page learns of it from the count and not
// from its own send.
struct Chat {
  std::mutex mutex;
  std::vector<std::string> messages;
  bool may_answer = false;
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
    if (may_answer && !messages.empty() && !answered) {
      messages.push_back(chat_message("s1", false, "Thanks, we are looking at it."));
      answered = unread = true;
    }
    return fmt::format(R"({{"unread":{}}})", unread ? 1 : 0);
  }
  void read() {
    std::lock_guard lock(mutex);
    unread = false;
  }
  void let_answer() {
    std::lock_guard lock(mutex);
    may_answer = true;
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

// The phone camera service: sessions with a join link of their own, a paired
// phone that can be forgotten, and a test phone that joins once the test
// writes "phone CODE" with the code the page shows: it becomes the session's
// paired phone, offers a test picture and a tone through the session's long
// poll, takes the studio's answer and sends its candidates the same way. The
// studio's own candidates are not needed: the phone's checks reach it, and it
// answers them.
struct Phones {
  std::mutex mutex;
  std::condition_variable changed;
  int sessions = 0;
  bool paired = true;
  // The joined phone and what it sent, for the session it joined; under mutex.
  std::shared_ptr<Offerer> phone;
  // Hands the phone's candidates on once it has gathered them.
  std::jthread gatherer;
  std::vector<std::string> from_phone;
  bool phone_paired = false;

  std::string started() {
    std::lock_guard lock(mutex);
    ++sessions;
    // A new session starts its positions again from 0, and no phone has joined it.
    from_phone.clear();
    phone.reset();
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
    json::Array list;
    if (paired) list.push_back(pairing(kKeptPairing, "Studio phone", false));
    if (phone_paired) list.push_back(pairing(kTestPairing, "Test phone", phone != nullptr));
    json::Object reply;
    reply.set("pairings", std::move(list));
    return json::to_text(json::Value(std::move(reply)));
  }
  void forget(const std::string& id) {
    std::lock_guard lock(mutex);
    if (id == kKeptPairing) paired = false;
    if (id == kTestPairing) phone_paired = false;
  }

  // The phone joins with the code of the session's current link; false for any other code.
  bool join(const std::string& code) {
    std::unique_lock lock(mutex);
    if (phone || join_url(sessions) != std::string(kJoinPrefix) + code) return false;
    phone = std::make_shared<Offerer>();
    phone_paired = true;
    json::Object offer;
    offer.set("type", "offer");
    offer.set("sdp", phone->create_offer());
    sent(std::move(offer));
    return true;
  }

  // A poll of what the phone sent after position `after`, held a second when nothing is new.
  std::string poll(std::uint64_t after) {
    std::unique_lock lock(mutex);
    changed.wait_for(lock, std::chrono::seconds(1), [&] { return from_phone.size() > after; });
    std::string msgs;
    for (std::size_t i = std::min<std::size_t>(after, from_phone.size()); i < from_phone.size(); ++i)
      msgs += fmt::format(R"({}{{"seq":{},"msg":{}}})", msgs.empty() ? "" : ",", i + 1, from_phone[i]);
    const std::string link = phone ? fmt::format(R"({{"pairingId":"{}","label":"Test phone","epoch":1}})", kTestPairing)
                                   : "null";
    return fmt::format(R"({{"seq":{},"msgs":[{}],"state":"{}","serverNow":1000,"phone":{}}})", from_phone.size(), msgs,
                       phone ? "joined" : "waiting", link);
  }

  // What the studio sent the phone: its answer is applied, and the phone's
  // candidates, gathered then, go back through the poll.
  void received(const std::string& body) {
    const auto value = json::parse(body);
    const json::Value* sdp = value ? json::find(*value, {"msg", "sdp"}) : nullptr;
    const json::Value* type = value ? json::find(*value, {"msg", "type"}) : nullptr;
    if (!type || !type->if_string() || type->if_string()->view() != "answer" || !sdp || !sdp->if_string()) return;
    std::unique_lock lock(mutex);
    if (!phone) return;
    phone->set_answer(std::string(sdp->if_string()->view()));
    std::shared_ptr<Offerer> answered = phone;
    // Unlocked first: an earlier session's gatherer is joined here and takes the lock as it ends.
    lock.unlock();
    // The gathering's own thread, so that the studio's send returns at once.
    gatherer = std::jthread([this, answered] {
      const bool gathered = answered->wait_gathered(std::chrono::seconds(20));
      std::lock_guard lock(mutex);
      if (phone != answered) return;
      if (!gathered) std::cerr << "the test phone gathered no candidates\n";
      for (const auto& found : answered->candidates()) {
        json::Object ice;
        ice.set("type", "ice");
        ice.set("candidate", found.candidate);
        ice.set("sdpMLineIndex", static_cast<std::uint64_t>(found.line_index));
        sent(std::move(ice));
      }
    });
  }

  static constexpr const char* kJoinPrefix = "https://zarnell.app/studio/cam#t=";
  static constexpr const char* kKeptPairing = "00000000000000000000000000000abc";
  static constexpr const char* kTestPairing = "00000000000000000000000000000def";

  // The code of the n-th link: a type prefix and 43 characters, as the service makes them.
  static std::string join_url(int n) { return fmt::format("{}cam_{:0>43}", kJoinPrefix, fmt::format("Zq{}", n)); }

 private:
  // Under mutex.
  void sent(json::Object message) {
    from_phone.push_back(json::to_text(json::Value(std::move(message))));
    changed.notify_all();
  }
  static json::Value pairing(const char* id, const char* label, bool connected) {
    json::Object row;
    row.set("pairingId", id);
    row.set("label", label);
    row.set("lastSeenAt", std::uint64_t{0});
    row.set("connected", connected);
    return json::Value(std::move(row));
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
  fake.route(kHost, "/app/studio/v1/phonecam/signal", [&](const httplib::Request& request, httplib::Response& response) {
    if (request.method != "GET") {
      phones.received(request.body);
      return response.set_content("{}", "application/json");
    }
    const std::string after = request.get_param_value("after");
    response.set_content(phones.poll(after.empty() ? 0 : std::stoull(after)), "application/json");
  });
  fake.route(kHost, "/app/studio/v1/phonecam/pairings", [&](const httplib::Request& request, httplib::Response& response) {
    if (request.method == "DELETE") phones.forget(request.get_param_value("pairingId"));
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
    if (line == "answer") chat.let_answer();
    if (line == "view") desk.view();
    if (line.starts_with("phone ") && !phones.join(line.substr(6))) std::cerr << "no session has the code " << line << "\n";
  }
  // The service's threads may still hold connections of the studio's that
  // never closed cleanly; nothing here needs an orderly stop but the folder.
  std::error_code ignored;
  std::filesystem::remove_all(dir.path, ignored);
  std::_Exit(0);
}
