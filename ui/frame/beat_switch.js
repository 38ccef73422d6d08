// The beat effects switch of the status line: flipped here as a keypad's
// "Beat effects" key flips it, and shown as the studio reports every flip
// ("live://beat_fx"). The studio starts with them off and tells no one the
// state but on a flip, so the main window, open from the start, hears them all.
import { act, toggle } from "../components/index.js";
import { frameProxy } from "./proxy.js";

const BEAT_KEY = "live:beat";

export function beatSwitch(cleanup) {
  const control = toggle("Beat effects", { id: "beat-fx", onchange: (wanted) => act(control.input, null, async () => {
    // The studio flips it; the event that follows shows the state it reached.
    control.set(!wanted);
    if (!(await frameProxy.fireTrigger(BEAT_KEY))) throw "The beat effects could not be switched.";
  }) });
  control.element.classList.add("status-switch");
  cleanup.hear(frameProxy.onBeatEffects, (payload) => {
    control.set(payload?.["beat_fx.on"]);
    control.element.dataset.on = String(!!payload?.["beat_fx.on"]);
  });
  return control.element;
}
