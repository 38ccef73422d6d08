#include "help_fix/executor.hpp"

#include <cmath>
#include <utility>

#include "help_fix/args.hpp"
#include "help_fix/data.hpp"
#include "help_fix/errors.hpp"
#include "help_proto/op_class.hpp"
#include "json/write_record.hpp"

namespace help_fix {
namespace {

bool control(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

// The code points of valid UTF-8 text (the JSON reader gives no other).
std::u32string code_points(std::string_view text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length && i + k < text.size(); ++k) c = (c << 6) | (text[i + k] & 0x3F);
    out.push_back(c);
    i += length;
  }
  return out;
}

json::Value done(bool changed) {
  json::Object value;
  value.set("done", true);
  value.set("changed", changed);
  return value;
}

std::string_view consent_label(Privacy what) {
  return what == Privacy::Camera ? "camera access for apps on your PC" : "microphone access for apps on your PC";
}

}  // namespace

bool device_id_ok(std::string_view id) {
  const std::u32string chars = code_points(id);
  return !chars.empty() && chars.size() <= 512 && std::ranges::none_of(chars, control);
}

Executor::Executor(std::unique_ptr<Host> host) : host_(std::move(host)) {}

Result Executor::execute(std::uint64_t n, std::string_view op, const json::Value& args) {
  if (help_proto::op_class(op) == help_proto::OpClass::Unknown) return fail(kUnknownOp);
  if (last_n_ && n <= *last_n_) return fail(kStaleN);
  Result result = run(n, op, args);
  last_n_ = n;
  return result;
}

Result Executor::run(std::uint64_t n, std::string_view op, const json::Value& args) {
  if (op == "app.log") return app_log(args);
  if (op == "audio.list") return audio_list(args);
  if (op == "camera.list") return camera_list(args);
  if (op == "app.settings.get") return settings_get(args);
  if (op == "app.settings.set") return settings_set(n, args);
  if (op == "app.info" || op == "tls.info") {
    if (!parse<NoArgs>(args)) return fail(kBadArgs);
    json::Value facts = op == "app.info" ? json::to_value(host_->app()) : data::tls_view(host_->tls());
    return Outcome{std::nullopt, data::read(std::move(facts))};
  }
  if (op == "undo") {
    const auto read = parse<UndoArgs>(args);
    if (!read) return fail(kBadArgs);
    return undo(read->n);
  }
  if (op == "tls.mic.set") {
    const auto read = parse<TlsMicSet>(args);
    if (!read || !device_id_ok(read->id)) return fail(kBadArgs);
    return host_write(n, op, host_->tls_mic_set(read->id), "the microphone LIVE Zovuzo uses");
  }
  if (op == "tls.camera.set") {
    if (!parse<TlsCameraSet>(args)) return fail(kBadArgs);
    return host_write(n, op, host_->tls_camera_set(), "the camera LIVE Zovuzo uses");
  }
  if (op == "audio.volume.set") {
    const auto read = parse<AudioVolumeSet>(args);
    if (!read || !device_id_ok(read->id) || !std::isfinite(read->level) || read->level < 0 || read->level > 1)
      return fail(kBadArgs);
    return host_write(n, op, host_->audio_volume_set(*read), "the volume of a sound device");
  }
  if (op == "audio.default.set") {
    const auto read = parse<AudioDefaultSet>(args);
    if (!read || !device_id_ok(read->id)) return fail(kBadArgs);
    return host_write(n, op, host_->audio_default_set(*read), "the sound device your PC uses");
  }
  // "camera.consent.set", the last of the thirteen.
  const auto read = parse<ConsentSet>(args);
  if (!read) return fail(kBadArgs);
  return host_write(n, op, host_->consent_set(read->what), consent_label(read->what));
}

Result Executor::undo(std::uint64_t n) {
  const auto entry = std::ranges::find_if(undo_list_, [n](const UndoEntry& e) { return e.n == n; });
  if (entry == undo_list_.end()) return fail(kNothingToUndo);
  const KeyChange* change = std::get_if<KeyChange>(&entry->change);
  if (!change) return fail(kUnsupported);
  const json::Value* seen = change->seen ? &*change->seen : nullptr;
  if (auto written = write_key(entry->n, "undo", change->file, {change->key, change->before, change->created, seen});
      !written)
    return std::unexpected(std::move(written.error()));
  std::string note = entry->note + ", back to how it was";
  undo_list_.erase(entry);
  json::Object value;
  value.set("undone", n);
  return Outcome{std::move(note), std::move(value)};
}

void Executor::remember(UndoEntry entry) {
  undo_list_.push_back(std::move(entry));
  while (undo_list_.size() > kUndoKept) undo_list_.pop_front();
}

Result Executor::host_write(std::uint64_t n, std::string_view op, SetterAnswer answer, std::string_view label) {
  if (!answer) return std::unexpected(std::move(answer.error()));
  if (!*answer) return Outcome{std::nullopt, done(false)};
  remember({n, std::string(label), HostChange{std::string(op), std::move(**answer)}});
  return Outcome{std::string(label), done(true)};
}

}  // namespace help_fix
