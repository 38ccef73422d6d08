#pragma once
// The edit of LIVE Zovuzo's settings document that makes the scene it shows
// display our virtual camera as a visible, unmirrored layer, with the layers
// left pointing at the camera removed, and optionally the chosen microphone
// as its first audio input. It reads the file and writes nothing: the caller
// decides from the summary whether to back up and write.
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/value.hpp"
#include "tls/edit_steps.hpp"
#include "tls/kind.hpp"

namespace tls {

struct Prepared {
  json::Value doc;  // the edited document
  CameraChange camera = CameraChange::Unchanged;
  bool odd_transform = false;
  MicChange mic = MicChange::NotAsked;
};

// Why the edit could not be made, with the fingerprint to report: empty for
// ParseFailed, of the document as read for UnknownVersion and MissingField.
struct Failure {
  Kind kind = Kind::Ok;
  std::vector<std::string> fingerprint;
};

// Reads the settings file at `path` for the installed LIVE Zovuzo `version`
// and gives the edited document. Fails with ParseFailed when the file is not a
// readable JSON object, UnknownVersion when the version is not a tested one,
// and MissingField when the scenes are not shaped as expected. A microphone
// problem never fails the edit; it gives MicChange::Failed.
std::expected<Prepared, Failure> prepare(const std::filesystem::path& path, std::string_view version,
                                         const std::optional<Mic>& mic);

}  // namespace tls
