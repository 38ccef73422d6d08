/*
 * Ties the show link to the rest of the app in both directions. Acks, stage keys, rule events and
 * page events arrive through the callbacks given to connect; the show's messages, the live keys'
 * cues and their rule firings leave through the sender and the two adapters installed after it.
 */
#include "stage_link.hpp"

#include "json/write.hpp"
#include "livekeys/neighbours.hpp"
#include "shell/app.hpp"
#include "show/feed.hpp"
#include "show_out/show.hpp"
#include "stage/rules.hpp"
#include "stage/stage.hpp"
#include "stagelink/follow.hpp"
#include "stagelink/send.hpp"

namespace app {
namespace {

class LinkCues final : public livekeys::CueLink {
 public:
  std::expected<std::uint64_t, std::string> send_cue_seq(std::string cue_id, std::optional<std::uint32_t> hold_ms,
                                                         std::optional<show_link::msg::At> at,
                                                         std::optional<std::string> source) override {
    return stagelink::send_cue_seq(cue_id, hold_ms, at, std::move(source));
  }
};

// A rule's live key fires the stage rule at once.
class RuleKeys final : public livekeys::RuleFiring {
 public:
  bool fire_rule_now(shell::App& app, const std::string& rule_id) override { return stage::fire_rule_now(app, rule_id); }
};

}  // namespace

void install_stage_link(shell::App& app) {
  // The ack callback keeps the show output it looked up here, while the other three hold the app
  // by reference, so the app must outlive their use.
  stagelink::connect({
      .on_ack = [output = show_out::output_of(app)](std::uint64_t seq, bool ok) { show_out::on_ack(*output, seq, ok); },
      .stage_key = [&app](std::string key) { stage::stage_key(app, std::move(key)); },
      .rule_event = [&app](stagerules::Event event) { stage::stage_link_event(app, std::move(event)); },
      .front_end = [&app](std::string_view event, const json::Value& payload) {
        app.emit(event, json::to_text(payload));
      },
  });
  // The sender captures nothing, so it can be kept after this function returns.
  show::install_stage_send(*show::feed_of(app),
                           [](const show_link::msg::Msg& message) { return stagelink::send_msg(message); });
  // Registered as the live keys look them up: under their interfaces.
  app.manage(std::shared_ptr<livekeys::CueLink>(std::make_shared<LinkCues>()));
  app.manage(std::shared_ptr<livekeys::RuleFiring>(std::make_shared<RuleKeys>()));
}

}  // namespace app
