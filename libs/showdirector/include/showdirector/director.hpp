#pragma once
// The automatic show director: a single-threaded state machine that hears what
// happens in the stream and queues the show's actions. It owns no thread, file,
// timer or lock and reads no clock: its owner calls `push` for every event and
// `tick` once per step, both with the show clock, then takes the queued actions.
// The same events at the same times always give the same actions.
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "showdirector/camera.hpp"
#include "showdirector/energy.hpp"
#include "showdirector/library.hpp"
#include "showdirector/lineup.hpp"
#include "showdirector/picker.hpp"
#include "showdirector/safety.hpp"
#include "showdirector/types.hpp"

namespace showdirector::director {

using types::Action;
using types::Event;
using types::Time;

// The sender of the single largest gift event of the show, by coins × count.
struct TopGifter {
  std::string user;
  std::uint64_t value = 0;
  friend bool operator==(const TopGifter&, const TopGifter&) = default;
};

class Director {
 public:
  static constexpr std::size_t kQuoteLimit = 50;

  // A director on the built-in clip library.
  Director();
  // A director on `library`, which must hold at least two items (a smaller one
  // is a programming error: the picks could run dry).
  static Director with_library(library::Library library);

  // Takes in one event; the events of a step come in arrival order, all at the step's clock.
  void push(Event event, Time now);
  // Advances the director's clocks; called once per step after the step's pushes.
  void tick(Time now);

  // The actions queued since the last take, in queueing order; the list is empty afterwards.
  std::vector<Action> take_actions();
  const std::vector<Action>& actions() const { return actions_; }

  // Read-only views for the owner and for tests.
  const library::Library& library() const { return library_; }
  const picker::Picker& picker() const { return picker_; }
  const lineup::Lineup& lineup() const { return lineup_; }
  const camera::Camera& camera() const { return camera_; }
  const std::optional<TopGifter>& top() const { return top_; }
  const std::deque<types::Quote>& quote_ring() const { return quotes_; }
  types::Mood mood() const { return mood_; }
  bool story() const { return story_; }
  Time story_until() const { return story_until_; }
  Time next_auto() const { return next_auto_; }

 private:
  struct LastTransition {
    Time at = 0;
    types::TransitionReason reason = types::TransitionReason::Random;
  };
  struct Battle {
    bool active = false;
    std::uint32_t left = 0;
    std::uint32_t right = 0;
  };

  // How long a story ("story" key, takeover) runs before its round-end stinger.
  static constexpr Time kStoryLength = types::seconds(15);

  explicit Director(library::Library library);

  // One handler per event kind (director.cpp).
  void on(const types::event::Gift& gift, Time now);
  void on(const types::event::Like& like, Time now);
  void on(const types::event::Share& share, Time now);
  void on(const types::event::Join& join, Time now);
  void on(types::event::Chat chat, Time now);
  void on(const types::event::BattleStart& start, Time now);
  void on(const types::event::BattleScore& score, Time now);
  void on(const types::event::BattleEnd& end, Time now);
  void on(const types::event::Beat& beat, Time now);
  void on(const types::event::Drop& drop, Time now);
  void on(const types::event::Hands& hands, Time now);
  void on(const types::event::Key& key, Time now);
  void on(types::event::CamAdd add, Time now);
  void on(const types::event::CamRemove& remove, Time now);

  // Passes `action` through the safety gate and queues it, with the transition
  // it causes (a world change, a camera switch) queued just before it.
  void emit(Action action, Time now);
  // Queues a stinger unless cards are showing or one came less than 4 s ago; a
  // world change at the instant of a camera switch takes that switch's place.
  void transition(types::TransitionReason reason, Time now);
  void cut(const camera::Shot& shot, Time now);
  void wish(types::Framing framing, std::uint8_t priority, Time now) { camera_.wish(framing, priority, now); }
  bool quiet(Time now) const { return now < lineup_.quiet_until(); }
  std::uint64_t next_random();

  // The show's moments turned into actions (moments.cpp).
  void realize(const picker::Moment& moment, Time now);
  // Emits a stage world picked from the library for the mood, the chat's
  // steering and `tags`; gives the world's tags.
  std::vector<std::string> world(const std::vector<std::string>& tags, Time now);
  void video(std::string_view kind, std::string_view user, Time now);
  // Up to 3 quotes for a video job about `user`: theirs first, newest first,
  // then everyone else's; never a quote of a user who opted out.
  std::vector<types::Quote> quotes(std::string_view user) const;
  void power(Time now);

  picker::Picker picker_;
  camera::Camera camera_;
  safety::Gate gate_;
  library::Library library_;
  lineup::Lineup lineup_;
  energy::Energy energy_;
  std::vector<Action> actions_;
  std::deque<types::Quote> quotes_;  // oldest first
  std::optional<TopGifter> top_;
  Battle battle_;
  types::Mood mood_ = types::Mood::Calm;
  bool mood_changed_ = false;  // its wash cue waits for a downbeat
  bool blackout_ = false;      // a blackout or stop-all holds off random transitions
  std::optional<LastTransition> last_transition_;
  Time next_auto_ = types::seconds(40);
  std::uint64_t rng_ = 0x9e3779b97f4a7c15;
  std::optional<types::CamId> last_cut_cam_;
  std::uint32_t cut_streak_ = 0;  // cuts in a row to one camera without a transition
  bool story_ = false;
  Time story_until_ = 0;
};

}  // namespace showdirector::director
