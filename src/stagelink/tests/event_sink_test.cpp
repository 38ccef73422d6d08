// Where the link's news goes: acks to the show output and then the pages,
// key fires and rule events to the stage rules only, the rest to the pages.
#include <gtest/gtest.h>

#include "json/parse.hpp"
#include "json/write.hpp"
#include "stagelink/follow.hpp"

namespace stagelink {
namespace {

// Plays all four receivers at once: each route appends one line to `calls`, so a case can check
// who was called, with what, and in which order.
struct Recorded {
  std::vector<std::string> calls;
  // The lambdas capture `this`, so the object must outlive any sink made from these routes and
  // must not be moved or copied in between.
  Routes routes() {
    return {.on_ack = [this](std::uint64_t seq, bool ok) { calls.push_back(fmt("on_ack", std::to_string(seq) + (ok ? " ok" : " refused"))); },
            .stage_key = [this](std::string key) { calls.push_back(fmt("stage_key", key)); },
            .rule_event = [this](stagerules::Event event) {
              calls.push_back(fmt("rule_event", json::to_text(stagerules::event_json(event))));
            },
            .front_end = [this](std::string_view event, const json::Value& payload) {
              calls.push_back(fmt(std::string(event), json::to_text(payload)));
            }};
  }
  static std::string fmt(std::string what, std::string argument) { return what + "(" + argument + ")"; }
};

TEST(EventSink, RoutesEachEventToItsReceivers) {
  struct Case {
    const char* event;
    const char* payload;
    std::vector<std::string> calls;
  };
  // An ack goes to the show output before the pages. With a seq of -1 or an ok that is text, it
  // skips `on_ack` and still reaches the pages. A fire whose id is a number and a rule without a
  // kind reach nobody, not even the pages.
  const Case cases[] = {
      {"stage-link://ack", R"({"seq":7,"ok":true,"why":null})",
       {"on_ack(7 ok)", R"(stage-link://ack({"seq":7,"ok":true,"why":null}))"}},
      {"stage-link://ack", R"({"seq":8,"ok":false})", {"on_ack(8 refused)", R"(stage-link://ack({"seq":8,"ok":false}))"}},
      {"stage-link://ack", R"({"seq":-1,"ok":true})", {R"(stage-link://ack({"seq":-1,"ok":true}))"}},
      {"stage-link://ack", R"({"seq":9,"ok":"yes"})", {R"(stage-link://ack({"seq":9,"ok":"yes"}))"}},
      {"stage-link://fire", R"({"id":"strobe"})", {"stage_key(strobe)"}},
      {"stage-link://fire", R"({"id":7})", {}},
      {"stage-link://rule", R"({"kind":"section","name":"drop"})", {R"(rule_event({"kind":"section","name":"drop"}))"}},
      {"stage-link://rule", R"({"name":"drop"})", {}},
      {"stage-link://status", R"({"state":"finding","name":""})", {R"(stage-link://status({"state":"finding","name":""}))"}},
      {"stage-link://catalog", R"({"keys":[]})", {R"(stage-link://catalog({"keys":[]}))"}},
  };
  for (const Case& c : cases) {
    Recorded recorded;
    // The parse result is dereferenced unchecked, so every payload in the table must be valid
    // JSON, even in the cases about malformed events.
    event_sink(recorded.routes())(c.event, *json::parse(c.payload));
    EXPECT_EQ(recorded.calls, c.calls) << c.event << " " << c.payload;
  }
}

}  // namespace
}  // namespace stagelink
