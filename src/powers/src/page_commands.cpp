/*
 * Builds the table of commands through which a page reaches the powers: a name, the windows, a
 * function and the parameters to fetch for it. The functions hold almost no rules; they call into
 * powers:: with the board, player or studio they are given and turn the outcome into JSON or a
 * Failure. Those made with task_command are coroutines that wait for their work, the others answer
 * when they return.
 */
#include "powers/page_commands.hpp"

#include "json/write_record.hpp"
#include "library/page_commands.hpp"
#include "player_engine/page_commands.hpp"
#include "player_setup_preview/page_commands.hpp"
#include "powers/card.hpp"
#include "powers/commands.hpp"
#include "powers/powers.hpp"

namespace powers {
namespace {

using namespace router;
using namespace router::kinds;

using BoardPtr = std::shared_ptr<board::State>;
using PlayerPtr = std::shared_ptr<::player_engine::Player>;
using StudioPtr = std::shared_ptr<library::Zovuzo>;

// Shared by the list, samples and save commands, so a page reads one shape from all three.
Result powers_answer(const std::vector<model::Power>& list) {
  return Output{json::Value(model::to_array(list))};
}

}  // namespace

std::vector<Command> page_commands() {
  std::vector<Command> t;
  t.push_back(main_command(
      "power_card", Windows::App,
      [](std::string design) {
        // An unknown design is not a failure: the page gets an empty JSON value.
        auto card = powers::power_card(design);
        return Result(Output{card ? json::Value(std::move(*card)) : json::Value{}});
      },
      arg<Text>("design")));
  t.push_back(main_command(
      "power_designs", Windows::App, [] { return Result(Output{json::to_value(powers::power_designs())}); }));
  // The parameters at the end follow the order of the function's own: the text "id" fills id,
  // board_param fills b.
  t.push_back(main_command(
      "power_fire", Windows::App,
      [](std::string id, BoardPtr b) -> Result {
        // fire_from returns a value only when it refuses, so a filled optional is the failure and
        // its text goes to the page.
        if (auto refused = powers::fire_from(*b, id, powers::Source::FrontEnd))
          return std::unexpected(Failure(std::move(*refused)));
        return null_answer();
      },
      arg<Text>("id"), board_param));
  t.push_back(main_command(
      "power_focus_get", Windows::App,
      [](PlayerPtr p) {
        return ::player_setup_preview::on_camera_ctl(*p, [](::player::setup::CameraCtl& ctl) { return json::Value(ctl.power_focus()); });
      },
      ::player_engine::player_param));
  t.push_back(main_command(
      "power_focus_set", Windows::App,
      [](bool on, PlayerPtr p) -> Result {
        // Checked first because the next line dereferences ctl, which is empty while there is no
        // camera control.
        if (!p->shared().ctl) return std::unexpected(::player_setup_preview::no_camera_control());
        if (auto saved = powers::power_focus_set(*p->shared().ctl, on); !saved)
          return std::unexpected(Failure(std::move(saved.error())));
        return null_answer();
      },
      arg<Bool>("on"), ::player_engine::player_param));
  t.push_back(main_command(
      "power_list", Windows::App, [](BoardPtr b) { return powers_answer(powers::power_list(*b)); }, board_param));
  t.push_back(main_command(
      "power_live", Windows::App,
      [](BoardPtr b) {
        // With nothing running the answer is an empty JSON value, which a page can tell from a
        // state.
        auto live = powers::power_live(*b);
        return Result(Output{live ? json::to_value(*live) : json::Value{}});
      },
      board_param));
  t.push_back(main_command(
      "power_samples", Windows::App,
      [](std::vector<json::Value> rows, BoardPtr b) { return powers_answer(powers::power_samples(*b, rows)); },
      arg<ListOf<Json>>("rows"), board_param));
  t.push_back(task_command(
      "power_save", Windows::App,
      [](std::vector<json::Value> list, BoardPtr b) -> Task {
        // The rows are moved, not copied, so list holds only emptied values afterwards. The
        // pointer b is the coroutine's own and keeps the board alive while it waits.
        auto saved = co_await powers::save_synced(*b, json::Array(std::make_move_iterator(list.begin()), std::make_move_iterator(list.end())));
        if (!saved) co_return std::unexpected(Failure(std::move(saved.error())));
        // The page gets the list that the save returned rather than an echo of what it sent.
        co_return powers_answer(*saved);
      },
      arg<ListOf<Json>>("powers"), board_param));
  t.push_back(main_command(
      "power_stop", Windows::App,
      [](BoardPtr b) {
        // stop reports nothing, so the answer is the same whether or not a power was running.
        powers::stop(*b);
        return null_answer();
      },
      board_param));
  t.push_back(task_command(
      "power_styles", Windows::App,
      [](StudioPtr s) -> Task {
        // The coroutine owns s, so the studio and its api outlive the wait.
        auto choices = co_await powers::power_styles(s->api);
        if (!choices) co_return std::unexpected(Failure(std::move(choices.error())));
        co_return Output{json::to_value(*choices)};
      },
      ::library::studio_param));
  return t;
}

}  // namespace powers
