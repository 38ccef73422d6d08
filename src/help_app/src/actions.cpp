// Carrying out the session core's actions, and the media hook's start and events.
#include <boost/asio/post.hpp>
#include <fmt/format.h>

#include "base/log.hpp"
#include "help_app/help_app.hpp"
#include "help_app/link.hpp"
#include "help_app/windows.hpp"
#include "help_app/wire.hpp"
#include "json/write.hpp"
#include "shell/app.hpp"

namespace help_app {
namespace {

namespace hs = help_session;

boost::asio::awaitable<void> send_post(Link& link, std::string path, json::Value body) {
  const auto endpoint = co_await link.parts().endpoint();
  if (!endpoint) co_return;
  const auto sent = co_await endpoint->api.call("POST", std::move(path), endpoint->token, std::move(body));
  if (!sent) base::log_info("help: post failed");
}

template <typename Fn>
void on_blocking_pool(shell::App& app, Fn fn) {
  boost::asio::post(app.runtime().blocking_executor(), std::move(fn));
}

std::optional<std::string> unless_opened(shell::App& app, std::string_view label, std::string_view part) {
  if (open(app, label)) return std::nullopt;
  return std::string(part);
}

void hold_or_add_ice(shell::App& app, const json::Value& candidate) {
  Link& l = link(app);
  const bool pass_on = l.with_driver([&](Driver& d) {
    if (d.ice_queue) {
      if (d.ice_queue->size() < kMaxHeldIce) d.ice_queue->push_back(candidate);
      return false;
    }
    return d.media_on;
  });
  if (pass_on) l.parts().media->add_ice(candidate);
}

void stop_media(shell::App& app) {
  Link& l = link(app);
  l.with_driver([](Driver& d) {
    d.ice_queue.reset();
    d.media_on = false;
    d.screen.reset();
  });
  l.parts().media->stop();
}

void stop_input(shell::App& app) {
  // The worker's thread is joined once the lock is released.
  auto worker = link(app).with_driver([](Driver& d) {
    std::optional<help_input::Worker> taken = std::move(d.input);
    d.input.reset();
    return taken;
  });
}

void play_input(shell::App& app, const json::Value& message) {
  link(app).with_driver([&](Driver& d) {
    const auto* live = std::get_if<hs::Live>(&d.core.phase());
    if (!live || !std::holds_alternative<hs::ctl::On>(live->ctl) || !d.input || !d.screen) return;
    auto steps = help_input::parse(message, *d.screen);
    if (steps) d.input->send(*steps);
    else base::log_info(fmt::format("help: input dropped ({})", steps.error()));
  });
}

void on_media_event(shell::App& app, help_app::media::MediaEvent event) {
  Link& l = link(app);
  if (auto* data = std::get_if<help_app::media::media_event::Data>(&event)) {
    run(app, l.with_driver([&](Driver& d) { return d.core.data(hs::Clock::now(), data->text); }));
  } else if (auto* candidate = std::get_if<help_app::media::media_event::Candidate>(&event)) {
    const auto sid = l.with_driver([](Driver& d) { return session_id(d.core.phase()); });
    if (!sid) return;
    json::Object message;
    message.set("t", "ice");
    message.set("sid", *sid);
    message.set("candidate", std::move(candidate->candidate));
    apply(app, hs::Signal{std::move(message)});
  } else {
    run(app, l.with_driver([](Driver& d) { return d.core.finish("ended", "peer"); }));
  }
}

}  // namespace

void post(shell::App& app, std::string path, json::Value body) {
  app.runtime().spawn(send_post(link(app), std::move(path), std::move(body)));
}

std::optional<std::string> apply(shell::App& app, const help_session::Action& action) {
  Link& l = link(app);
  return std::visit(
      [&](const auto& a) -> std::optional<std::string> {
        using A = std::decay_t<decltype(a)>;
        if constexpr (std::is_same_v<A, hs::Signal>) {
          post(app, std::string(kSignalPath), signal_body(a.message));
        } else if constexpr (std::is_same_v<A, hs::Send>) {
          l.parts().media->send(a.text);
        } else if constexpr (std::is_same_v<A, hs::Event>) {
          post(app, std::string(kEventPath), event_body(a.sid, a.name, a.reason));
        } else if constexpr (std::is_same_v<A, hs::Ask>) {
          return unless_opened(app, kApproveWindow, "dialog");
        } else if constexpr (std::is_same_v<A, hs::CloseAsk>) {
          close(app, kApproveWindow);
        } else if constexpr (std::is_same_v<A, hs::Bar>) {
          return unless_opened(app, kBarWindow, "bar");
        } else if constexpr (std::is_same_v<A, hs::CloseBar>) {
          close(app, kBarWindow);
        } else if constexpr (std::is_same_v<A, hs::Media>) {
          l.with_driver([](Driver& d) { d.ice_queue.emplace(); });
          on_blocking_pool(app, [&app, sdp = a.sdp, fp = a.fp] { start_media(app, sdp, fp); });
        } else if constexpr (std::is_same_v<A, hs::Ice>) {
          hold_or_add_ice(app, a.candidate);
        } else if constexpr (std::is_same_v<A, hs::StopMedia>) {
          stop_media(app);
        } else if constexpr (std::is_same_v<A, hs::StartInput>) {
          return std::string("input");  // no input worker in this studio
        } else if constexpr (std::is_same_v<A, hs::StopInput>) {
          stop_input(app);
        } else if constexpr (std::is_same_v<A, hs::Input>) {
          play_input(app, a.message);
        } else if constexpr (std::is_same_v<A, hs::Run>) {
          on_blocking_pool(app, [&app, job = a] { run_op(app, job.sid, job.op, json::Value(job.args), job.n); });
        } else if constexpr (std::is_same_v<A, hs::Emit>) {
          l.parts().emit(a.name, json::to_text(a.payload));
        } else if constexpr (std::is_same_v<A, hs::Log>) {
          base::log_info(a.text);
        }
        return std::nullopt;
      },
      action);
}

void run(shell::App& app, help_session::Actions actions) {
  while (!actions.empty()) {
    help_session::Actions next;
    for (const auto& action : actions) {
      const auto failed = apply(app, action);
      if (!failed) continue;
      base::log_info(fmt::format("help: {} could not start", *failed));
      next = link(app).with_driver([&](Driver& d) { return d.core.finish("failed", *failed); });
      break;
    }
    actions = std::move(next);
  }
}

void start_media(shell::App& app, std::string sdp, std::string fp) {
  Link& l = link(app);
  const auto& media = l.parts().media;
  auto started =
      media->start(std::move(sdp), std::move(fp), [&app](help_app::media::MediaEvent event) { on_media_event(app, std::move(event)); });
  if (!started) {
    base::log_info("help: media failed: " + started.error());
    run(app, l.with_driver([](Driver& d) { return d.core.finish("failed", "media"); }));
    return;
  }
  auto [live_sid, held] = l.with_driver([&](Driver& d) {
    d.screen = started->screen;
    d.media_on = true;
    std::vector<json::Value> taken = d.ice_queue ? std::move(*d.ice_queue) : std::vector<json::Value>{};
    d.ice_queue.reset();
    return std::pair(session_id(d.core.phase()), std::move(taken));
  });
  if (!live_sid) {
    media->stop();
    return;
  }
  const std::string sid = *live_sid;
  for (auto& candidate : held) media->add_ice(std::move(candidate));
  json::Object answer;
  answer.set("t", "answer");
  answer.set("sid", sid);
  answer.set("sdp", started->answer);
  run(app, l.with_driver([&](Driver& d) {
    help_session::Actions actions{hs::Signal{std::move(answer)}};
    if (d.core.media_started(hs::Clock::now())) actions.push_back(hs::Event{sid, "started", std::nullopt});
    return actions;
  }));
}

}  // namespace help_app
