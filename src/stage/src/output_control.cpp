#include "stage/output_control.hpp"

#include "stage/files.hpp"
#include "stage/output_start.hpp"
#include "stage/settings.hpp"

namespace stage {
namespace {

// An object with exactly one key, `key`; its value.
const json::Value* only_key(const json::Value& value, std::string_view key) {
  const json::Object* object = value.if_object();
  if (!object || object->size() != 1) return nullptr;
  return object->find(key);
}

}  // namespace

std::expected<Snapshot, api::ApiError> stage_output(shell::App& app, Stage& stage, std::string_view action) {
  if (action == "start") {
    if (const auto run = stage.output().begin()) spawn_start(app, *run);
  } else if (action == "stop") {
    stage.output().stop();
  } else {
    return std::unexpected(local(kUnknownAction));
  }
  return stage.snapshot();
}

std::expected<Snapshot, api::ApiError> stage_display(shell::App& app, Stage& stage, std::string_view name) {
  if (!display_id_ok(name)) return std::unexpected(local(kBadDisplay));
  if (auto kept = stage.set_display(std::string(name)); !kept) return std::unexpected(kept.error());
  return announce(app);
}

bool preview_shape_ok(const json::Value& patch) {
  const json::Object* object = patch.if_object();
  if (!object || object->size() == 0) return false;
  for (const json::Member& member : *object) {
    if (member.key == "camera") {
      if (!only_key(member.value, "layout")) return false;
    } else if (member.key == "monitor") {
      const json::Value* nickname = only_key(member.value, "nickname");
      if (!only_key(member.value, "layout") && !(nickname && only_key(*nickname, "size"))) return false;
    } else {
      return false;
    }
  }
  return true;
}

std::expected<void, api::ApiError> stage_preview(shell::App& app, Stage& stage, std::optional<json::Value> patch) {
  if (patch && !patch->is_null()) {
    json::Value merged = stage.stored_settings();
    merge(merged, *patch);
    if (!preview_shape_ok(*patch) || !valid(merged)) return std::unexpected(local(kNotValid));
    stage.set_preview(std::move(patch));
  } else {
    stage.set_preview(std::nullopt);
  }
  stage.touch();
  if (stage.output().follow_begin()) {
    stage.output().settings(output_line(stage));
    if (stage.output().follow_end()) spawn_follow(app);
  }
  return {};
}

}  // namespace stage
