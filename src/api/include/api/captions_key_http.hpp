#pragma once
// The live captions' key request on the web API client: a POST that follows
// no redirect, so the device token goes only to the web service's own address.
#include "api/api.hpp"
#include "live_captions/http_key_fetch.hpp"

namespace api {

class CaptionsKeyHttp final : public live_captions::KeyHttp {
 public:
  explicit CaptionsKeyHttp(Api api) : api_(std::move(api)) {}

  boost::asio::awaitable<std::optional<live_captions::KeyHttpReply>> post(
      live_captions::KeyHttpRequest request) const override;

 private:
  Api api_;
};

}  // namespace api
