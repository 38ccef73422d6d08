/*
 * Edits the settings file in memory first and touches the disk only when something differs: the
 * document is prepared, turned into text, the old file is copied, and then the new text replaces
 * it. Each way out reports on the steps as it goes, so the user sees what was skipped, done or
 * failed. A successful edit sends its own compatibility report, while a failure is handed to the
 * caller with its kind and fingerprint.
 */
#include "apply_steps.hpp"

#include "json/write.hpp"
#include "tls/backups.hpp"
#include "tls/fingerprint.hpp"

namespace tls::flow::detail {
namespace {

constexpr std::string_view kNothingChanged = "Nothing was changed";
constexpr std::string_view kNotSaved = "Could not save the change";
constexpr std::string_view kPickInLive = "Pick your microphone in LIVE Zovuzo";

// The microphone's step report for the host's choice and what the edit did.
std::pair<Status, std::string_view> mic_report(const MicPick& pick, MicChange change) {
  // The first three choices carry no device, so `change` matters only when the host named a
  // microphone.
  if (std::holds_alternative<NoMicrophone>(pick)) return {Status::Skipped, "Plug in a microphone and try again"};
  if (std::holds_alternative<NotPluggedIn>(pick)) return {Status::Skipped, "Plug in your microphone and try again"};
  if (std::holds_alternative<UserPicks>(pick)) return {Status::Skipped, kPickInLive};
  if (change == MicChange::Set) return {Status::Done, "Set"};
  if (change == MicChange::AlreadySet) return {Status::Done, "Already set"};
  return {Status::Skipped, kPickInLive};
}

// Nothing was touched: the camera step says why, the others that nothing changed.
Failure untouched(const Runner& r, std::string_view camera_text, Failure failure) {
  r.report(Step::Backup, Status::Skipped, kNothingChanged);
  r.report(Step::Camera, Status::Failed, camera_text);
  r.report(Step::Mic, Status::Skipped, kNothingChanged);
  return failure;
}

// An odd transform does not fail the edit: the service is told MissingField with the document's
// fingerprint, yet `edit` still returns success and the flow goes on to the camera check.
void compatibility_report(const Host& host, std::string_view version, const Prepared& prepared) {
  if (prepared.odd_transform)
    host.report(version, Kind::MissingField, fingerprint(prepared.doc));
  else
    host.report(version, Kind::Ok, {});
}

}  // namespace

// The default covers MissingField and whatever kind has no text of its own.
std::string_view failure_text(Kind kind) {
  switch (kind) {
    case Kind::UnknownVersion: return "This LIVE Zovuzo version is new to us";
    case Kind::ParseFailed: return "Could not read your LIVE Zovuzo scenes";
    case Kind::WriteFailed: return kNotSaved;
    default: return "Your LIVE Zovuzo scenes look different than expected";
  }
}

std::expected<void, Failure> edit(const Runner& r, std::string_view version) {
  const Host& host = r.host;
  const auto path = settings_file(host);
  if (!path)
    return std::unexpected(
        untouched(r, "Could not find your LIVE Zovuzo scenes", Failure{Kind::MissingField, {}}));

  const MicPick pick = host.mic();
  // Points into `pick`, which therefore has to stay alive and unchanged while `device` is used. It
  // is null for the three choices without a device, and `prepare` then gets no microphone.
  const Mic* device = std::get_if<Mic>(&pick);
  auto prepared = prepare(*path, version, device ? std::optional<Mic>(*device) : std::nullopt);
  if (!prepared) return std::unexpected(untouched(r, failure_text(prepared.error().kind), prepared.error()));

  const auto [mic_status, mic_text] = mic_report(pick, prepared->mic);
  const bool camera_changed = prepared->camera != CameraChange::Unchanged;
  const bool mic_written = prepared->mic == MicChange::Set;
  // With both parts already in place the file is neither copied nor rewritten, so repeated set-ups
  // do not push older backups out of the few that are kept. This still counts as success and is
  // reported as such.
  if (!camera_changed && !mic_written) {
    r.report(Step::Backup, Status::Skipped, "Nothing to change");
    r.report(Step::Camera, Status::Done, "Already there, checking");
    r.report(Step::Mic, mic_status, mic_text);
    compatibility_report(host, version, *prepared);
    return {};
  }

  // A document read from JSON always writes back: no number in it can be NaN.
  const std::string bytes = json::to_text(prepared->doc, json::Style::Pretty);
  r.report(Step::Backup, Status::Active);
  // No copy, no edit: the settings file is written only after this has succeeded, so the user's
  // previous scenes can be brought back.
  if (!backup(*path, host.stamp_ms())) {
    r.report(Step::Backup, Status::Failed, "Could not save a copy, so nothing was changed");
    r.report(Step::Camera, Status::Skipped);
    r.report(Step::Mic, Status::Skipped, kNothingChanged);
    return std::unexpected(Failure{Kind::WriteFailed, fingerprint(prepared->doc)});
  }
  r.report(Step::Backup, Status::Done, "Saved a copy");
  // An unchanged camera is done whatever becomes of the write, which then carries only the
  // microphone; hence the failure branch below marks just the steps that were waiting for it.
  if (camera_changed)
    r.report(Step::Camera, Status::Active);
  else
    r.report(Step::Camera, Status::Done, "Already there, checking");
  if (mic_written) r.report(Step::Mic, Status::Active);

  if (!write_atomic(*path, bytes)) {
    if (camera_changed) r.report(Step::Camera, Status::Failed, kNotSaved);
    if (mic_written) r.report(Step::Mic, Status::Failed, kNotSaved);
    return std::unexpected(Failure{Kind::WriteFailed, fingerprint(prepared->doc)});
  }
  if (camera_changed)
    r.report(Step::Camera, Status::Done,
             prepared->camera == CameraChange::Added ? "Added, checking" : "Updated, checking");
  // The text for a microphone that was not written, such as "Already set", appears only here, once
  // the camera's change is saved.
  r.report(Step::Mic, mic_status, mic_text);
  compatibility_report(host, version, *prepared);
  return {};
}

}  // namespace tls::flow::detail
