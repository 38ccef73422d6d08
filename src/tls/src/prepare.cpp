/*
 * Turns the settings file into an edited document in memory, ready to be written, without writing
 * anything itself. The checks run from coarse to fine: the file must parse, the version must be a
 * tested one, and the scene and its objects must be present. Then leftovers are dropped, the
 * camera is put in and the microphone is set.
 */
#include "tls/prepare.hpp"

#include "json/equal.hpp"
#include "members.hpp"
#include "tls/fingerprint.hpp"
#include "tls/new_items.hpp"
#include "tls/settings_file.hpp"
#include "tls/versions.hpp"

namespace tls {

std::expected<Prepared, Failure> prepare(const std::filesystem::path& path, std::string_view version,
                                         const std::optional<Mic>& mic) {
  std::optional<json::Value> document = read_settings(path);
  if (!document || !document->is_object()) return std::unexpected(Failure{Kind::ParseFailed, {}});
  // Tested after reading, so that the failure can carry the document's fingerprint.
  if (!tested(version)) return std::unexpected(Failure{Kind::UnknownVersion, fingerprint(*document)});

  const std::string id = new_id();
  // The edits below work in place. This copy supplies the fingerprint of the file as it was, even
  // when apply_inner fails halfway, and is the base for the comparison at the end.
  const json::Value as_read = *document;
  const auto missing_field = [&] { return std::unexpected(Failure{Kind::MissingField, fingerprint(as_read)}); };

  json::Value* state = detail::source_state(*document);
  const std::optional<CurrentScene> scene = state != nullptr ? current_scene(*state) : std::nullopt;
  if (!scene) return missing_field();
  const CanvasSize canvas = preview_size(*state, scene->orientation);
  // Both objects are checked before drop_leftovers makes the first change.
  if (detail::member_object(state, "layerMap") == nullptr || detail::member_object(state, "sceneSource") == nullptr)
    return missing_field();
  drop_leftovers(*state);
  const std::optional<SceneEdit> edit = apply_inner(*state, *scene, id, canvas);
  if (!edit) return missing_field();

  // Compared before the microphone step: a microphone change alone leaves the
  // camera unchanged.
  Prepared prepared{std::move(*document), edit->camera, edit->odd_transform, MicChange::NotAsked};
  // Overrides what apply_inner reported: if the edits add up to the document that was read,
  // nothing about the camera has changed.
  if (json::equal_documents(prepared.doc, as_read)) prepared.camera = CameraChange::Unchanged;
  prepared.mic = apply_mic(prepared.doc, mic);
  return prepared;
}

}  // namespace tls
