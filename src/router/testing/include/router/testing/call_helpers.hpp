#pragma once
// Sending one command message to a router and catching its reply.
#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "router/router.hpp"
#include "shell/command.hpp"

namespace router::testing {

struct Sent {
  bool routed = false;
  std::shared_ptr<std::promise<shell::Reply>> promise = std::make_shared<std::promise<shell::Reply>>();
  std::future<shell::Reply> reply = promise->get_future();

  // The reply, once given (at most a few seconds for a task).
  std::optional<shell::Reply> wait() {
    if (reply.wait_for(std::chrono::seconds(5)) != std::future_status::ready) return std::nullopt;
    return reply.get();
  }
  // The failure's JSON text, or "(answered)" when the call succeeded.
  std::string failure() {
    auto got = wait();
    if (!got) return "(no reply)";
    if (auto* failure = std::get_if<shell::Failure>(&*got)) return failure->json;
    return "(answered)";
  }
};

inline shell::CommandMessage message(std::string name, shell::Body body, std::string window, Sent& sent) {
  auto promise = sent.promise;
  auto answer = std::make_shared<shell::Answer>([promise](shell::Reply reply) { promise->set_value(std::move(reply)); });
  return shell::CommandMessage{std::move(name), std::move(body), std::move(window), std::move(answer)};
}

inline std::unique_ptr<Sent> send(const Router& router, const Host& host, std::string name, std::string json_body,
                                  std::string window = "main") {
  auto sent = std::make_unique<Sent>();
  sent->routed = router.route(host, message(std::move(name), shell::JsonBody{std::move(json_body)}, std::move(window), *sent));
  return sent;
}

// A JSON string literal for `text`, as failures of the router are written.
inline std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace router::testing
