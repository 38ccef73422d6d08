// The two URI schemes of the web views: the page scheme serves the front end's
// files and takes page commands; the asset scheme serves files of the allowed
// asset folders.
#include <fcntl.h>
#include <gio/gunixinputstream.h>
#include <sys/stat.h>

#include "app_impl.hpp"
#include "base/owned_fd.hpp"
#include "shell/text.hpp"

namespace shell {
namespace {

// 256 MiB. A longer body makes read_body give up, and the page gets status 413.
constexpr std::size_t kMaxBody = 256u << 20;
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
  // The reply takes its own reference to the stream, so ours is dropped at the end. A size of -1
  // means the length is not known, as with streamed answers.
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

// WebKit reads the stream after this call has returned, so the bytes move to the heap and live as
// long as the GBytes. Its free function deletes the vector once the last reference is gone.
void finish_bytes(WebKitURISchemeRequest* request, std::vector<std::uint8_t> bytes, const Response& response) {
  auto* owned = new std::vector<std::uint8_t>(std::move(bytes));
  GBytes* data = g_bytes_new_with_free_func(owned->data(), owned->size(),
                                            [](gpointer p) { delete static_cast<std::vector<std::uint8_t>*>(p); },
                                            owned);
  const auto size = static_cast<gint64>(g_bytes_get_size(data));
  GInputStream* stream = g_memory_input_stream_new_from_bytes(data);
  // The memory stream holds a reference of its own, which keeps the bytes alive from here on.
  g_bytes_unref(data);
  finish(request, stream, size, response);
}

void finish_text(WebKitURISchemeRequest* request, std::string_view body, const Response& response) {
  finish_bytes(request, std::vector<std::uint8_t>(body.begin(), body.end()), response);
}

// The message goes out as a JSON string, so the page can parse an error body the same way as a
// JSON answer.
void refuse(WebKitURISchemeRequest* request, int status, std::string_view message) {
  finish_text(request, text::quote(message), {status, "application/json", {}});
}

// Null when there is no view or no label was set on it. Both request handlers take that as a
// caller to refuse.
const char* label_of(WebKitWebView* view) {
  return view ? static_cast<const char*>(g_object_get_data(G_OBJECT(view), "zz-label")) : nullptr;
}

// The slash after the origin matters: without it, a longer host name that merely begins with the
// same text would match too.
bool shows_our_page(WebKitWebView* view) {
  const char* uri = webkit_web_view_get_uri(view);
  return uri && std::string_view(uri).starts_with(std::string(kPageOrigin) + "/");
}

// A request without a body gives an empty vector; nullopt is kept for a failed read or a body over
// kMaxBody. Callers have to tell the two apart.
std::optional<std::vector<std::uint8_t>> read_body(WebKitURISchemeRequest* request) {
  GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
  std::vector<std::uint8_t> body;
  if (!stream) return body;
  bool ok = true;
  std::uint8_t chunk[64 * 1024];
  while (true) {
    gsize got = 0;
    // The size is tested before the chunk is appended, so the body never grows past kMaxBody.
    if (!g_input_stream_read_all(stream, chunk, sizeof chunk, &got, nullptr, nullptr) || body.size() + got > kMaxBody) {
      ok = false;
      break;
    }
    body.insert(body.end(), chunk, chunk + got);
    // read_all comes back short just at the end of the stream. A body of exactly 65536 bytes
    // therefore takes a second round, which reads 0 bytes and stops here.
    if (got < sizeof chunk) break;
  }
  g_object_unref(stream);
  if (!ok) return std::nullopt;
  return body;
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

// Names are compared without regard to ASCII case, and the first match wins when a header is
// repeated.
std::optional<std::string> header_value(const std::vector<Header>& headers, std::string_view name) {
  for (const auto& header : headers)
    if (g_ascii_strcasecmp(header.name.c_str(), std::string(name).c_str()) == 0) return header.value;
  return std::nullopt;
}

// Finishes the request according to the kind of reply. It uses up the reference taken in
// handle_command, so it has to run once per request, on the main thread.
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

// Checks the name, the calling view, the method and the body in that order, then passes the
// command on. The answer may come later and from another thread.
void handle_command(App::Impl& impl, WebKitURISchemeRequest* request, std::string_view path) {
  // Decoding comes before the slash test, so an escaped slash is caught as well: /ipc/a%2Fb
  // becomes "a/b" and gets 400.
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
  // Read after the caller and the method have been checked, so a refused request does not cost up
  // to 256 MiB of memory.
  auto bytes = read_body(request);
  if (!bytes) return refuse(request, 413, "request body too large or unreadable");
  auto headers = read_headers(request);
  Body body;
  const auto type = header_value(headers, "Content-Type");
  // Comparing just the start lets parameters such as a charset follow the type. A JSON body drops
  // the headers, while a raw body carries them along.
  if (type && std::string_view(*type).starts_with("application/json"))
    body = JsonBody{std::string(bytes->begin(), bytes->end())};
  else
    body = RawBody{std::move(*bytes), std::move(headers)};

  // The request must outlive this function until the reply is there; deliver drops this reference.
  g_object_ref(request);
  // The answer holds a plain pointer, so the Impl has to outlive every answer still pending.
  App::Impl* owner = &impl;
  auto answer = std::make_shared<Answer>([owner, request](Reply reply) {
    if (std::this_thread::get_id() == owner->main_thread) return deliver(request, std::move(reply));
    // WebKit objects are finished on the main thread; after the loop has
    // ended the page is gone and nothing is left to answer.
    owner->post([request, reply = std::move(reply)]() mutable { deliver(request, std::move(reply)); });
  });
  dispatch(impl.permissions.get(),
           [&impl](CommandMessage message) { return impl.router && impl.router->route(*impl.app, std::move(message)); },
           CommandMessage{*name, std::move(body), label, std::move(answer)});
}

// Commands are split off before the page files are looked up, so a page file whose path begins
// with /ipc/ is never served.
void on_page_request(WebKitURISchemeRequest* request, gpointer data) {
  auto& impl = *static_cast<App::Impl*>(data);
  const std::string_view uri = webkit_uri_scheme_request_get_uri(request);
  const std::string_view path = webkit_uri_scheme_request_get_path(request);
  // WebKit sends every address of the scheme here, whatever its host, so other hosts are turned
  // away first.
  if (!uri.starts_with(std::string(kPageOrigin) + "/")) return refuse(request, 404, "no such page");
  if (path.starts_with(kCommandPrefix)) return handle_command(impl, request, path);
  auto name = text::percent_decode(path.substr(path.starts_with('/') ? 1 : 0));
  // "/" leaves an empty name and gives index.html, while "/app.js" gives "app.js". A path that
  // cannot be decoded stays without a name and ends in 404.
  if (name && name->empty()) name = "index.html";
  const auto file = name ? impl.config.pages(*name) : std::nullopt;
  if (!file) return refuse(request, 404, "no such page");
  // Without a free function the stream neither copies nor frees the memory, so the bytes that
  // config.pages gives must stay valid until WebKit has read them.
  GInputStream* stream = g_memory_input_stream_new_from_data(file->bytes.data(),
                                                             static_cast<gssize>(file->bytes.size()), nullptr);
  finish(request, stream, static_cast<gint64>(file->bytes.size()), {200, std::string(text::mime_type(*name)), {}});
}

void on_asset_request(WebKitURISchemeRequest* request, gpointer data) {
  auto& impl = *static_cast<App::Impl*>(data);
  // A view without a label is refused before its path is even looked at.
  if (!label_of(webkit_uri_scheme_request_get_web_view(request))) return refuse(request, 403, "not allowed");
  const auto path = text::percent_decode(webkit_uri_scheme_request_get_path(request));
  if (!path) return refuse(request, 400, "malformed asset path");
  const auto file = impl.assets.resolve(*path);
  if (!file) {
    // Just not_found becomes 404; any other refusal is answered with 403.
    const bool missing = file.error() == AssetRefusal::not_found;
    return refuse(request, missing ? 404 : 403, missing ? "asset not found" : "asset not allowed");
  }
  // The resolved path holds no link any more; O_NOFOLLOW keeps it so.
  base::OwnedFd fd(open(file->c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  // Asking the open descriptor rather than the path makes the type and size those of the very file
  // that is sent. A folder can be opened for reading too, and ends in 404 here.
  struct stat info {};
  if (!fd || fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return refuse(request, 404, "asset not found");
  // The stream closes the descriptor.
  finish(request, g_unix_input_stream_new(fd.release(), TRUE), info.st_size,
         {200, std::string(text::mime_type(file->string())), {{"Access-Control-Allow-Origin", std::string(kPageOrigin)}}});
}

}  // namespace

// Both handlers get this object as their data pointer, so it must stay at its address for as long
// as the context can deliver requests.
void App::Impl::register_schemes() {
  web_context = webkit_web_context_new();
  const std::string page_scheme(kPageOrigin.substr(0, kPageOrigin.find(':')));
  const std::string asset_scheme(kAssetScheme);
  webkit_web_context_register_uri_scheme(web_context, page_scheme.c_str(), on_page_request, this, nullptr);
  webkit_web_context_register_uri_scheme(web_context, asset_scheme.c_str(), on_asset_request, this, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context);
  for (const auto& scheme : {page_scheme, asset_scheme}) {
    // Secure keeps WebKit from treating the scheme as insecure content. CORS lets a page fetch
    // from the asset scheme, which is another origin, and goes with the
    // Access-Control-Allow-Origin header of the asset replies.
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
  }
  if (config.automation) allow_automation();
}

}  // namespace shell
