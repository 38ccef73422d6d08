#include "curl_engine.hpp"

#include <boost/asio/associated_executor.hpp>
#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/execution/blocking.hpp>
#include <boost/asio/prefer.hpp>

#include "base/panic.hpp"

namespace api::http {
namespace {

struct SlistDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

void append(Slist& list, const std::string& line) {
  curl_slist* grown = curl_slist_append(list.get(), line.c_str());
  if (!grown) throw std::bad_alloc();
  list.release();
  list.reset(grown);
}

bool is_redirect_status(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
    text.remove_suffix(1);
  return text;
}

}  // namespace

struct CurlEngine::Watch {
  asio::posix::stream_descriptor descriptor;
  std::uint64_t generation = 0;
};

struct CurlEngine::Transfer {
  CURL* easy = nullptr;
  Slist headers;
  Slist connect_to;
  Request request;
  Reply reply;
  Headers block;              // headers of the answer being received
  bool block_done = false;    // its blank line arrived
  bool head_given = false;    // on_head has run (or the head was taken)
  bool stopped = false;       // a callback asked to stop, or the cap was reached
  bool over_cap = false;      // the body would pass the byte cap
  std::uint64_t received = 0; // body bytes so far
  Handler handler;

  // The handler is moved in by construction: assigning one is broken in this Boost.
  Transfer(Request request, Handler handler) : request(std::move(request)), handler(std::move(handler)) {}
  ~Transfer() {
    if (easy) curl_easy_cleanup(easy);
  }

  // The head from the last header block.
  void fix_head() {
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    const char* url = nullptr;
    curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &url);
    reply.head.status = static_cast<std::uint16_t>(status);
    reply.head.url = url ? url : request.url;
    reply.head.headers = std::move(block);
  }

  // Fixes the head and shows it to on_head, once. False when it stops.
  bool take_head() {
    if (!head_given) {
      head_given = true;
      fix_head();
      if (request.on_head && !request.on_head(reply.head)) stopped = true;
      const auto length = reply.head.content_length();
      if (!stopped && request.byte_cap && length && *length > *request.byte_cap) stopped = over_cap = true;
    }
    return !stopped;
  }

  static std::size_t on_header(char* data, std::size_t size, std::size_t count, void* self) {
    auto& transfer = *static_cast<Transfer*>(self);
    const std::string_view line(data, size * count);
    if (line.starts_with("HTTP/")) {
      transfer.block.clear();
      transfer.block_done = false;
    } else if (trim(line).empty()) {
      transfer.block_done = true;
    } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
      transfer.block.emplace_back(std::string(trim(line.substr(0, colon))), std::string(trim(line.substr(colon + 1))));
    }
    return size * count;
  }

  static std::size_t on_body(char* data, std::size_t size, std::size_t count, void* self) {
    auto& transfer = *static_cast<Transfer*>(self);
    const std::string_view piece(data, size * count);
    if (!transfer.take_head()) return 0;
    transfer.received += piece.size();
    if (transfer.request.byte_cap && transfer.received > *transfer.request.byte_cap) {
      transfer.stopped = transfer.over_cap = true;
      return 0;
    }
    if (!transfer.request.on_data) {
      transfer.reply.body.append(piece);
      return piece.size();
    }
    if (!transfer.request.on_data(piece)) {
      transfer.stopped = true;
      return 0;
    }
    return piece.size();
  }

  // The reply once curl reports the transfer done with `result`.
  void conclude(CURLcode result) {
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    if (result == CURLE_OK) take_head();
    if (over_cap) {
      reply.ending = Ending::OverCap;
    } else if (stopped) {
      reply.ending = Ending::Stopped;
    } else if (result == CURLE_OK) {
      reply.ending = Ending::Complete;
    } else if (result == CURLE_TOO_MANY_REDIRECTS || !(head_given || block_done) ||
               (!head_given && request.follow_redirects && is_redirect_status(status))) {
      // Nothing arrived, or curl failed on its way to a redirect's target.
      reply.ending = Ending::NoAnswer;
      reply.head = {};
    } else {
      // The head arrived and the body broke off: an answer with no body.
      if (!head_given) fix_head();
      reply.ending = Ending::BrokenOff;
      reply.body.clear();
    }
  }

  // Sets up the easy handle. False when curl refuses an option.
  bool prepare(const TestNetwork& network, std::chrono::milliseconds default_limit) {
    easy = curl_easy_init();
    if (!easy) return false;
    bool ok = true;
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
    const auto limit = request.time_limit.value_or(default_limit);
    set(CURLOPT_TIMEOUT_MS, static_cast<long>(std::max<std::int64_t>(1, limit.count())));
    set(CURLOPT_HEADERFUNCTION, &Transfer::on_header);
    set(CURLOPT_HEADERDATA, static_cast<void*>(this));
    set(CURLOPT_WRITEFUNCTION, &Transfer::on_body);
    set(CURLOPT_WRITEDATA, static_cast<void*>(this));

    append(headers, "Accept: */*");
    bool has_content_type = false;
    for (const auto& [name, value] : request.headers) {
      append(headers, name + ": " + value);
      if (curl_strequal(name.c_str(), "Content-Type")) has_content_type = true;
    }
    append(headers, "Expect:");
    if (!has_content_type) append(headers, "Content-Type:");
    set(CURLOPT_HTTPHEADER, headers.get());

    if (request.method == "GET") {
      set(CURLOPT_HTTPGET, 1L);
    } else if (request.method == "POST") {
      set(CURLOPT_POST, 1L);
    } else {
      set(CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }
    if (request.body || request.method == "POST") {
      const std::string& body = request.body ? *request.body : request.url;  // any stable pointer for size 0
      set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body ? body.size() : 0));
      set(CURLOPT_POSTFIELDS, body.c_str());
    }

    for (const auto& entry : network.connect_to) append(connect_to, entry);
    if (connect_to) set(CURLOPT_CONNECT_TO, connect_to.get());
    if (!network.ca_file.empty()) set(CURLOPT_CAINFO, network.ca_file.c_str());
    return ok;
  }
};

CurlEngine::CurlEngine(asio::execution_context& context) : asio::execution_context::service(context) {}

CurlEngine::~CurlEngine() { shutdown(); }

void CurlEngine::shutdown() {
  std::unordered_map<CURL*, std::shared_ptr<Transfer>> transfers;
  std::unordered_map<curl_socket_t, std::unique_ptr<Watch>> watches;
  {
    std::lock_guard lock(mutex_);
    if (!multi_) return;
    for (auto& [easy, transfer] : transfers_) curl_multi_remove_handle(multi_, easy);
    transfers = std::move(transfers_);
    curl_multi_cleanup(multi_);
    multi_ = nullptr;
    for (auto& [socket, watch] : watches_) watch->descriptor.release();
    watches = std::move(watches_);
    timer_.reset();
  }
  // The waiting tasks go with the context; their handlers are dropped here.
}

void CurlEngine::start(asio::any_io_executor executor, Request request, const TestNetwork& network, Handler handler) {
  auto transfer = std::make_shared<Transfer>(std::move(request), std::move(handler));
  const auto limit = network.time_limit.value_or(kTimeLimit);
  if (!transfer->prepare(network, limit)) base::panic("http client");

  auto slot = asio::get_associated_cancellation_slot(transfer->handler);
  if (slot.is_connected()) {
    slot.assign([this, weak = std::weak_ptr<Transfer>(transfer)](asio::cancellation_type) {
      if (auto held = weak.lock()) abandon(held);
    });
  }

  std::vector<std::shared_ptr<Transfer>> finished;
  {
    std::lock_guard lock(mutex_);
    if (!executor_) {
      executor_ = executor;
      timer_.emplace(executor);
    }
    if (!multi_) {
      multi_ = curl_multi_init();
      if (!multi_) base::panic("http client");
      curl_multi_setopt(multi_, CURLMOPT_SOCKETFUNCTION, &CurlEngine::on_socket);
      curl_multi_setopt(multi_, CURLMOPT_SOCKETDATA, static_cast<void*>(this));
      curl_multi_setopt(multi_, CURLMOPT_TIMERFUNCTION, &CurlEngine::on_timer);
      curl_multi_setopt(multi_, CURLMOPT_TIMERDATA, static_cast<void*>(this));
    }
    transfers_.emplace(transfer->easy, transfer);
    if (curl_multi_add_handle(multi_, transfer->easy) != CURLM_OK) {
      transfers_.erase(transfer->easy);
      transfer->reply.ending = Ending::NoAnswer;
      finished.push_back(transfer);
    }
  }
  deliver(std::move(finished));
}

int CurlEngine::on_socket(CURL*, curl_socket_t socket, int what, void* self, void*) {
  auto& engine = *static_cast<CurlEngine*>(self);
  auto found = engine.watches_.find(socket);
  if (what == CURL_POLL_REMOVE) {
    if (found != engine.watches_.end()) {
      found->second->descriptor.release();  // curl owns the socket and closes it
      engine.watches_.erase(found);
    }
    return 0;
  }
  if (found == engine.watches_.end()) {
    boost::system::error_code error;
    auto watch = std::make_unique<Watch>(Watch{asio::posix::stream_descriptor(*engine.executor_), 0});
    watch->descriptor.assign(socket, error);
    if (error) return -1;
    found = engine.watches_.emplace(socket, std::move(watch)).first;
  } else {
    found->second->descriptor.cancel();
  }
  Watch& watch = *found->second;
  watch.generation = ++engine.watch_generation_;
  engine.arm(socket, watch, what);
  return 0;
}

void CurlEngine::arm(curl_socket_t socket, Watch& watch, int directions) {
  const auto generation = watch.generation;
  if (directions & CURL_POLL_IN)
    watch.descriptor.async_wait(asio::posix::stream_descriptor::wait_read,
                                [this, socket, generation](const boost::system::error_code& error) {
                                  if (error != asio::error::operation_aborted)
                                    on_ready(socket, generation, CURL_CSELECT_IN, bool(error));
                                });
  if (directions & CURL_POLL_OUT)
    watch.descriptor.async_wait(asio::posix::stream_descriptor::wait_write,
                                [this, socket, generation](const boost::system::error_code& error) {
                                  if (error != asio::error::operation_aborted)
                                    on_ready(socket, generation, CURL_CSELECT_OUT, bool(error));
                                });
}

void CurlEngine::on_ready(curl_socket_t socket, std::uint64_t generation, int direction, bool failed) {
  std::vector<std::shared_ptr<Transfer>> finished;
  {
    std::lock_guard lock(mutex_);
    auto found = watches_.find(socket);
    if (!multi_ || found == watches_.end() || found->second->generation != generation) return;
    int running = 0;
    curl_multi_socket_action(multi_, socket, failed ? CURL_CSELECT_ERR : direction, &running);
    finished = collect_finished();
    // Still wanted in the same way: wait for the same direction again.
    found = watches_.find(socket);
    if (found != watches_.end() && found->second->generation == generation)
      arm(socket, *found->second, direction == CURL_CSELECT_IN ? CURL_POLL_IN : CURL_POLL_OUT);
  }
  deliver(std::move(finished));
}

int CurlEngine::on_timer(CURLM*, long timeout_ms, void* self) {
  auto& engine = *static_cast<CurlEngine*>(self);
  const auto generation = ++engine.timer_generation_;
  engine.timer_->cancel();
  if (timeout_ms < 0) return 0;
  engine.timer_->expires_after(std::chrono::milliseconds(timeout_ms));
  engine.timer_->async_wait([&engine, generation](const boost::system::error_code& error) {
    if (error != asio::error::operation_aborted) engine.on_timeout(generation);
  });
  return 0;
}

void CurlEngine::on_timeout(std::uint64_t generation) {
  std::vector<std::shared_ptr<Transfer>> finished;
  {
    std::lock_guard lock(mutex_);
    if (!multi_ || generation != timer_generation_) return;
    int running = 0;
    curl_multi_socket_action(multi_, CURL_SOCKET_TIMEOUT, 0, &running);
    finished = collect_finished();
  }
  deliver(std::move(finished));
}

void CurlEngine::abandon(const std::shared_ptr<Transfer>& transfer) {
  std::vector<std::shared_ptr<Transfer>> finished;
  {
    std::lock_guard lock(mutex_);
    if (!multi_ || transfers_.erase(transfer->easy) == 0) return;
    curl_multi_remove_handle(multi_, transfer->easy);
    transfer->reply = Reply{};
    finished.push_back(transfer);
  }
  deliver(std::move(finished));
}

std::vector<std::shared_ptr<CurlEngine::Transfer>> CurlEngine::collect_finished() {
  std::vector<std::shared_ptr<Transfer>> finished;
  int queued = 0;
  while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
    if (message->msg != CURLMSG_DONE) continue;
    auto found = transfers_.find(message->easy_handle);
    if (found == transfers_.end()) continue;
    auto transfer = found->second;
    const CURLcode result = message->data.result;  // read before the handle is removed
    transfers_.erase(found);
    curl_multi_remove_handle(multi_, transfer->easy);
    transfer->conclude(result);
    finished.push_back(std::move(transfer));
  }
  return finished;
}

void CurlEngine::deliver(std::vector<std::shared_ptr<Transfer>> finished) {
  for (auto& transfer : finished) {
    auto handler = std::move(transfer->handler);
    if (!handler) continue;
    // Never inline: the task resumes on its own executor, not inside ours.
    // The executor may copy the function, so the handler travels shared.
    auto executor = asio::prefer(asio::get_associated_executor(handler), asio::execution::blocking.never);
    auto pending = std::make_shared<std::pair<Handler, Reply>>(std::move(handler), std::move(transfer->reply));
    executor.execute([pending] {
      asio::get_associated_cancellation_slot(pending->first).clear();
      std::move(pending->first)(std::move(pending->second));
    });
  }
}

}  // namespace api::http
