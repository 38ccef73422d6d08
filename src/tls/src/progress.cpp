/*
 * Records a setup step and announces it to the page as a "tls-progress" event. The detail goes out
 * with the event but is not recorded.
 */
#include "tls/progress.hpp"

#include "json/write.hpp"
#include "json/write_record.hpp"
#include "shell/app.hpp"
#include "tls/setup.hpp"

namespace tls {

void progress(shell::App& app, flow::Step step, flow::Status status, std::string_view detail) {
  // Recorded before the event goes out, so a listener that looks at the list then finds this step.
  // Without a Setup the event is still sent.
  if (const auto setup = app.try_state<Setup>()) setup->steps.lock()->emplace_back(step, status);
  json::Object payload;
  payload.append("step", json::to_value(step));
  payload.append("status", json::to_value(status));
  payload.append("detail", json::Value(std::string(detail)));
  app.emit("tls-progress", json::to_text(json::Value(std::move(payload))));
}

}  // namespace tls
