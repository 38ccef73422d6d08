// Sound: the full mix switch, a fader and a mute for each channel, and the
// ducking switches, as stored in mixer.json; then the devices (devices.js).
// What this computer's mixer refuses is shown in the mixer's own words.
import { act, group, h, inlineNote, slider, toggle } from "../../components/index.js";
import { Cleanup } from "../../lib/bridge.js";
import { soundProxy } from "./proxy.js";
import { latest } from "../../lib/latest.js";
import { DUCKING_RULES, MIXER_CHANNELS } from "../../lib/vocabularies.js";
import { mountDevices } from "./devices.js";

function channelRow(channel, note) {
  const send = latest((level) => soundProxy.setLevel(channel.name, level));
  const fader = slider(channel.title, {
    id: `fader-${channel.name}`, min: 0, max: 100, unit: "%",
    oninput: send,
    onchange: (level) => act(null, note, () => soundProxy.setLevel(channel.name, level)),
  });
  const mute = toggle("Mute", {
    id: `mute-${channel.name}`,
    onchange: (muted) => act(mute.input, note, () => soundProxy.setMuted(channel.name, muted)),
  });
  mute.input.setAttribute("aria-label", `Mute ${channel.title}`);
  return { element: h("div", { class: "row sound-channel" }, fader.element, mute.element), fader, mute };
}

export function mount(body) {
  const cleanup = new Cleanup();
  const note = inlineNote({ id: "sound-note" });
  const problem = inlineNote({ id: "sound-problem" });
  const rows = new Map(MIXER_CHANNELS.map((channel) => [channel.name, channelRow(channel, note)]));
  const switches = new Map();

  const show = (state) => {
    mix.set(state.on);
    if (state.problem) problem.info(state.problem);
    else problem.clear();
    for (const [name, row] of rows) {
      row.fader.set(state.faders[name].level);
      row.mute.set(state.faders[name].muted);
    }
    for (const [rule, control] of switches) control.set(state.ducking[rule]);
    devices.show(state);
  };
  // A refused change puts the controls back to what the mixer holds.
  const change = async (control, work) => {
    const answer = await act(control, note, work);
    if (answer === undefined) soundProxy.state().then(show, () => {});
    else if (answer) show(answer);
  };

  const mix = toggle("Mix the sound in the studio", {
    id: "mixer-on", onchange: (on) => change(mix.input, () => soundProxy.setOn(on)),
  });
  for (const { rule, title } of DUCKING_RULES) {
    const control = toggle(title, {
      id: `duck-${rule}`,
      onchange: (on) => change(control.input, async () => (await soundProxy.setDucking(rule, on), null)),
    });
    switches.set(rule, control);
  }
  const devices = mountDevices({ change, cleanup });

  body.append(
    group("Mix", mix.element, problem.element),
    group("Levels", ...[...rows.values()].map((row) => row.element)),
    group("Ducking", ...[...switches.values()].map((control) => control.element)),
    ...devices.elements,
    note.element);
  soundProxy.state().then(show, (failure) => note.error(failure));
  return () => cleanup.run();
}
