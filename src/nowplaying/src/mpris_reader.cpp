// Reads every MPRIS player's state and metadata over sd-bus, within one time
// limit for the whole call.
#include <systemd/sd-bus.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "nowplaying/mpris.hpp"

namespace nowplaying::mpris {
namespace {

constexpr const char* kPlayerPath = "/org/mpris/MediaPlayer2";
constexpr const char* kPlayerInterface = "org.mpris.MediaPlayer2.Player";

// The flag decides how far a failure reaches: sessions gives up entirely on a timeout but merely
// skips the player on any other error.
struct CallError {
  std::string text;
  bool timed_out = false;
};

// Frees an sd-bus message or error when it goes out of scope.
struct Message {
  // Null until a call fills it in; sd_bus_message_unref accepts null, so an early return needs no
  // check. Strings read from a message point into it, so they must be copied before this goes out
  // of scope.
  sd_bus_message* m = nullptr;
  ~Message() { sd_bus_message_unref(m); }
};
struct Error {
  // sd_bus_call needs an initialised error to write into, and freeing one that was never set does
  // nothing.
  sd_bus_error e = SD_BUS_ERROR_NULL;
  ~Error() { sd_bus_error_free(&e); }
};

// Reads a variant's string, object path or list of strings into `texts`;
// any other content is skipped.
int read_variant(sd_bus_message* m, std::vector<std::string>& texts) {
  char type = 0;
  const char* contents = nullptr;
  // Peeking does not advance the read position, so the branches below can still read or skip the
  // whole variant.
  if (int r = sd_bus_message_peek_type(m, &type, &contents); r < 0) return r;
  const std::string_view signature = contents ? contents : "";
  if (signature == "s" || signature == "o") {
    const char* text = nullptr;
    // Enters the variant, reads its one value and leaves it again in a single step. The text
    // belongs to the message, hence the copy.
    if (int r = sd_bus_message_read(m, "v", contents, &text); r < 0) return r;
    texts.emplace_back(text);
    return 0;
  }
  if (signature == "as") {
    if (int r = sd_bus_message_enter_container(m, 'v', "as"); r < 0) return r;
    char** list = nullptr;
    if (int r = sd_bus_message_read_strv(m, &list); r < 0) return r;
    // Unlike a single string, the array and its items are allocated for the caller, so each item
    // is freed once copied and the array after the loop. The loop also accepts a null list.
    for (char** item = list; item && *item; ++item) {
      texts.emplace_back(*item);
      std::free(*item);
    }
    std::free(list);
    return sd_bus_message_exit_container(m);
  }
  // The value must still be consumed: sd-bus refuses to leave a container that has unread content,
  // so the caller's exit from the dictionary entry would fail.
  return sd_bus_message_skip(m, "v");
}

std::string first(const std::vector<std::string>& texts) { return texts.empty() ? std::string() : texts.front(); }

// Metadata is a variant around a dictionary whose values are variants again, so two containers are
// entered before the first entry. A variant of another type makes the first enter fail, and the
// player is then skipped.
int read_metadata(sd_bus_message* m, Player& player) {
  if (int r = sd_bus_message_enter_container(m, 'v', "a{sv}"); r < 0) return r;
  if (int r = sd_bus_message_enter_container(m, 'a', "{sv}"); r < 0) return r;
  for (;;) {
    // Returns 0 at the end of the array, a positive value when an entry was entered and a negative
    // one on error.
    int r = sd_bus_message_enter_container(m, 'e', "sv");
    if (r < 0) return r;
    if (r == 0) {  // the end of the dictionary: leave it and its variant
      if ((r = sd_bus_message_exit_container(m)) < 0) return r;
      return sd_bus_message_exit_container(m);
    }
    const char* key = nullptr;
    if ((r = sd_bus_message_read(m, "s", &key)) < 0) return r;
    std::vector<std::string> texts;
    if ((r = read_variant(m, texts)) < 0) return r;
    const std::string_view name = key;
    // The type is not checked per key: an artist sent as a plain string becomes a list of one, a
    // title sent as a list gives its first item, and a number leaves the field empty.
    if (name == "xesam:title") player.title = first(texts);
    if (name == "xesam:artist") player.artists = texts;
    if (name == "xesam:album") player.album = first(texts);
    if (name == "mpris:trackid") player.track_id = first(texts);
    if (name == "xesam:url") player.url = first(texts);
    if ((r = sd_bus_message_exit_container(m)) < 0) return r;
  }
}

// Walks the reply of GetAll, a dictionary from property name to variant. A property that is absent
// leaves its field in player empty, which to_session handles.
int read_properties(sd_bus_message* m, Player& player) {
  if (int r = sd_bus_message_enter_container(m, 'a', "{sv}"); r < 0) return r;
  for (;;) {
    int r = sd_bus_message_enter_container(m, 'e', "sv");
    if (r < 0) return r;
    if (r == 0) return sd_bus_message_exit_container(m);
    const char* key = nullptr;
    if ((r = sd_bus_message_read(m, "s", &key)) < 0) return r;
    const std::string_view name = key;
    if (name == "Metadata") {
      r = read_metadata(m, player);
    } else if (name == "PlaybackStatus") {
      std::vector<std::string> texts;
      r = read_variant(m, texts);
      player.status = first(texts);
    } else {
      r = sd_bus_message_skip(m, "v");
    }
    // Each branch has consumed the value by now, so the entry can be left; an error from the
    // branch is returned before that is tried.
    if (r < 0 || (r = sd_bus_message_exit_container(m)) < 0) return r;
  }
}

// Owns one bus connection, opened by the first sessions call and used again by later ones.
class MprisReader final : public Reader {
 public:
  explicit MprisReader(std::chrono::milliseconds call_limit) : call_limit_(call_limit) {}
  // Accepts null, so a reader that never connected can be destroyed too.
  ~MprisReader() override { sd_bus_flush_close_unref(bus_); }

  std::expected<std::vector<Session>, std::string> sessions() override {
    // One deadline is shared by all the calls below. With a limit of 2000 ms, a listing that takes
    // 300 ms leaves at most 1700 ms for all the players together.
    const auto deadline = std::chrono::steady_clock::now() + call_limit_;
    if (!bus_) {
      if (int r = sd_bus_open_user(&bus_); r < 0) {
        // Null keeps the connection marked as not open, so the next call tries again.
        bus_ = nullptr;
        return std::unexpected("no session bus: " + std::string(std::strerror(-r)));
      }
    }
    auto names = player_names(deadline);
    if (!names) return std::unexpected(std::move(names.error().text));
    std::vector<Session> sessions;
    for (const auto& name : *names) {
      auto player = read_player(name, deadline);
      if (!player) {
        // No time is left for the remaining players, and a partial list would look as if they had
        // gone, so the whole call fails.
        if (player.error().timed_out) return std::unexpected(std::move(player.error().text));
        continue;  // the player left between the listing and its reading
      }
      if (auto session = to_session(*player)) sessions.push_back(std::move(*session));
    }
    return sessions;
  }

 private:
  std::string timed_out_text() const { return "timed out after " + std::to_string(call_limit_.count()) + " ms"; }

  // Calls a method with the time left until `deadline`.
  std::expected<void, CallError> call(Message& reply, const char* destination, const char* path,
                                      const char* interface, const char* member, const char* argument,
                                      std::chrono::steady_clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::microseconds>(deadline - std::chrono::steady_clock::now());
    // This must come before sd_bus_call: a timeout of 0 means the library's default there, and a
    // negative count cast to unsigned would become a huge one.
    if (left.count() <= 0) return std::unexpected(CallError{timed_out_text(), true});
    Message request;
    int r = sd_bus_message_new_method_call(bus_, &request.m, destination, path, interface, member);
    // ListNames takes no argument and passes null; GetAll passes the interface whose properties it
    // wants.
    if (r >= 0 && argument) r = sd_bus_message_append(request.m, "s", argument);
    if (r < 0) return std::unexpected(CallError{member + std::string(" failed: ") + std::strerror(-r)});
    Error error;
    r = sd_bus_call(bus_, request.m, static_cast<std::uint64_t>(left.count()), &error.e, &reply.m);
    // The clock is checked even when the call succeeded, so a reply that arrives at or after the
    // deadline also counts as a timeout.
    if (r == -ETIMEDOUT || std::chrono::steady_clock::now() >= deadline)
      return std::unexpected(CallError{timed_out_text(), true});
    // The message sent with the D-Bus error is preferred; the errno text serves when there is
    // none.
    if (r < 0)
      return std::unexpected(
          CallError{member + std::string(" failed: ") + (error.e.message ? error.e.message : std::strerror(-r))});
    return {};
  }

  std::expected<std::vector<std::string>, CallError> player_names(std::chrono::steady_clock::time_point deadline) {
    Message reply;
    if (auto done = call(reply, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                         "ListNames", nullptr, deadline);
        !done)
      return std::unexpected(std::move(done.error()));
    char** list = nullptr;
    if (int r = sd_bus_message_read_strv(reply.m, &list); r < 0)
      return std::unexpected(CallError{"ListNames failed: " + std::string(std::strerror(-r))});
    std::vector<std::string> names;
    for (char** item = list; item && *item; ++item) {
      if (std::string_view(*item).starts_with(kNamePrefix)) names.emplace_back(*item);
      std::free(*item);
    }
    std::free(list);
    // The bus promises no order, and choose_session favours the first accepted session, so sorting
    // keeps that choice the same from one call to the next.
    std::ranges::sort(names);
    return names;
  }

  // GetAll fetches status and metadata in one round trip, so both come from the same reply.
  std::expected<Player, CallError> read_player(const std::string& name,
                                               std::chrono::steady_clock::time_point deadline) {
    Message reply;
    if (auto done = call(reply, name.c_str(), kPlayerPath, "org.freedesktop.DBus.Properties", "GetAll",
                         kPlayerInterface, deadline);
        !done)
      return std::unexpected(std::move(done.error()));
    Player player;
    player.bus_name = name;
    if (int r = read_properties(reply.m, player); r < 0)
      return std::unexpected(CallError{"GetAll failed: " + std::string(std::strerror(-r))});
    return player;
  }

  const std::chrono::milliseconds call_limit_;
  sd_bus* bus_ = nullptr;
};

}  // namespace

// Nothing is connected here; a missing bus shows up as an error from sessions.
std::unique_ptr<Reader> open(std::chrono::milliseconds call_limit) { return std::make_unique<MprisReader>(call_limit); }

}  // namespace nowplaying::mpris
