// Opening a connection: TCP, TLS for wss, then the upgrade, each step bounded in time.
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "base/first_of.hpp"
#include "live_captions/ws/client.hpp"

namespace live_captions::ws {
namespace {

// Runs `step`, or gives up with a time-out once `limit` has passed (the step
// is then cancelled).
template <typename T>
asio::awaitable<std::optional<T>> within(std::chrono::milliseconds limit, asio::awaitable<T> step) {
  asio::steady_timer timer(co_await asio::this_coro::executor, limit);
  auto first = co_await base::first_of(std::move(step), timer.async_wait(asio::use_awaitable));
  if (first.index() == 1) co_return std::nullopt;
  co_return std::move(std::get<0>(first));
}

WsError timed_out() { return WsError::transport(std::make_error_code(std::errc::timed_out)); }

std::string openssl_error_text() {
  const unsigned long code = ERR_get_error();
  ERR_clear_error();
  if (code == 0) return "unknown TLS error";
  char text[256];
  ERR_error_string_n(code, text, sizeof text);
  return text;
}

// A DNS name as a TLS server name: dot-separated labels of letters, digits,
// "-" and "_", none empty, none longer than 63 bytes, none starting or ending
// with "-"; a single trailing dot is allowed.
bool is_dns_name(std::string_view host) {
  if (host.ends_with('.')) host.remove_suffix(1);
  if (host.empty() || host.size() > 253) return false;
  std::size_t label = 0;
  for (std::size_t i = 0; i <= host.size(); ++i) {
    if (i == host.size() || host[i] == '.') {
      if (label == 0 || label > 63 || host[i - 1] == '-' || host[i - label] == '-') return false;
      label = 0;
      continue;
    }
    const char c = host[i];
    const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                         c == '_';
    if (!allowed) return false;
    ++label;
  }
  return true;
}

asio::awaitable<std::error_code> open_tcp(Io::Tcp& socket, const Url& url) {
  boost::system::error_code error;
  auto token = asio::redirect_error(asio::use_awaitable, error);
  asio::ip::tcp::resolver resolver(socket.get_executor());
  const auto endpoints = co_await resolver.async_resolve(url.host, std::to_string(url.port), token);
  if (error) co_return error;
  co_await asio::async_connect(socket, endpoints, token);
  co_return error;
}

asio::awaitable<std::error_code> tls_handshake(Io::Tls& tls) {
  boost::system::error_code error;
  co_await tls.async_handshake(asio::ssl::stream_base::client, asio::redirect_error(asio::use_awaitable, error));
  co_return error;
}

// A wss host must be usable as a TLS server name: an IP address or a DNS name.
bool is_server_name(const std::string& host, bool& is_address) {
  boost::system::error_code not_address;
  asio::ip::make_address(host, not_address);
  is_address = !not_address;
  return is_address || is_dns_name(host);
}

// Sets the name the server's certificate must carry: SNI and a host check
// for a DNS name, an address check (without SNI) for an IP address.
std::expected<void, WsError> expect_server(Io::Tls& tls, const std::string& host, bool is_address) {
  SSL* ssl = tls.native_handle();
  const bool set = is_address ? X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), host.c_str()) == 1
                              : SSL_set_tlsext_host_name(ssl, host.c_str()) == 1 && SSL_set1_host(ssl, host.c_str()) == 1;
  if (!set) return std::unexpected(WsError::tls(openssl_error_text()));
  return {};
}

asio::awaitable<std::expected<std::shared_ptr<Io>, WsError>> open(std::string text, std::optional<std::string> token,
                                                                  Limits limits) {
  const auto url = parse_url(text);
  // The server name is checked before any connection is made, so that a name
  // that could never be verified does not first fail as a lookup.
  bool is_address = false;
  if (!url || (url->tls && !is_server_name(url->host, is_address))) co_return std::unexpected(WsError::bad_url());

  Io::Tcp socket(co_await asio::this_coro::executor);
  const auto connected = co_await within(limits.tcp, open_tcp(socket, *url));
  if (!connected) co_return std::unexpected(timed_out());
  if (*connected) co_return std::unexpected(WsError::transport(*connected));
  boost::system::error_code error;
  socket.set_option(asio::ip::tcp::no_delay(true), error);
  if (error) co_return std::unexpected(WsError::transport(error));

  std::shared_ptr<Io> io;
  if (url->tls) {
    auto config = tls_config();
    if (!config) co_return std::unexpected(WsError::tls(std::move(config.error())));
    io = std::make_shared<Io>(std::move(socket), std::move(*config));
    if (auto named = expect_server(*io->tls(), url->host, is_address); !named) co_return std::unexpected(named.error());
    const auto secured = co_await within(limits.tls, tls_handshake(*io->tls()));
    if (!secured) co_return std::unexpected(timed_out());
    if (*secured) co_return std::unexpected(WsError::transport(*secured));
  } else {
    io = std::make_shared<Io>(std::move(socket));
  }

  const auto upgraded = co_await within(limits.upgrade, handshake(*io, *url, token));
  if (!upgraded) co_return std::unexpected(timed_out());
  if (!*upgraded) co_return std::unexpected(upgraded->error());
  co_return io;
}

}  // namespace

std::expected<std::shared_ptr<asio::ssl::context>, std::string> tls_config() {
  ERR_clear_error();
  SSL_CTX* raw = SSL_CTX_new(TLS_client_method());
  if (raw == nullptr) return std::unexpected(openssl_error_text());
  auto context = std::make_shared<asio::ssl::context>(raw);
  if (SSL_CTX_set_min_proto_version(raw, TLS1_2_VERSION) != 1 || SSL_CTX_set_max_proto_version(raw, TLS1_3_VERSION) != 1 ||
      SSL_CTX_set_default_verify_paths(raw) != 1)
    return std::unexpected(openssl_error_text());
  SSL_CTX_set_verify(raw, SSL_VERIFY_PEER, nullptr);
  return context;
}

asio::awaitable<std::expected<std::shared_ptr<Io>, WsError>> connect(asio::any_io_executor executor, std::string url,
                                                                     std::optional<std::string> token, Limits limits) {
  // Everything of one connection runs on its strand, the stream's executor.
  auto strand = asio::make_strand(executor);
  co_return co_await asio::co_spawn(strand, open(std::move(url), std::move(token), limits), asio::use_awaitable);
}

}  // namespace live_captions::ws
