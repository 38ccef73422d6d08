#include "support_report/run.hpp"

#include "help_app/help_app.hpp"
#include "library/library.hpp"
#include "shell/app.hpp"
#include "support_state/errors.hpp"
#include "support_state/report.hpp"
#include "tls/os_version.hpp"

namespace support_report {

using namespace support_state;  // the report and the front end's state, which the loop sends
namespace {

class StudioLink final : public Link {
 public:
  StudioLink(shell::App& app, std::shared_ptr<library::Zovuzo> studio) : app_(app), studio_(std::move(studio)) {}

  boost::asio::awaitable<std::optional<help_app::Endpoint>> endpoint() override {
    return help_app::endpoint(*studio_, app_.runtime().blocking_executor());
  }
  boost::asio::awaitable<void> on_reply(std::optional<json::Value> reply, bool chat_open, std::string token) override {
    return help_app::on_reply(app_, std::move(reply), chat_open, std::move(token));
  }

 private:
  shell::App& app_;
  std::shared_ptr<library::Zovuzo> studio_;
};

boost::asio::awaitable<void> end_for_chat(shell::App& app) {
  help_app::end(app, "chat");
  co_return;
}

}  // namespace

std::chrono::steady_clock::duration interval_after(const std::optional<Ui>& reported, const Intervals& intervals) {
  return reported && reported->chat_open ? intervals.chat_open : intervals.normal;
}

const std::string& os_version() {
  static const auto* cached = new std::string(tls::os_version());
  return *cached;
}

boost::asio::awaitable<void> report_loop(Link& link, const UiState& ui, shell::Wake& wake, std::string version,
                                         Intervals intervals) {
  const std::string reported_version = app_version(version);
  while (true) {
    std::optional<Ui> reported;
    if (auto endpoint = co_await link.endpoint()) {
      reported = ui.now();
      json::Value report = body(*reported, reported_version, os_version_text(os_version()), errors());
      auto reply = co_await endpoint->api.call("POST", std::string(kReportPath), endpoint->token, std::move(report));
      // A failed post is dropped without a word; the next one follows the interval.
      if (reply) co_await link.on_reply(std::move(*reply), reported->chat_open, std::move(endpoint->token));
    }
    co_await wake.wait(interval_after(reported, intervals));
  }
}

boost::asio::awaitable<void> run(shell::App& app) {
  const auto studio = app.try_state<library::Zovuzo>();
  if (!studio) co_return;
  StudioLink link(app, studio);
  const auto ui = app.state_or_make<UiState>();
  const auto wake = app.state_or_make<ReportWake>();
  co_await report_loop(link, *ui, wake->wake, app.version());
}

void take_ui(UiState& ui, shell::Wake& wake, std::string_view page, std::string_view activity, bool chat_open,
             const std::function<void()>& chat_closed) {
  if (ui.store(reduce_ui(page, activity, chat_open)) != chat_open) wake.notify();
  if (!chat_open) chat_closed();
}

void support_state(shell::App& app, std::string_view page, std::string_view activity, bool chat_open) {
  take_ui(*app.state_or_make<UiState>(), app.state_or_make<ReportWake>()->wake, page, activity, chat_open,
          [&app] { app.runtime().spawn(end_for_chat(app)); });
}

}  // namespace support_report