/*
 * Connects a runner to a fake world that the tests can both script and inspect. Hooks built here
 * write each request into a shared Studio and take their answers from it, under its lock, so a
 * runner on another thread can be watched. Input goes in as raw key reports, and the written image
 * reports are turned back into key numbers. A test sets up the backend, state and studio first,
 * then makes the runner, then attaches, scans, opens and drives. The counter of seen writes spans
 * calls, so each look at a keypad returns only what is new.
 */
#include "runner_fixture.hpp"

#include <webp/encode.h>

namespace streamdeck::testing {

Hooks recording_hooks(const std::shared_ptr<Studio>& studio) {
  Hooks hooks;
  // Wraps a function so that it runs under the studio's lock. Each hook holds its own share of the
  // studio, so a runner keeps recording into the one it was built with even after a test replaces
  // the fixture's pointer. The lock is not recursive, so a wrapped function must not call another
  // hook.
  const auto with = [studio](auto fn) {
    return [studio, fn](auto&&... args) {
      std::lock_guard lock(studio->lock);
      return fn(*studio, args...);
    };
  };
  hooks.emit_status = with([](Studio& s, const DeckStatus& status) { s.statuses.push_back(status); });
  hooks.play_video = with([](Studio& s, const std::string& video, bool guest) { s.played.emplace_back(video, guest); });
  hooks.stop_video = with([](Studio& s) { ++s.stops; });
  hooks.ticks = with([](Studio& s) { return s.tick; });
  hooks.poster = with([](Studio& s, const std::string& video) {
    const auto found = s.posters.find(video);
    return found == s.posters.end() ? std::nullopt : std::optional<Bytes>(found->second);
  });
  hooks.switch_source = with([](Studio& s, const std::string& source) {
    s.switched.push_back(source);
    return true;
  });
  hooks.lock = with([](Studio& s) {
    ++s.lock_asks;
    // With deck_lock_free set to false the hook gives no guard, as if the keypad were held
    // elsewhere.
    return s.deck_lock_free ? std::optional(DeckLockGuard::without_lock()) : std::nullopt;
  });
  hooks.thumbs = with([](Studio& s, std::uint64_t seq) {
    ++s.thumb_asks;
    // Only a set newer than the one the caller has is handed out: with set 5 stored, asking with 5
    // gives nothing, and storing 6 gives an answer again.
    return s.thumbs && s.thumbs->seq > seq ? s.thumbs : std::nullopt;
  });
  hooks.lookup_trigger = with([](Studio& s, const std::string& id) {
    const auto found = s.triggers.find(id);
    return found == s.triggers.end() ? std::nullopt : std::optional(found->second);
  });
  hooks.fire_trigger = with([](Studio& s, const std::string& id) {
    s.fired.push_back(id);
    return true;
  });
  hooks.live_key_on = with([](Studio& s, const std::string& id) { return s.live_on.contains(id); });
  hooks.other_app_running = with([](Studio& s) {
    ++s.other_app_asks;
    return s.other_app;
  });
  hooks.emit_page = with([](Studio& s, std::size_t page) { s.pages.push_back(page); });
  return hooks;
}

// First-generation reports have a one-byte header, the others four bytes with the key count in the
// third. One byte per key follows, so key 3 is byte 4 on a Mini and byte 7 on an MK.2. The keys in
// `down` must be below the model's key count.
Bytes key_report(const streamdeck::hid::DeviceInfo& model, std::initializer_list<std::size_t> down) {
  const auto kind = Kind::from_ids(model.vendor_id, model.product_id);
  const bool gen1 = kind->generation() == 1;
  Bytes report = gen1 ? Bytes{0x01} : Bytes{0x01, 0x00, kind->model().keys, 0x00};
  const std::size_t header = report.size();
  report.resize(header + kind->model().keys, 0);
  for (const std::size_t key : down) report[header + key] = 1;
  return report;
}

std::vector<std::size_t> drawn_keys(const streamdeck::hid::DeviceInfo& model, const std::vector<Bytes>& reports) {
  const bool short_form = Kind::from_ids(model.vendor_id, model.product_id)->generation() == 1;
  std::vector<std::size_t> keys;
  for (const Bytes& r : reports) {
    // Byte 4 marks the last chunk and byte 5 counts keys from one, so a 1 there means key 0. The
    // longer form below has the mark in byte 3 and the key, counted from zero, in byte 2.
    if (short_form && r.size() > 5 && r[4] == 1) keys.push_back(r[5] - 1);
    if (!short_form && r.size() > 3 && r[3] == 1) keys.push_back(r[2]);
  }
  return keys;
}

Bytes webp_poster() {
  Bytes rgb(32 * 32 * 3, 0);
  for (std::size_t i = 0; i < rgb.size(); i += 3) rgb[i] = 200, rgb[i + 2] = 90;
  std::uint8_t* out = nullptr;
  const std::size_t size = WebPEncodeLosslessRGB(rgb.data(), 32, 32, 32 * 3, &out);
  // The encoder allocates the output itself, so the bytes are copied before its buffer is released
  // with WebPFree.
  Bytes bytes(out, out + size);
  WebPFree(out);
  return bytes;
}

Runner RunnerTest::make_runner() {
  return Runner({recording_hooks(studio), shared, std::make_unique<streamdeck::testing::FakeBackend>(fake), clock,
                 [](std::string_view path) -> std::optional<std::string> {
                   const auto slash = path.rfind('/');
                   // Without a slash the name starts at 0. "/home/u/clips/v2.mp4" gives "v2", and
                   // a name with another ending gives no clip id.
                   const auto name = path.substr(slash == std::string_view::npos ? 0 : slash + 1);
                   if (!name.ends_with(".mp4")) return std::nullopt;
                   return std::string(name.substr(0, name.size() - 4));
                 }});
}

std::shared_ptr<streamdeck::testing::FakeKeypad> RunnerTest::connect(Runner& runner, const streamdeck::hid::DeviceInfo& model) {
  auto keypad = fake.attach(model);
  runner.scan();
  EXPECT_TRUE(runner.open());
  EXPECT_TRUE(runner.drive());
  return keypad;
}

std::vector<Bytes> RunnerTest::fresh(streamdeck::testing::FakeKeypad& keypad) {
  auto all = keypad.written();
  // The start is capped at the list's length, so a counter carried over from a keypad with more
  // writes gives an empty result and not a range past the end.
  std::vector<Bytes> out(all.begin() + static_cast<std::ptrdiff_t>(std::min(seen_writes, all.size())), all.end());
  seen_writes = all.size();
  return out;
}

}  // namespace streamdeck::testing
