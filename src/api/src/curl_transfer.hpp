#pragma once
// One request on a curl easy handle: its options, what curl's header and body
// callbacks make of the answer, and how the exchange ended.
#include <curl/curl.h>

#include <chrono>
#include <cstdint>
#include <memory>

#include <boost/asio/any_completion_handler.hpp>

#include "api/http.hpp"

namespace api::http {

struct SlistDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

struct Transfer {
  using Handler = asio::any_completion_handler<void(Reply)>;

  // The handler is moved in by construction: assigning one is broken in this Boost.
  Transfer(Request request, Handler handler);
  ~Transfer();
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;

  // Makes the easy handle for the request. False when curl refuses it.
  bool prepare(const TestNetwork& network, std::chrono::milliseconds default_limit);

  // Sets `reply` once curl reports the transfer done with `result`.
  void conclude(CURLcode result);

  CURL* easy = nullptr;
  Request request;
  Reply reply;
  Handler handler;

 private:
  static std::size_t on_header(char* data, std::size_t size, std::size_t count, void* self);
  static std::size_t on_body(char* data, std::size_t size, std::size_t count, void* self);
  // The head from the last header block.
  void fix_head();
  // Fixes the head and shows it to on_head, then checks the stated length,
  // once. False when the transfer is to stop.
  bool take_head();
  // The header block just ended is the answer's own, not an interim one or
  // a redirect curl follows.
  bool is_final_block() const;

  Slist headers_;
  Slist connect_to_;
  Headers block_;               // headers of the answer being received
  bool block_done_ = false;     // its blank line arrived
  bool head_given_ = false;     // the head has been taken
  bool stopped_ = false;        // a callback asked to stop, or the cap was reached
  bool over_cap_ = false;       // the body would pass the byte cap
  std::uint64_t received_ = 0;  // body bytes so far
};

}  // namespace api::http
