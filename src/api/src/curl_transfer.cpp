/*
 * Sets up one curl easy handle and turns its callbacks into a reply. Header lines collect in a
 * block that restarts with each status line; the final block becomes the reply's head, which is
 * judged once before body bytes are accepted. The callbacks note why they stopped a transfer, and
 * conclude combines those notes with curl's result to choose the ending. The lists and the body
 * must live as long as the handle, which points into them.
 */
#include "curl_transfer.hpp"

#include <algorithm>
#include <variant>

namespace api::http {
namespace {

void append(Slist& list, const std::string& line) {
  curl_slist* grown = curl_slist_append(list.get(), line.c_str());
  // On failure curl leaves the old list intact and still owned by the caller's pointer, so nothing
  // leaks when this throws.
  if (!grown) throw std::bad_alloc();
  // The grown list contains the old nodes; resetting without releasing first would free them.
  list.release();
  list.reset(grown);
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
    text.remove_suffix(1);
  return text;
}

}  // namespace

Transfer::Transfer(Request request, Handler handler) : request(std::move(request)), handler(std::move(handler)) {}

Transfer::~Transfer() {
  // Runs before the members are destroyed, so the header lists and body outlive the handle that
  // refers to them. The handle is null if prepare never ran.
  if (easy) curl_easy_cleanup(easy);
}

void Transfer::fix_head() {
  long status = 0;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
  const char* url = nullptr;
  curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &url);
  reply.head.status = static_cast<std::uint16_t>(status);
  reply.head.url = url ? url : request.url;
  reply.head.headers = std::move(block_);
}

// Reached from the header callback, the body callback and conclude, whichever comes first. Later
// calls only report whether the transfer was stopped.
bool Transfer::take_head() {
  if (!head_given_) {
    head_given_ = true;
    fix_head();
    if (request.on_head && !request.on_head(reply.head)) stopped_ = true;
    const auto length = reply.head.content_length();
    // A stated length equal to the cap passes: with a cap of 1000, 1000 goes on and 1001 stops. A
    // refusal by on_head comes first and is not recorded as over the cap.
    if (!stopped_ && request.byte_cap && length && *length > *request.byte_cap) stopped_ = over_cap_ = true;
  }
  return !stopped_;
}

std::size_t Transfer::on_header(char* data, std::size_t size, std::size_t count, void* self) {
  auto& transfer = *static_cast<Transfer*>(self);
  const std::string_view line(data, size * count);
  if (line.starts_with("HTTP/")) {
    // Headers of an interim answer or a followed redirect are dropped here, so they do not mix
    // with those of the next answer.
    transfer.block_.clear();
    transfer.block_done_ = false;
  } else if (trim(line).empty()) {
    transfer.block_done_ = true;
    // The final head is judged as soon as it is whole, so an answer refused
    // by its head (or its stated length) ends even when its body never comes.
    if (transfer.is_final_block() && !transfer.take_head()) return 0;
  } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
    transfer.block_.emplace_back(std::string(trim(line.substr(0, colon))), std::string(trim(line.substr(colon + 1))));
  }
  return size * count;
}

bool Transfer::is_final_block() const {
  long status = 0;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
  // A 100 is interim. A 302 is final only if redirects are not being followed.
  return status >= 200 && !(request.follow_redirects && is_redirect(status));
}

std::size_t Transfer::on_body(char* data, std::size_t size, std::size_t count, void* self) {
  auto& transfer = *static_cast<Transfer*>(self);
  const std::string_view piece(data, size * count);
  if (!transfer.take_head()) return 0;
  // Counted before the piece is handed on, so bytes past the cap are not delivered: with a cap of
  // 10 and 8 received, a piece of 3 is dropped whole.
  transfer.received_ += piece.size();
  if (transfer.request.byte_cap && transfer.received_ > *transfer.request.byte_cap) {
    transfer.stopped_ = transfer.over_cap_ = true;
    return 0;
  }
  if (!transfer.request.on_data) {
    transfer.reply.body.append(piece);
    return piece.size();
  }
  if (!transfer.request.on_data(piece)) {
    transfer.stopped_ = true;
    return 0;
  }
  return piece.size();
}

void Transfer::conclude(CURLcode result) {
  long status = 0;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
  // Covers an answer without a body whose head was not taken earlier, such as a redirect status
  // that gave curl no target to follow. on_head can still refuse it here.
  if (result == CURLE_OK) take_head();
  // The notes are checked before curl's result, which for a deliberate stop is merely a write
  // error. Over the cap comes first because it sets stopped_ too.
  if (over_cap_) {
    reply.ending = Ending::OverCap;
  } else if (stopped_) {
    reply.ending = Ending::Stopped;
  } else if (result == CURLE_OK) {
    reply.ending = Ending::Complete;
  } else if (result == CURLE_TOO_MANY_REDIRECTS || !(head_given_ || block_done_) ||
             (!head_given_ && request.follow_redirects && is_redirect(status))) {
    // Nothing arrived, or curl failed on its way to a redirect's target.
    reply.ending = Ending::NoAnswer;
    reply.head = {};
  } else {
    // The head arrived and the body broke off: an answer with no body.
    if (!head_given_) fix_head();
    reply.ending = Ending::BrokenOff;
    reply.body.clear();
  }
}

bool Transfer::prepare(const TestNetwork& network, std::chrono::milliseconds default_limit) {
  easy = curl_easy_init();
  if (!easy) return false;
  bool ok = true;
  // After the first refused option the rest are skipped and prepare returns false.
  auto set = [&](CURLoption option, auto value) { ok = ok && curl_easy_setopt(easy, option, value) == CURLE_OK; };
  set(CURLOPT_PRIVATE, static_cast<void*>(this));
  set(CURLOPT_URL, request.url.c_str());
  set(CURLOPT_NOSIGNAL, 1L);
  set(CURLOPT_VERBOSE, 0L);
  set(CURLOPT_PROTOCOLS_STR, "http,https");
  set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  set(CURLOPT_FOLLOWLOCATION, request.follow_redirects ? 1L : 0L);
  set(CURLOPT_MAXREDIRS, kMaxRedirects);
  set(CURLOPT_USERAGENT, std::string(kUserAgent).c_str());
  // Raised to at least 1 ms below, since curl reads 0 as no limit.
  const auto limit = request.time_limit.value_or(default_limit);
  set(CURLOPT_TIMEOUT_MS, static_cast<long>(std::max<std::int64_t>(1, limit.count())));
  set(CURLOPT_HEADERFUNCTION, &Transfer::on_header);
  set(CURLOPT_HEADERDATA, static_cast<void*>(this));
  set(CURLOPT_WRITEFUNCTION, &Transfer::on_body);
  set(CURLOPT_WRITEDATA, static_cast<void*>(this));

  append(headers_, "Accept: */*");
  bool has_content_type = false;
  for (const auto& [name, value] : request.headers) {
    append(headers_, name + ": " + value);
    if (curl_strequal(name.c_str(), "Content-Type")) has_content_type = true;
  }
  // A name with nothing after the colon tells curl not to send that header: here its wait for a
  // 100 answer, and below its default form type for a POST.
  append(headers_, "Expect:");
  if (!has_content_type) append(headers_, "Content-Type:");
  set(CURLOPT_HTTPHEADER, headers_.get());

  if (request.method == "GET") {
    set(CURLOPT_HTTPGET, 1L);
  } else if (request.method == "POST") {
    set(CURLOPT_POST, 1L);
  } else {
    set(CURLOPT_CUSTOMREQUEST, request.method.c_str());
  }
  // A POST without a body gets an explicit size of 0; otherwise curl would try to read one from
  // its read callback.
  if (request.body || request.method == "POST") {
    const char* data = request.url.c_str();  // any stable pointer does for size 0
    std::size_t size = 0;
    if (request.body)
      std::visit([&](const auto& bytes) {
        // Curl does not copy these bytes; they stay in place because the request is a member of
        // the transfer.
        data = reinterpret_cast<const char*>(bytes.data());
        size = bytes.size();
      }, *request.body);
    set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(size));
    set(CURLOPT_POSTFIELDS, data);
  }

  for (const auto& entry : network.connect_to) append(connect_to_, entry);
  if (connect_to_) set(CURLOPT_CONNECT_TO, connect_to_.get());
  if (!network.ca_file.empty()) set(CURLOPT_CAINFO, network.ca_file.c_str());
  return ok;
}

}  // namespace api::http
