// Live events: the feed of what the LIVE sends and what came of it, the
// rehearsal panel, and the show's mode and director. The road itself
// (lib/live_events.js) runs in the main window whether or not this shows.
import { h, inlineNote } from "../../components/index.js";
import { Cleanup } from "../../lib/bridge.js";
import { eventsProxy } from "./proxy.js";
import { feedSoFar, forwards, watchFeed } from "../../lib/live_events.js";
import { connectionPart } from "./connection.js";
import { feedPart } from "./feed.js";
import { rehearsePart } from "./rehearse.js";
import { showPart } from "./show.js";

// The director starts and stops a little after a switch or a mode change and
// says nothing when it does: its state is asked again this often.
const DIRECTOR_LOOK_MS = 2000;

export function mount(body) {
  const cleanup = new Cleanup();
  const feed = feedPart({ rehearsing: forwards() });
  const show = showPart();
  const parts = [feed.element];
  if (forwards()) {
    const rehearse = rehearsePart();
    parts.push(connectionPart(cleanup).element, rehearse.element);
    rehearse.load();
  } else {
    const away = inlineNote({ id: "events-away" });
    away.info("Live events reach the show from the main window: connect and rehearse there.");
    parts.push(away.element);
  }
  body.append(h("div", { class: "events-columns" }, parts, show.element));

  // Names for the powers the feed tells of.
  const names = new Map();
  const learn = (list) => list?.forEach?.((power) => names.set(power.id, power.name));
  const loadNames = () => eventsProxy.powers().then(learn, () => {});
  loadNames();
  cleanup.hear(eventsProxy.onPowers, loadNames);
  cleanup.hear(eventsProxy.onPowerState, (state) => {
    if (state?.playing) feed.power(state, names.get(state.id) ?? state.id);
  });

  for (const item of feedSoFar().reverse()) feed.event(item);
  feed.shown();
  cleanup.add(watchFeed((item) => feed.event(item)));

  cleanup.hear(eventsProxy.onMode, show.showMode);
  cleanup.hear(eventsProxy.onSwitches, show.showSwitches);
  show.load();
  const look = setInterval(() => eventsProxy.switches().then(show.showSwitches, () => {}), DIRECTOR_LOOK_MS);
  cleanup.add(() => clearInterval(look));
  return () => cleanup.run();
}
