#pragma once
// What the set-up tells the maker's web service: the compatibility report of
// each set-up outcome (a working LIVE Zovuzo version only once), and the
// pieces it shares with the fix check's diagnostic.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

#include "json/value.hpp"
#include "tls/kind.hpp"

namespace token_store {
class TokenStore;
}
namespace api {
class Api;
}
namespace shell {
class App;
}

namespace tls {

inline constexpr std::string_view kOsWord = "linux";
inline constexpr std::string_view kDiagnosticPath = "/app/studio/v1/support/diagnostic";
inline constexpr std::string_view kCompatPath = "/app/studio/v1/compat-report";

// The studio's version, as the web client's user agent carries it.
std::string_view app_version();

// The operating system's version as reported: its first 64 characters,
// "unknown" when it is empty or only white space.
std::string os_version_word(std::string_view version);

// The compatibility report's body.
json::Value compat_body(std::string_view os_version, std::string_view tls_version, Kind outcome,
                        const std::vector<std::string>& fingerprint);

// Adds `version` as the last line of the file of versions already reported as
// working, unless a line already equals it: true when it was added (the
// report is to be sent). The file is handled as bytes: a line may end in
// CR LF, a last line without a line feed gets one, and whatever else the file
// holds is kept. Failing to write is ignored (the report still goes).
bool note_ok_version(const std::filesystem::path& file, std::string_view version);

// Posts `body` to `path`, with the device token when the store gives one and
// without authorisation otherwise (signed out, or the store failed). True
// when the service accepted it; the reply's body is not used.
boost::asio::awaitable<bool> post(const api::Api& client, std::shared_ptr<token_store::TokenStore> store,
                                  boost::asio::any_io_executor blocking, std::string path, json::Value body);

// `post` through the running studio's web client; false without one.
boost::asio::awaitable<bool> post(shell::App& app, std::string path, json::Value body);

// Sends a compatibility report from the set-up thread: the outcome becomes
// the set-up's recorded kind; "ok" goes only for a version not yet noted in
// "tls-ok-versions.txt" (and never without an application data folder). The
// post runs as a task, so the caller never waits for the network.
void report(shell::App& app, std::string_view version, Kind outcome, const std::vector<std::string>& fingerprint);

}  // namespace tls
