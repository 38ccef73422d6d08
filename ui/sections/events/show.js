// The show's mode (solo, battle, podcast) and its switches: the director,
// alerts, videos and powers, with whether the director runs now.
import { act, chooser, group, h, inlineNote, toggle } from "../../components/index.js";
import { SHOW_MODES, SHOW_SWITCHES } from "../../lib/vocabularies.js";
import { eventsProxy } from "./proxy.js";

function directorText(state) {
  if (state.director_running) return state.practice ? "The director runs the practice show." : "The director runs the show.";
  if (!state.director) return "The director is off.";
  if (!state.director_ready) return "The director starts once you are signed in with the show enabled.";
  return "The director waits for a show mode with a show.";
}

export function showPart() {
  const note = inlineNote({ id: "show-note" });
  const mode = chooser("Show mode", { id: "show-mode", options: SHOW_MODES, onchange: (value) =>
    act(mode.select, note, async () => showMode(await eventsProxy.setMode(value))) });
  const toggles = new Map(SHOW_SWITCHES.map(({ name, text }) => [name, toggle(text, { id: `show-${name}`, onchange: (on) =>
    act(toggles.get(name).input, note, async () => showSwitches(await eventsProxy.setSwitch(name, on))) })]));
  const status = h("p", { id: "show-director-status", role: "status" }, "…");

  function showMode(state) {
    if (state?.mode) mode.set(state.mode);
  }
  function showSwitches(state) {
    if (!state) return;
    for (const [name, control] of toggles) control.set(state[name]);
    status.textContent = directorText(state);
    status.dataset.running = String(!!state.director_running);
  }

  return {
    element: group("Show", h("div", { class: "row" }, mode.element), h("div", { class: "row" }, [...toggles.values()].map((t) => t.element)),
      status, note.element),
    showMode,
    showSwitches,
    load() {
      eventsProxy.mode().then(showMode, (failure) => note.error(failure));
      eventsProxy.switches().then(showSwitches, (failure) => note.error(failure));
    },
  };
}
