/*
 * Carries out the phone camera commands against the studio API. Each command first gets a client
 * with an install token from token(), returns that error unchanged if there is none, and then
 * spends the token on a single call. Starting a session and fetching a code also add a microphone
 * mark to the join link when phone_mic() says so. Polling alone keeps something between calls: the
 * last state, shared through the context, so that changes can be logged.
 */
#include "phonecam/commands.hpp"

#include <algorithm>
#include <mutex>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <fmt/format.h>

#include "base/log.hpp"
#include "mic_list/mic_list.hpp"
#include "phonecam/sink.hpp"

namespace phonecam {
namespace {

// Lanes run from 0 to 3; a higher number is taken as 3.
constexpr std::size_t kLastLane = 3;
// Starts with "&", so the join link it is added to must already have a query.
constexpr std::string_view kMicParam = "&mic=1";

// Takes the function by value, so it lives in the coroutine while this runs on the other executor.
// An empty one means the default listing.
boost::asio::awaitable<bool> ask_inputs(std::function<mic_list::Listing()> inputs) {
  co_return (inputs ? mic_list::mic_list(inputs) : mic_list::mic_list()).phone_mic;
}

// The type a sent message is logged with.
std::string type_of(const json::Value& message) {
  // Each step passes a null on, so a message that is no object, or whose type is missing or no
  // string, is logged as "?".
  const json::Object* object = message.if_object();
  const json::Value* type = object ? object->find("type") : nullptr;
  const json::String* text = type ? type->if_string() : nullptr;
  return text ? std::string(std::string_view(*text)) : "?";
}

// Carries an error over to an outcome with another value type; T has to be named, as it cannot be
// deduced from the error.
template <typename T>
std::expected<T, api::ApiError> failed(api::ApiError error) {
  return std::unexpected(std::move(error));
}

}  // namespace

// Holds the context by reference across a wait, so the caller must keep it alive; the commands do
// so by taking theirs by value.
Outcome<Client> token(const Context& context) {
  const api::Api& api = context.studio.api;
  auto token = co_await account::install_token(api, context.tokens());
  if (!token) co_return failed<Client>(std::move(token.error()));
  co_return Client{api, std::move(*token)};
}

// Lists the inputs on the blocking executor, so the calling task's thread is not held up; the
// awaiting command then resumes on its own executor.
boost::asio::awaitable<bool> phone_mic(const Context& context) {
  return boost::asio::co_spawn(context.blocking, ask_inputs(context.inputs), boost::asio::use_awaitable);
}

Outcome<phonecam_records::Session> phonecam_start(Context context, std::optional<std::size_t> lane, std::optional<bool> second) {
  const auto used_lane = static_cast<std::uint32_t>(std::min(lane.value_or(0), kLastLane));
  const bool used_second = second.value_or(false);
  auto client = co_await token(context);
  if (!client) co_return failed<phonecam_records::Session>(std::move(client.error()));
  auto session = co_await client->api.phonecam_start(std::move(client->token), used_lane, used_second);
  if (!session) co_return session;
  // Set here, on the reply, before the log line below reads it.
  session->native = true;
  base::log_info(fmt::format("phonecam session made lane={} second={} native={} ice_servers={}", used_lane, used_second,
                             session->native, session->iceServers.size()));
  // Asked only once the session exists, so a failed start does not list the inputs.
  if (co_await phone_mic(context)) session->joinUrl += kMicParam;
  session->frameUrl = context.frames->url(context.posted);
  co_return session;
}

Outcome<void> phonecam_stop(Context context, std::string session) {
  auto client = co_await token(context);
  if (!client) co_return failed<void>(std::move(client.error()));
  co_return co_await client->api.phonecam_stop(std::move(client->token), std::move(session));
}

Outcome<phonecam_records::Poll> phonecam_poll(Context context, std::string session, std::uint64_t after, std::uint32_t wait) {
  auto client = co_await token(context);
  if (!client) co_return failed<phonecam_records::Poll>(std::move(client.error()));
  auto poll = co_await client->api.phonecam_poll(std::move(client->token), std::move(session), after, wait);
  if (!poll) {
    // A failed poll returns here and leaves the last state alone, so the next good one is compared
    // with the last good one.
    base::log_info("phonecam poll failed: " + poll.error().code);
    co_return poll;
  }
  {
    LastPoll& last = *context.last_poll;
    // The block ends before co_return and has no wait inside: a coroutine may resume on another
    // thread, and a mutex must be unlocked by the thread that locked it.
    std::lock_guard lock(last.mutex);
    // Needs the old state, so it comes before the line that replaces it.
    if (auto note = phonecam_records::poll_note(last.state, *poll)) base::log_info(*note);
    last.state = poll->state;
  }
  co_return poll;
}

Outcome<void> phonecam_send(Context context, std::string session, json::Value message) {
  auto client = co_await token(context);
  if (!client) co_return failed<void>(std::move(client.error()));
  // Read before the message is moved into the call.
  const std::string type = type_of(message);
  auto sent = co_await client->api.phonecam_send(std::move(client->token), std::move(session), std::move(message));
  // A candidate sent successfully is not logged; a failed one is, and so is each message of
  // another type.
  if (type != "ice" || !sent) base::log_info(fmt::format("phonecam sent {} ok={}", type, sent.has_value()));
  co_return sent;
}

Outcome<phonecam_records::Code> phonecam_code(Context context, std::string session) {
  auto client = co_await token(context);
  if (!client) co_return failed<phonecam_records::Code>(std::move(client.error()));
  auto code = co_await client->api.phonecam_code(std::move(client->token), std::move(session));
  if (!code) co_return code;
  if (co_await phone_mic(context)) code->joinUrl += kMicParam;
  co_return code;
}

Outcome<std::vector<phonecam_records::Pairing>> phonecam_pairings(Context context) {
  auto client = co_await token(context);
  if (!client) co_return failed<std::vector<phonecam_records::Pairing>>(std::move(client.error()));
  auto pairings = co_await client->api.phonecam_pairings(std::move(client->token));
  // The reply wraps the list in a record, so its error has to be rebuilt for the plain list
  // returned here.
  if (!pairings) co_return failed<std::vector<phonecam_records::Pairing>>(std::move(pairings.error()));
  co_return std::move(pairings->pairings);
}

Outcome<void> phonecam_forget(Context context, std::string pairing) {
  auto client = co_await token(context);
  if (!client) co_return failed<void>(std::move(client.error()));
  co_return co_await client->api.phonecam_forget(std::move(client->token), std::move(pairing));
}

}  // namespace phonecam
