#include "help_app/fixes.hpp"

#include <algorithm>

namespace help_app {
namespace {

std::optional<FileKey> change_numbered(const FixRun& run, std::uint64_t n) {
  const auto found = std::ranges::find(run.changes, n, &FixChange::n);
  if (found == run.changes.end()) return std::nullopt;
  return found->setting;
}

std::optional<std::uint64_t> undo_target(const json::Value& args) {
  const json::Object* object = args.if_object();
  const json::Value* n = object ? object->find("n") : nullptr;
  if (!n) return std::nullopt;
  if (const auto* u = n->if_unsigned()) return *u;
  if (const auto* i = n->if_signed(); i && *i >= 0) return static_cast<std::uint64_t>(*i);
  return std::nullopt;
}

std::optional<FileKey> setting_of(const json::Value& value) {
  const json::Object* object = value.if_object();
  if (!object) return std::nullopt;
  const json::Value* file = object->find("file");
  const json::Value* key = object->find("key");
  if (!file || !key || !file->is_string() || !key->is_string()) return std::nullopt;
  return FileKey{std::string(file->if_string()->view()), std::string(key->if_string()->view())};
}

}  // namespace

FixRun* Fixes::find(const std::string& sid) {
  const auto found = std::ranges::find(runs_, sid, &FixRun::sid);
  return found == runs_.end() ? nullptr : &*found;
}

Step Fixes::execute(const std::string& sid, std::uint64_t n, std::string_view op, const json::Value& args) {
  FixRun* run = find(sid);
  if (!run) {
    runs_.push_back(FixRun{make_(), sid, {}});
    while (runs_.size() > kMaxFixRuns) runs_.pop_front();
    run = &runs_.back();
  }
  auto outcome = run->executor->execute(n, op, args);
  if (!outcome) return std::unexpected(std::move(outcome.error()));
  std::optional<FileKey> change;
  if (op == "undo") {
    if (const auto target = undo_target(args)) change = change_numbered(*run, *target);
  } else if (op == "app.settings.set" && outcome->note) {
    change = setting_of(outcome->value);
    if (change) run->changes.push_back({n, *change});
  }
  return Ran{std::move(*outcome), std::move(change)};
}

Step Fixes::undo(const std::string& sid, std::uint64_t n) {
  FixRun* run = find(sid);
  if (!run) return std::unexpected(std::string("nothing_to_undo"));
  auto outcome = run->executor->undo(n);
  if (!outcome) return std::unexpected(std::move(outcome.error()));
  return Ran{std::move(*outcome), change_numbered(*run, n)};
}

Settled settle(Owners& owners, const Step& step) {
  if (!step || !step->change) return Settled::Nothing;
  const FileKey& change = *step->change;
  if (change.file == "mixer") {
    const auto reloaded = owners.reload_mixer();
    return reloaded && *reloaded ? Settled::Now : Settled::NotNow;
  }
  if (change.file != "setup") return Settled::NotNow;
  const auto reloaded = owners.reload_key(change.key);
  if (!reloaded || !*reloaded || !**reloaded) return Settled::NotNow;
  if (change.key == "mode" && owners.layer_mode()) owners.stop_clip();
  if (change.key == "output") owners.camera_changed();
  return Settled::Now;
}

Answer answer(std::string_view sid, std::string_view op, std::uint64_t n, const Step& step, bool now) {
  if (!step) return {std::unexpected(step.error()), std::nullopt};
  json::Value value = step->outcome.value;
  if (json::Object* object = value.if_object(); object && now) object->set("takesEffect", "now");
  std::optional<json::Value> chat;
  if (const auto& note = step->outcome.note) {
    json::Object payload;
    payload.set("sid", sid);
    if (op == "undo") {
      payload.set("text", "Undone: " + *note);
    } else {
      payload.set("text", "Changed: " + *note);
      payload.set("undo", n);
    }
    chat = json::Value(std::move(payload));
  }
  return {std::move(value), std::move(chat)};
}

}  // namespace help_app
