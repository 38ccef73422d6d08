#pragma once
// What the support report asks of remote support: where to post (the web
// service client and the device token) and what to do with the service's
// reply. Remote support's sessions are not in this build: replies are read
// by nobody and no session is ever offered.
#include <optional>
#include <string>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

#include "api/api.hpp"
#include "json/value.hpp"

namespace library {
class Zovuzo;
}
namespace shell {
class App;
}

namespace help_app {

struct Endpoint {
  api::Api api;
  std::string token;
};

// The studio's client and its stored device token; none when the streamer is
// signed out or the token store fails. The store is read on `blocking`.
boost::asio::awaitable<std::optional<Endpoint>> endpoint(const library::Zovuzo& studio,
                                                         boost::asio::any_io_executor blocking);

// Takes the reply to a support report (none when it carried no JSON), the
// chat flag that report carried and the token it was sent with.
boost::asio::awaitable<void> on_reply(shell::App& app, std::optional<json::Value> reply, bool chat_open,
                                      std::string token);

}  // namespace help_app
