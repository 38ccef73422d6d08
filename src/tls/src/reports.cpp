/*
 * Reports how a setup ended, to the Setup state and to the service. report stores the outcome,
 * drops successes already noted for a version, builds the body and spawns the sending without
 * waiting for it. The post methods read the token on the blocking pool, then send the request. A
 * failed request changes nothing here and is not tried again.
 */
#include "tls/reports.hpp"

#include <algorithm>
#include <system_error>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "api/api.hpp"
#include "api/http.hpp"
#include "base/files.hpp"
#include "json/write_record.hpp"
#include "library/library.hpp"
#include "shell/app.hpp"
#include "tls/backups.hpp"
#include "tls/os_version.hpp"
#include "tls/setup.hpp"
#include "token_store/token_store.hpp"

namespace tls {
namespace fs = std::filesystem;

namespace {

// The stored token; none when signed out or the store fails. Blocks.
boost::asio::awaitable<std::optional<std::string>> stored_token(std::shared_ptr<token_store::TokenStore> store) {
  auto stored = store->get();
  co_return stored ? std::move(*stored) : std::nullopt;
}

}  // namespace

std::string_view app_version() {
  constexpr std::string_view agent = api::http::kUserAgent;
  // "Name/1.2" gives "1.2". Without a slash, find returns npos, and adding 1 wraps to 0, so the
  // whole text is returned.
  return agent.substr(agent.find('/') + 1);
}

// Cuts to 64 characters, not bytes: 64 two-byte letters keep all their 128 bytes, and the cut
// never falls inside a character of valid UTF-8.
std::string os_version_word(std::string_view version) {
  // Also true for an empty text, so a system without a version is reported as "unknown". The range
  // from tab to carriage return covers the line breaks too.
  const bool blank = std::ranges::all_of(version, [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); });
  if (blank) return "unknown";
  std::size_t end = 0;
  for (int characters = 0; end < version.size() && characters < 64; ++characters) {
    ++end;  // past the lead byte, then past its continuation bytes
    while (end < version.size() && (static_cast<unsigned char>(version[end]) & 0xC0) == 0x80) ++end;
  }
  return std::string(version.substr(0, end));
}

json::Value compat_body(std::string_view os_version, std::string_view tls_version, Kind outcome,
                        const std::vector<std::string>& fingerprint) {
  json::Object body;
  body.append("os", json::Value(std::string(kOsWord)));
  body.append("osVersion", json::Value(os_version_word(os_version)));
  body.append("appVersion", json::Value(std::string(app_version())));
  body.append("tlsVersion", json::Value(std::string(tls_version)));
  body.append("outcome", json::to_value(outcome));
  body.append("fingerprint", json::to_value(fingerprint));
  return json::Value(std::move(body));
}

// Keeps one version per line and returns true when this one was not yet listed. A failed write is
// ignored and still gives true, so the version then counts as new again next time.
bool note_ok_version(const fs::path& file, std::string_view version) {
  std::string bytes = base::read_file(file).value_or("");
  for (std::size_t start = 0; start < bytes.size();) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    std::string_view line(bytes.data() + start, end - start);
    // A carriage return is dropped only as part of a CRLF ending; on a last line without a newline
    // it stays part of the text.
    if (line.ends_with('\r') && end < bytes.size()) line.remove_suffix(1);
    // Whole lines are compared, so a listed "1.2.3" does not hide "1.2".
    if (line == version) return false;
    start = end + 1;
  }
  // Without this, a version added after an unfinished last line would run into it: "1.2" and "1.3"
  // would become "1.21.3".
  if (!bytes.empty() && !bytes.ends_with('\n')) bytes += '\n';
  bytes.append(version);
  bytes += '\n';
  std::error_code ignored;
  fs::create_directories(file.parent_path(), ignored);
  (void)write_atomic(file, bytes);
  return true;
}

// The client is held by reference and must outlive the coroutine. The result tells only whether
// the call gave a value, not what the service answered.
boost::asio::awaitable<bool> post(const api::Api& client, std::shared_ptr<token_store::TokenStore> store,
                                  boost::asio::any_io_executor blocking, std::string path, json::Value body) {
  // Named before the await: g++ 12 may destroy a temporary inside a co_await expression twice.
  auto reading = stored_token(std::move(store));
  // Reading the store blocks, so it runs on the given executor; this coroutine is suspended until
  // the token is there.
  auto on_pool = boost::asio::co_spawn(blocking, std::move(reading), boost::asio::use_awaitable);
  auto token = co_await std::move(on_pool);
  auto sending = client.call("POST", std::move(path), std::move(token), std::move(body));
  const auto answer = co_await std::move(sending);
  co_return answer.has_value();
}

boost::asio::awaitable<bool> post(shell::App& app, std::string path, json::Value body) {
  const auto studio = app.try_state<library::Zovuzo>();
  if (!studio) co_return false;
  auto posting = post(studio->api, studio->token_store, app.runtime().blocking_executor(), std::move(path),
                      std::move(body));
  co_return co_await std::move(posting);
}

void report(shell::App& app, std::string_view version, Kind outcome, const std::vector<std::string>& fingerprint) {
  // Set before the early return below, so the state shows the outcome even when nothing is sent.
  if (const auto setup = app.try_state<Setup>()) *setup->kind.lock() = outcome;
  if (outcome == Kind::Ok) {
    const auto folder = app.app_data_dir();
    // A success is sent only when its version is new to the list, and not at all without a data
    // folder. Other outcomes are sent each time.
    if (!folder || !note_ok_version(*folder / "tls-ok-versions.txt", version)) return;
  }
  auto body = compat_body(os_version(), version, outcome, fingerprint);
  // The lambda captures nothing and takes its data as parameters, because a coroutine keeps its
  // parameters in its own frame, while captures would die with the temporary lambda. The app is
  // passed by reference and has to outlive the task.
  app.runtime().spawn([](shell::App& app, json::Value body) -> boost::asio::awaitable<void> {
    auto posting = post(app, std::string(kCompatPath), std::move(body));
    (void)co_await std::move(posting);
  }(app, std::move(body)));
}

}  // namespace tls
