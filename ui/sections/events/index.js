// Live events: the feed of what the LIVE sends and what came of it, the
// rehearsal panel, and the show's mode and director. The road itself
// (lib/live_events.js) runs in the main window whether or not this shows.
import { h, inlineNote } from "../../components/index.js";
import { call, Cleanup } from "../../lib/bridge.js";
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
  const loadNames = () => call("power_list").then(learn, () => {});
  loadNames();
  cleanup.listen("power://list", loadNames);
  cleanup.listen("power://state", (state) => {
    if (state?.playing) feed.power(state, names.get(state.id) ?? state.id);
  });

  for (const item of feedSoFar().reverse()) feed.event(item);
  feed.shown();
  cleanup.add(watchFeed((item) => feed.event(item)));

  cleanup.listen("showmode://state", show.showMode);
  cleanup.listen("show://switches", show.showSwitches);
  show.load();
  const look = setInterval(() => call("show_switches").then(show.showSwitches, () => {}), DIRECTOR_LOOK_MS);
  cleanup.add(() => clearInterval(look));
  return () => cleanup.run();
}
