#pragma once
// The four caption commands. `captions_start` checks the account (its state,
// its live captions right, the device token) before it opens the microphone;
// this system has no microphone source for captions of its own, so it ends
// there with "unsupported" unless one is installed (tests, test builds).
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <boost/asio/awaitable.hpp>

#include "api/api_error.hpp"
#include "caption_out/host.hpp"
#include "caption_out/settings.hpp"
#include "live_captions/client.hpp"

namespace library {
class Zovuzo;
}

namespace caption_out {

CaptionsState captions_settings(const Host& host);
std::expected<CaptionsState, api::ApiError> captions_set(const Host& host, std::optional<bool> translate,
                                                         std::optional<std::string> language);
boost::asio::awaitable<std::expected<CaptionsState, api::ApiError>> captions_start(
    Host host, std::shared_ptr<library::Zovuzo> studio, std::string mic);
boost::asio::awaitable<CaptionsState> captions_stop(Host host);

}  // namespace caption_out
