// A pretend media player on the session bus for tests: it owns
// "org.mpris.MediaPlayer2.<name>", answers the player properties given on its
// command line, writes "ready" once it owns the name, and runs until killed.
// SIGUSR1 pauses it.
//   fake_mpris_player --name=spotify --status=Playing --title=Song --artist=Band
//                     [--artist=…] [--album=…] [--trackid=/com/spotify/track/1] [--url=…]
#include <signal.h>
#include <systemd/sd-bus.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Props {
  std::string name, status = "Playing", title, album, trackid = "/org/mpris/MediaPlayer2/Track/1", url;
  std::vector<std::string> artists;
} props;

int append_text(sd_bus_message* reply, const char* key, const char* type, const std::string& value) {
  int r = sd_bus_message_open_container(reply, 'e', "sv");
  if (r >= 0) r = sd_bus_message_append(reply, "s", key);
  if (r >= 0) r = sd_bus_message_append(reply, "v", type, value.c_str());
  if (r >= 0) r = sd_bus_message_close_container(reply);
  return r;
}

int get_metadata(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
  int r = sd_bus_message_open_container(reply, 'a', "{sv}");
  if (r >= 0) r = append_text(reply, "mpris:trackid", "o", props.trackid);
  if (r >= 0) r = append_text(reply, "xesam:title", "s", props.title);
  if (r >= 0) r = append_text(reply, "xesam:album", "s", props.album);
  if (r >= 0 && !props.url.empty()) r = append_text(reply, "xesam:url", "s", props.url);
  if (r >= 0) r = sd_bus_message_open_container(reply, 'e', "sv");
  if (r >= 0) r = sd_bus_message_append(reply, "s", "xesam:artist");
  if (r >= 0) r = sd_bus_message_open_container(reply, 'v', "as");
  if (r >= 0) r = sd_bus_message_open_container(reply, 'a', "s");
  for (const auto& artist : props.artists)
    if (r >= 0) r = sd_bus_message_append(reply, "s", artist.c_str());
  for (int i = 0; i < 3 && r >= 0; ++i) r = sd_bus_message_close_container(reply);
  if (r >= 0) r = sd_bus_message_close_container(reply);
  return r;
}

int get_status(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
  return sd_bus_message_append(reply, "s", props.status.c_str());
}

volatile sig_atomic_t pause_asked = 0;

void ask_pause(int) { pause_asked = 1; }

const sd_bus_vtable kPlayer[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("PlaybackStatus", "s", get_status, 0, 0),
    SD_BUS_PROPERTY("Metadata", "a{sv}", get_metadata, 0, 0),
    SD_BUS_VTABLE_END,
};

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const auto value = [&](std::string_view key) { return std::string(arg.substr(key.size())); };
    if (arg.starts_with("--name=")) props.name = value("--name=");
    if (arg.starts_with("--status=")) props.status = value("--status=");
    if (arg.starts_with("--title=")) props.title = value("--title=");
    if (arg.starts_with("--artist=")) props.artists.push_back(value("--artist="));
    if (arg.starts_with("--album=")) props.album = value("--album=");
    if (arg.starts_with("--trackid=")) props.trackid = value("--trackid=");
    if (arg.starts_with("--url=")) props.url = value("--url=");
  }
  struct sigaction pause_action{};
  pause_action.sa_handler = ask_pause;  // no SA_RESTART: the wait below ends at once
  sigaction(SIGUSR1, &pause_action, nullptr);
  sd_bus* bus = nullptr;
  int r = sd_bus_open_user(&bus);
  if (r >= 0) r = sd_bus_add_object_vtable(bus, nullptr, "/org/mpris/MediaPlayer2", "org.mpris.MediaPlayer2.Player",
                                           kPlayer, nullptr);
  if (r >= 0) r = sd_bus_request_name(bus, ("org.mpris.MediaPlayer2." + props.name).c_str(), 0);
  if (r < 0) {
    std::fprintf(stderr, "fake_mpris_player: %s\n", std::strerror(-r));
    return 1;
  }
  std::puts("ready");
  std::fflush(stdout);
  for (;;) {
    if (pause_asked) props.status = "Paused";
    r = sd_bus_process(bus, nullptr);
    if (r < 0) return 1;
    if (r == 0 && (r = sd_bus_wait(bus, UINT64_MAX)) < 0 && r != -EINTR) return 1;
  }
}
