/*
 * Keeps the switches in four atomics and mirrors them in a JSON file. Reads only load the atomics;
 * a change builds a full set of values, saves it and stores it last.
 */
#include "base/files.hpp"
#include "json/read.hpp"
#include "json/write_record.hpp"
#include "show_switches/show_switches.hpp"

namespace show_switches {
namespace {

namespace fs = std::filesystem;

bool& member(Switches& values, Switch which) {
  switch (which) {
    case Switch::Alerts:
      return values.alerts;
    case Switch::Videos:
      return values.videos;
    case Switch::Powers:
      return values.powers;
    case Switch::Director:
      return values.director;
  }
  return values.director;
}

Switches read_file(const fs::path& file) {
  const auto text = base::read_file(file);
  if (!text) return {};
  auto values = json::read<Switches>(*text);
  return values ? *values : Switches{};
}

std::expected<void, std::string> save(const fs::path& file, const Switches& values) {
  if (auto made = base::create_private_dirs(file.parent_path()); !made) return made;
  return base::write_file_atomic(file, json::write(values));
}

}  // namespace

void Flags::load_once(const std::function<std::optional<fs::path>()>& file) {
  // An absent path uses up the one call too. Load before the first `set`, because the values
  // stored here replace whatever is there.
  std::call_once(loaded_, [&] {
    if (const auto path = file()) store(read_file(*path));
  });
}

bool Flags::on(Switch which) const {
  Switches now = values();
  return member(now, which);
}

// Four separate loads, not one snapshot: a reader during a store may see some switches old and
// others new.
Switches Flags::values() const { return {alerts_.load(), videos_.load(), powers_.load(), director_.load()}; }

std::expected<void, std::string> Flags::set(Switch which, bool on, const std::optional<fs::path>& file) {
  std::lock_guard lock(change_mutex_);
  // Read under the lock. Otherwise two changes at once, say alerts off and videos off, could each
  // save the other switch as still on.
  Switches values = this->values();
  member(values, which) = on;
  // A failed save returns before the store, so the atomics keep the old values.
  if (file)
    if (auto saved = save(*file, values); !saved) return saved;
  store(values);
  return {};
}

void Flags::store(const Switches& values) {
  alerts_.store(values.alerts);
  videos_.store(values.videos);
  powers_.store(values.powers);
  director_.store(values.director);
}

}  // namespace show_switches
