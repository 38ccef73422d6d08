/*
 * Passes one event to the gift clip lists, the show feed and the show output, in that order.
 */
#include "show_input/show_event.hpp"

#include <string>

#include "show/feed.hpp"
#include "show_out/gift_powers.hpp"
#include "show_out/show.hpp"

namespace show_input {

bool show_event(show_out::ShowOutput& output, show::Feed& into, show_out::gift_powers::GiftLists& gifts,
                const ShowEventIn& event) {
  const auto* gift = std::get_if<in::Gift>(&event);
  if (gift) show_out::gift_powers::heard(gifts, gift->name, gift->id);  // as received, before it is cut
  const bool accepted = feed(into, event_from(event));
  // The output also gets the uncut name, with the price of one gift: 30 coins for 3 gifts are sent
  // as 10.
  if (gift && accepted) show_out::gift_sent(output, gift->name, unit_coins(*gift));
  return accepted;
}

bool show_event(shell::App& app, const ShowEventIn& event) {
  return show_event(*show_out::output_of(app), *show::feed_of(app), *show_out::gift_powers::gifts_of(app), event);
}

}  // namespace show_input
