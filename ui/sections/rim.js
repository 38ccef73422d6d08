// Rim light: strips of light along the edges of the chosen screens, their
// colour temperature and brightness, whether screen captures may show them,
// and the panel on the lit screens. Every change goes to rim_set whole; a
// drag shows at once and is saved when the slider is let go.
import { act, group, h, inlineNote, listView, slider, toggle } from "../components/index.js";
import { Cleanup } from "../lib/bridge.js";
import { rimProxy } from "./rim_proxy.js";
import { latest } from "../lib/latest.js";

export function mount(body) {
  const cleanup = new Cleanup();
  const note = inlineNote({ id: "rim-note" });
  let settings = null;
  let displays = [];

  const send = (save) => rimProxy.set(settings, save);
  const preview = latest(() => send(false));
  const change = (control, edit) => {
    if (!settings) return;
    edit(settings);
    act(control, note, () => send(true));
  };

  const on = toggle("Rim light", { id: "rim-on", onchange: (value) => change(on.input, (s) => (s.on = value)) });
  const kelvin = slider("Colour temperature", {
    id: "rim-kelvin", min: 2700, max: 9000, step: 100, unit: " K",
    oninput: (value) => settings && ((settings.shared.kelvin = value), preview()),
    onchange: (value) => change(null, (s) => (s.shared.kelvin = value)),
  });
  const brightness = slider("Brightness", {
    id: "rim-brightness", min: 0, max: 100, unit: "%",
    oninput: (value) => settings && ((settings.shared.brightness = value), preview()),
    onchange: (value) => change(null, (s) => (s.shared.brightness = value)),
  });
  const capture = toggle("Show in screen captures", {
    id: "rim-capture", onchange: (value) => change(capture.input, (s) => (s.capture = value)),
  });
  const hud = toggle("Show the light's panel on lit screens", {
    id: "rim-hud", onchange: (value) => change(hud.input, (s) => (s.hud = value)),
  });
  const screens = listView("Screens", { id: "rim-screens", empty: "No screen found." });
  // The light is on only where a screen is picked: with none it lights nothing, and says so.
  const unlit = h("p", { id: "rim-unlit", class: "note note-info", role: "status", hidden: true },
    "No screen is picked, so the light shows nowhere: pick a screen under Screens.");

  const showScreens = () => screens.show(displays, (display) => {
    const lit = toggle(`Light ${display.name || display.id} (${display.width} x ${display.height})`, {
      id: `rim-screen-${display.id}`,
      checked: !!settings.screens[display.id]?.on,
      onchange: (value) => change(lit.input, (s) => {
        s.screens[display.id] = { ...(s.screens[display.id] ?? {}), on: value };
      }),
    });
    return lit.element;
  });
  const show = (next) => {
    settings = next;
    on.set(next.on);
    kelvin.set(next.shared.kelvin);
    brightness.set(next.shared.brightness);
    capture.set(next.capture);
    hud.set(next.hud);
    unlit.hidden = !next.on || displays.some((display) => next.screens?.[display.id]?.on);
    showScreens();
  };

  body.append(group("Light", on.element, unlit, kelvin.element, brightness.element),
    group("Screens", screens.element), group("More", capture.element, hud.element), note.element);
  // Changes made elsewhere (the panel on the screen, another window).
  cleanup.hear(rimProxy.onSettings, (event) => show(event.settings));
  rimProxy.state().then((state) => {
    displays = state.displays;
    show(state.settings);
  }, (failure) => note.error(failure));
  return () => cleanup.run();
}
