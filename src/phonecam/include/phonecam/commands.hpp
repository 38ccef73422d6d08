#pragma once
// The front end's phone camera session commands: open and end a session with
// the web service, long-poll and send its signalling, fetch a join link, and
// list or forget the phones paired before. They carry the service's records
// and add what only this computer knows: the local frame receiver's address,
// whether the phone should send its microphone, and the `native` flag. Each
// asks for the device token afresh and keeps nothing between calls but the
// state of the last logged poll.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

#include "account/tokens.hpp"
#include "api/api.hpp"
#include "json/value.hpp"
#include "library/library.hpp"
#include "mic_list/endpoint.hpp"
#include "phonecam/sink.hpp"
#include "phonecam_records/records.hpp"
#include "player_pool/phone_slot.hpp"

namespace phonecam {

template <typename T>
using Outcome = boost::asio::awaitable<std::expected<T, api::ApiError>>;

// The state of the last poll that was answered, of whichever session: a poll
// is logged only when the state moved or messages came.
struct LastPoll {
  std::mutex mutex;
  std::string state;
};

struct Context {
  library::Zovuzo& studio;
  // The token store and the microphone list may block: they run here.
  boost::asio::any_io_executor blocking;
  // The system's audio inputs when empty; tests give their own.
  std::function<mic_list::Listing()> inputs;
  // One studio's; a context without one logs each poll as the first.
  std::shared_ptr<LastPoll> last_poll = std::make_shared<LastPoll>();
  // The studio's local frame receiver, and where it posts: its phones' slot.
  std::shared_ptr<sink::Service> frames = std::make_shared<sink::Service>();
  std::shared_ptr<player_pool::phone::PhoneSlot> posted = std::make_shared<player_pool::phone::PhoneSlot>();

  account::Tokens tokens() const { return account::Tokens(studio.token_store, blocking); }
};

// The studio's web API client with the device token (the device is registered
// first when no token is stored).
struct Client {
  const api::Api& api;
  std::string token;
};
Outcome<Client> token(const Context& context);

// Whether the studio's own virtual microphone is among the inputs, asked anew.
boost::asio::awaitable<bool> phone_mic(const Context& context);

// The lane is capped at 3.
Outcome<phonecam_records::Session> phonecam_start(Context context, std::optional<std::size_t> lane, std::optional<bool> second);
Outcome<void> phonecam_stop(Context context, std::string session);
Outcome<phonecam_records::Poll> phonecam_poll(Context context, std::string session, std::uint64_t after, std::uint32_t wait);
Outcome<void> phonecam_send(Context context, std::string session, json::Value message);
Outcome<phonecam_records::Code> phonecam_code(Context context, std::string session);
Outcome<std::vector<phonecam_records::Pairing>> phonecam_pairings(Context context);
Outcome<void> phonecam_forget(Context context, std::string pairing);

}  // namespace phonecam
