// The two URI schemes of the web views: the page scheme serves the front end's
// files and takes page commands; the asset scheme serves files of the allowed
// asset folders.
#include <fcntl.h>
#include <gio/gunixinputstream.h>
#include <sys/stat.h>

#include <functional>
#include <memory>
#include <utility>

#include "app_impl.hpp"
#include "base/owned_fd.hpp"
#include "shell/text.hpp"

namespace shell {
namespace {

constexpr std::size_t kBodyChunk = std::size_t{1} << 20;
constexpr std::string_view kBodyTooLarge = "request body too large";
constexpr std::string_view kCommandPrefix = "/ipc/";
// The body of a streamed answer: messages, each its length (4 bytes,
// little-endian) then its bytes, for as long as the studio sends them.
constexpr const char* kStreamType = "application/x-zarnell-messages";

struct Response {
  int status = 200;
  std::string content_type;
  std::vector<std::pair<std::string, std::string>> headers;
};

// Finishes a request with `stream` (taken) of `size` bytes.
void finish(WebKitURISchemeRequest* request, GInputStream* stream, gint64 size, const Response& response) {
  WebKitURISchemeResponse* reply = webkit_uri_scheme_response_new(stream, size);
  webkit_uri_scheme_response_set_status(reply, static_cast<guint>(response.status), nullptr);
  webkit_uri_scheme_response_set_content_type(reply, response.content_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  // These headers replace the response's own, so the type is set here too.
  soup_message_headers_append(headers, "Content-Type", response.content_type.c_str());
  soup_message_headers_append(headers, "Cache-Control", "no-store");
  for (const auto& [name, value] : response.headers) soup_message_headers_append(headers, name.c_str(), value.c_str());
  webkit_uri_scheme_response_set_http_headers(reply, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, reply);
  g_object_unref(reply);
  g_object_unref(stream);
}

void finish_bytes(WebKitURISchemeRequest* request, std::vector<std::uint8_t> bytes, const Response& response) {
  auto* owned = new std::vector<std::uint8_t>(std::move(bytes));
  GBytes* data = g_bytes_new_with_free_func(owned->data(), owned->size(),
                                            [](gpointer p) { delete static_cast<std::vector<std::uint8_t>*>(p); },
                                            owned);
  const auto size = static_cast<gint64>(g_bytes_get_size(data));
  GInputStream* stream = g_memory_input_stream_new_from_bytes(data);
  g_bytes_unref(data);
  finish(request, stream, size, response);
}

void finish_text(WebKitURISchemeRequest* request, std::string_view body, const Response& response) {
  finish_bytes(request, std::vector<std::uint8_t>(body.begin(), body.end()), response);
}

void refuse(WebKitURISchemeRequest* request, int status, std::string_view message) {
  finish_text(request, text::quote(message), {status, "application/json", {}});
}

const char* label_of(WebKitWebView* view) {
  return view ? static_cast<const char*>(g_object_get_data(G_OBJECT(view), "zz-label")) : nullptr;
}

bool shows_our_page(WebKitWebView* view) {
  const char* uri = webkit_web_view_get_uri(view);
  return uri && std::string_view(uri).starts_with(std::string(kPageOrigin) + "/");
}

std::vector<Header> read_headers(WebKitURISchemeRequest* request) {
  std::vector<Header> headers;
  SoupMessageHeaders* all = webkit_uri_scheme_request_get_http_headers(request);
  if (!all) return headers;
  SoupMessageHeadersIter iter;
  soup_message_headers_iter_init(&iter, all);
  const char* name = nullptr;
  const char* value = nullptr;
  while (soup_message_headers_iter_next(&iter, &name, &value)) headers.push_back({name, value});
  return headers;
}

std::optional<std::string> header_value(const std::vector<Header>& headers, std::string_view name) {
  for (const auto& header : headers)
    if (g_ascii_strcasecmp(header.name.c_str(), std::string(name).c_str()) == 0) return header.value;
  return std::nullopt;
}

using BodyDone = std::function<void(std::vector<std::uint8_t>)>;

// A request body read on the main loop a chunk at a time: a blocking read
// would hold the loop while the body is still coming. The chunks are joined
// once the body is whole, into one buffer of its exact size.
struct BodyRead {
  WebKitURISchemeRequest* request;  // a reference of its own
  GInputStream* stream;             // taken
  std::uint64_t limit;
  BodyDone done;
  std::vector<GBytes*> chunks;
  std::uint64_t size = 0;

  BodyRead(WebKitURISchemeRequest* request, GInputStream* stream, std::uint64_t limit, BodyDone done)
      : request(static_cast<WebKitURISchemeRequest*>(g_object_ref(request))), stream(stream), limit(limit),
        done(std::move(done)) {}
  BodyRead(const BodyRead&) = delete;
  BodyRead& operator=(const BodyRead&) = delete;
  ~BodyRead() {
    for (GBytes* chunk : chunks) g_bytes_unref(chunk);
    g_object_unref(stream);
    g_object_unref(request);
  }

  std::vector<std::uint8_t> joined() {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(size));
    for (GBytes*& chunk : chunks) {
      gsize length = 0;
      const auto* data = static_cast<const std::uint8_t*>(g_bytes_get_data(chunk, &length));
      bytes.insert(bytes.end(), data, data + length);
      g_bytes_unref(std::exchange(chunk, nullptr));
    }
    chunks.clear();
    return bytes;
  }
};

void read_chunk(std::unique_ptr<BodyRead> read);

void on_chunk(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<BodyRead> read(static_cast<BodyRead*>(data));
  GBytes* chunk = g_input_stream_read_bytes_finish(G_INPUT_STREAM(source), result, nullptr);
  if (!chunk) return refuse(read->request, 400, "request body unreadable");
  read->chunks.push_back(chunk);
  const gsize got = g_bytes_get_size(chunk);
  read->size += got;
  if (read->size > read->limit) return refuse(read->request, 413, kBodyTooLarge);
  if (got > 0) return read_chunk(std::move(read));
  read->done(read->joined());
}

void read_chunk(std::unique_ptr<BodyRead> read) {
  // One byte past the limit is enough to tell a body over it.
  const auto room = static_cast<gsize>(std::min<std::uint64_t>(kBodyChunk, read->limit + 1 - read->size));
  BodyRead* reading = read.release();
  g_input_stream_read_bytes_async(reading->stream, room, G_PRIORITY_DEFAULT, nullptr, on_chunk, reading);
}

// Reads the request's body, at most `limit` bytes, then calls `done` with it;
// a body over the limit or unreadable is refused instead.
void read_body(WebKitURISchemeRequest* request, std::uint64_t limit, BodyDone done) {
  GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
  if (!stream) return done({});
  read_chunk(std::make_unique<BodyRead>(request, stream, limit, std::move(done)));
}

void deliver(WebKitURISchemeRequest* request, Reply reply) {
  std::visit(
      [request](auto& answer) {
        using Kind = std::decay_t<decltype(answer)>;
        if constexpr (std::is_same_v<Kind, JsonAnswer>) {
          finish_text(request, answer.text, {200, "application/json", {}});
        } else if constexpr (std::is_same_v<Kind, BytesAnswer>) {
          finish_bytes(request, std::move(answer.bytes), {200, "application/octet-stream", {}});
        } else if constexpr (std::is_same_v<Kind, StreamAnswer>) {
          // WebKit reads the socket as the messages come and closes it (the
          // stream owns the descriptor) once the page stops reading.
          finish(request, g_unix_input_stream_new(answer.body->release(), TRUE), -1, {200, kStreamType, {}});
        } else {
          finish_text(request, answer.json, {answer.status, "application/json", {}});
        }
      },
      reply);
  g_object_unref(request);
}

void dispatch_command(App::Impl& impl, WebKitURISchemeRequest* request, std::string name, std::string label,
                      std::vector<std::uint8_t> bytes, std::vector<Header> headers) {
  Body body;
  const auto type = header_value(headers, "Content-Type");
  if (type && std::string_view(*type).starts_with("application/json"))
    body = JsonBody{std::string(bytes.begin(), bytes.end())};
  else
    body = RawBody{std::move(bytes), std::move(headers)};

  g_object_ref(request);
  App::Impl* owner = &impl;
  auto answer = std::make_shared<Answer>([owner, request](Reply reply) {
    if (std::this_thread::get_id() == owner->main_thread) return deliver(request, std::move(reply));
    // WebKit objects are finished on the main thread; after the loop has
    // ended the page is gone and nothing is left to answer.
    owner->post([request, reply = std::move(reply)]() mutable { deliver(request, std::move(reply)); });
  });
  dispatch(impl.permissions.get(),
           [&impl](CommandMessage message) { return impl.router && impl.router->route(*impl.app, std::move(message)); },
           CommandMessage{std::move(name), std::move(body), std::move(label), std::move(answer)});
}

void handle_command(App::Impl& impl, WebKitURISchemeRequest* request, std::string_view path) {
  const auto name = text::percent_decode(path.substr(kCommandPrefix.size()));
  if (!name || name->empty() || name->find('/') != std::string::npos)
    return refuse(request, 400, "malformed command request");
  // The calling window is the web view that made the request, and only pages
  // of our own origin may call anything.
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  const char* label = label_of(view);
  if (!label || !shows_our_page(view)) return refuse(request, 403, "Command " + *name + " not allowed by ACL");
  if (std::string_view(webkit_uri_scheme_request_get_http_method(request)) != "POST")
    return refuse(request, 405, "commands are sent with POST");
  read_body(request, impl.config.max_request_body,
            [&impl, request, name = *name, label = std::string(label), headers = read_headers(request)](
                std::vector<std::uint8_t> bytes) mutable {
              dispatch_command(impl, request, std::move(name), std::move(label), std::move(bytes), std::move(headers));
            });
}

void on_page_request(WebKitURISchemeRequest* request, gpointer data) {
  auto& impl = *static_cast<App::Impl*>(data);
  const std::string_view uri = webkit_uri_scheme_request_get_uri(request);
  const std::string_view path = webkit_uri_scheme_request_get_path(request);
  if (!uri.starts_with(std::string(kPageOrigin) + "/")) return refuse(request, 404, "no such page");
  if (path.starts_with(kCommandPrefix)) return handle_command(impl, request, path);
  auto name = text::percent_decode(path.substr(path.starts_with('/') ? 1 : 0));
  if (name && name->empty()) name = "index.html";
  const auto file = name ? impl.config.pages(*name) : std::nullopt;
  if (!file) return refuse(request, 404, "no such page");
  GInputStream* stream = g_memory_input_stream_new_from_data(file->bytes.data(),
                                                             static_cast<gssize>(file->bytes.size()), nullptr);
  finish(request, stream, static_cast<gint64>(file->bytes.size()), {200, std::string(text::mime_type(*name)), {}});
}

void on_asset_request(WebKitURISchemeRequest* request, gpointer data) {
  auto& impl = *static_cast<App::Impl*>(data);
  if (!label_of(webkit_uri_scheme_request_get_web_view(request))) return refuse(request, 403, "not allowed");
  const auto path = text::percent_decode(webkit_uri_scheme_request_get_path(request));
  if (!path) return refuse(request, 400, "malformed asset path");
  const auto file = impl.assets.resolve(*path);
  if (!file) {
    const bool missing = file.error() == AssetRefusal::not_found;
    return refuse(request, missing ? 404 : 403, missing ? "asset not found" : "asset not allowed");
  }
  // The resolved path holds no link any more; O_NOFOLLOW keeps it so.
  base::OwnedFd fd(open(file->c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  struct stat info {};
  if (!fd || fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return refuse(request, 404, "asset not found");
  // The stream closes the descriptor.
  finish(request, g_unix_input_stream_new(fd.release(), TRUE), info.st_size,
         {200, std::string(text::mime_type(file->string())), {{"Access-Control-Allow-Origin", std::string(kPageOrigin)}}});
}

}  // namespace

void App::Impl::register_schemes() {
  web_context = webkit_web_context_new();
  const std::string page_scheme(kPageOrigin.substr(0, kPageOrigin.find(':')));
  const std::string asset_scheme(kAssetScheme);
  webkit_web_context_register_uri_scheme(web_context, page_scheme.c_str(), on_page_request, this, nullptr);
  webkit_web_context_register_uri_scheme(web_context, asset_scheme.c_str(), on_asset_request, this, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context);
  for (const auto& scheme : {page_scheme, asset_scheme}) {
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
  }
  if (config.automation) allow_automation();
}

}  // namespace shell
