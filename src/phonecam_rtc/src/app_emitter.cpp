/*
 * Passes events to the app as JSON text; the app is held by reference and must outlive the
 * emitter.
 */
#include "phonecam_rtc/app_emitter.hpp"

#include "json/write.hpp"
#include "shell/app.hpp"

namespace phonecam_rtc::imp {

Emitter emitter(shell::App& app) {
  return [&app](std::string_view event, json::Value payload) { app.emit(event, json::to_text(payload)); };
}

}  // namespace phonecam_rtc::imp
