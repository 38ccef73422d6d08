/*
 * Reads and saves the caption choices, and starts and stops a captions run. Starting does
 * everything that can be refused first (account, token, microphone) and only then takes a run
 * number and hands the run to `follow`, so a refused start leaves a running one alone. Saving,
 * starting and stopping each send the new state to the windows before answering with it.
 */
#include "caption_out/commands.hpp"

#include <fmt/format.h>

#include "account/tokens.hpp"
#include "api/captions_key_http.hpp"
#include "base/files.hpp"
#include "base/log.hpp"
#include "caption_out/follow.hpp"
#include "json/json.hpp"
#include "library/library.hpp"
#include "live_captions/http_key_fetch.hpp"

namespace caption_out {
namespace {

std::unexpected<api::ApiError> not_saved() {
  return std::unexpected(api::ApiError::local("not_saved", "That did not save. Try again."));
}

// A file that is there but does not parse is kept aside before it is replaced.
void move_aside_unreadable(const std::filesystem::path& path) {
  // With an error code the check does not throw; a path that cannot be examined counts as no file
  // and is left alone.
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return;
  const std::optional<std::string> text = base::read_file(path);
  // A file that cannot be read is treated like one that does not parse. Unknown keys alone do not
  // count as unreadable, because the shape of Settings ignores them.
  if (text && json::read<Settings>(*text)) return;
  if (const auto aside = base::move_aside(path))
    base::log_info(fmt::format("captions settings unreadable, moved aside to {}", aside->string()));
}

// The translation target as the start line writes it.
std::string debug_text(const std::optional<std::string>& target) {
  return target ? fmt::format("Some(\"{}\")", *target) : std::string("None");
}

}  // namespace

CaptionsState captions_settings(const Host& host) { return state_of(host); }

std::expected<CaptionsState, api::ApiError> captions_set(const Host& host, std::optional<bool> translate,
                                                         std::optional<std::string> language) {
  // Starting from the saved choices keeps whatever the caller leaves out: saved true and "en" with
  // only "de" given becomes true and "de".
  Settings next = settings(host);
  if (language) {
    auto code = caption_out::language(*language);
    // Returns before the disk is touched, so a `translate` given along with a bad code is not
    // saved either.
    if (!code) return std::unexpected(std::move(code.error()));
    next.language = std::move(*code);
  }
  if (translate) next.translate = *translate;
  const std::optional<std::filesystem::path> path = settings_path(host);
  if (!path) return not_saved();
  if (!base::create_private_dirs(path->parent_path())) return not_saved();
  move_aside_unreadable(*path);
  if (!base::write_file_atomic(*path, file_text(next))) return not_saved();
  tell(host);
  return state_of(host);
}

boost::asio::awaitable<std::expected<CaptionsState, api::ApiError>> captions_start(
    Host host, std::shared_ptr<library::Zovuzo> studio, std::string mic) {
  // Read once per start: a choice saved while this run is on does not alter its target and counts
  // from the next start.
  const Settings chosen = settings(host);
  const std::optional<std::string> target = chosen.translate ? std::optional(chosen.language) : std::nullopt;

  const account::Tokens tokens(studio->token_store, host.blocking);
  const auto account_state = co_await account::status(studio->api, tokens);
  if (!account_state) co_return std::unexpected(account_state.error());
  if (!account_state->live_captions)
    co_return std::unexpected(api::ApiError::local("not_enabled", "Live captions are not on for this account."));
  auto token = co_await account::token(tokens);
  if (!token) co_return std::unexpected(std::move(token.error()));

  RunSetup setup = host.run_setup->installed();
  // A missing opener and an opener that returns nothing end the same way, as "unsupported".
  std::unique_ptr<live_captions::AudioSource> source = setup.open_mic ? setup.open_mic(mic) : nullptr;
  if (!source) co_return std::unexpected(api::ApiError::local("unsupported", "Live captions run on Windows for now."));

  auto keys = live_captions::KeyProvider::make(std::make_unique<live_captions::HttpKeyFetch>(
      std::make_shared<api::CaptionsKeyHttp>(studio->api), studio->api.base(), std::move(*token)));
  live_captions::Config config = live_captions::Config::default_config();
  config.options = live_captions::soniox::Options{{}, target, true};
  if (!setup.endpoint.empty()) config.endpoint = std::move(setup.endpoint);

  const std::uint64_t n = host.output->next_run();
  base::log_info(fmt::format("live captions start, target {}", debug_text(target)));
  // `follow` also puts out an older run, so a start while captions are on replaces that run
  // instead of failing.
  follow(host, n, live_captions::client::spawn(host.executor, std::move(config), std::move(source), std::move(keys)));
  tell(host);
  co_return state_of(host);
}

boost::asio::awaitable<CaptionsState> captions_stop(Host host) {
  if (std::optional<Run> run = host.output->take_run()) {
    // Hidden before the shutdown is awaited, so the words do not stay up while the run winds down.
    // Going by number spares the view of a newer run.
    host.output->hide(run->number);
    co_await std::move(run->captions).shutdown();
    base::log_info("live captions stop");
  }
  // Reached without a run as well, so a second stop simply sends and returns the current state.
  tell(host);
  co_return state_of(host);
}

}  // namespace caption_out
