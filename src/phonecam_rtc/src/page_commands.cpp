#include "phonecam_rtc/page_commands.hpp"

#include "phonecam_rtc/app_emitter.hpp"
#include "phonecam_rtc/control.hpp"
#include "shell/app.hpp"

namespace phonecam_rtc {

using namespace router;
using namespace router::kinds;

std::vector<Command> page_commands() {
  std::vector<Command> t;
  // Phones are signalled from the main window only.
  t.push_back(task_command(
      "phonecam_rtc_answer", Windows::Main,
      [](std::string offer, std::optional<std::vector<json::Value>> ice, std::optional<std::size_t> lane,
         shell::App& a, std::shared_ptr<phonecam_rtc::Stack> stack) -> Task {
        std::optional<json::Array> entries;
        if (ice) entries.emplace(std::make_move_iterator(ice->begin()), std::make_move_iterator(ice->end()));
        auto answered = co_await phonecam_rtc::phonecam_rtc_answer(*stack, phonecam_rtc::imp::emitter(a),
                                                                   std::move(offer), std::move(entries), lane);
        if (!answered) co_return std::unexpected(Failure(std::move(answered.error())));
        co_return Output{std::move(*answered)};
      },
      arg<Text>("offer"), opt<ListOf<Json>>("iceServers"), opt<Size>("lane"), app, stack_param));
  t.push_back(task_command(
      "phonecam_rtc_close", Windows::Main,
      [](std::optional<std::size_t> lane, std::shared_ptr<phonecam_rtc::Stack> stack) -> Task {
        co_await phonecam_rtc::phonecam_rtc_close(stack->lanes, lane);
        co_return null_answer();
      },
      opt<Size>("lane"), stack_param));
  t.push_back(task_command(
      "phonecam_rtc_ice", Windows::Main,
      [](std::string candidate, std::optional<std::string> mid, std::optional<std::uint16_t> line,
         std::optional<std::size_t> lane, std::shared_ptr<phonecam_rtc::Stack> stack) -> Task {
        auto added =
            co_await phonecam_rtc::phonecam_rtc_ice(stack->lanes, std::move(candidate), std::move(mid), line, lane);
        if (!added) co_return std::unexpected(Failure(std::move(added.error())));
        co_return null_answer();
      },
      arg<Text>("candidate"), opt<Text>("sdpMid"), opt<U16>("sdpMLineIndex"), opt<Size>("lane"), stack_param));
  t.push_back(task_command(
      "phonecam_second", Windows::Main,
      [](std::optional<std::size_t> lane, std::string token, std::shared_ptr<phonecam_rtc::Stack> stack) -> Task {
        auto sent = co_await phonecam_rtc::phonecam_second(stack->lanes, lane, std::move(token));
        if (!sent) co_return std::unexpected(Failure{std::move(sent.error())});
        co_return Output{json::Value(*sent)};
      },
      opt<Size>("lane"), arg<Text>("token"), stack_param));
  return t;
}

}  // namespace phonecam_rtc
