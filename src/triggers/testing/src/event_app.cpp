/*
 * Builds a headless app, records the events it is asked to listen for, and runs a test body on a
 * worker thread while the calling thread serves the event loop. A mutex guards the record, as it
 * is read and written from different threads.
 */
#include "triggers/testing/event_app.hpp"

#include <future>
#include <thread>

#include "base/panic.hpp"

namespace triggers::testing {

using namespace std::chrono_literals;

EventApp::EventApp(std::vector<std::string> events, const std::function<void(shell::Builder&)>& manage) {
  shell::Builder builder;
  if (manage) manage(builder);
  shell::Config config;
  config.identifier = "zz-triggers-test";
  auto built = builder.build_headless(config);
  if (!built) base::panic("headless studio: " + built.error());
  app_ = std::move(*built);
  for (std::string& event : events) {
    // The listener keeps a pointer to this object, which must therefore stay alive and in place
    // while events can arrive.
    app_->listen(event, [this, event](std::string_view payload) {
      std::lock_guard guard(lock_);
      heard_.push_back({event, std::string(payload)});
    });
  }
}

void EventApp::run(const std::function<void(shell::App&)>& body) {
  std::thread worker;
  app_->run([&](shell::App& app, const shell::RunEvent& event) {
    if (!std::holds_alternative<shell::run_event::Ready>(event)) return;
    worker = std::thread([&] {
      body(app);
      // Lets pending events reach the listeners before exit ends the loop.
      settle();
      app.exit(0);
    });
  });
  worker.join();
}

std::vector<Heard> EventApp::heard() const {
  std::lock_guard guard(lock_);
  return heard_;
}

bool EventApp::wait_heard(std::size_t count) const {
  const auto limit = std::chrono::steady_clock::now() + 30s;
  while (std::chrono::steady_clock::now() < limit) {
    if (heard().size() >= count) return true;
    std::this_thread::sleep_for(2ms);
  }
  return false;
}

void EventApp::settle() {
  // Shared with the queued task, so the promise still exists if that task runs after the wait has
  // timed out.
  auto done = std::make_shared<std::promise<void>>();
  auto future = done->get_future();
  if (app_->run_on_main([done] { done->set_value(); })) future.wait_for(30s);
}

}  // namespace triggers::testing
