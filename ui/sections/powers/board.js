// The board of powers: each power with its card or clip, how it comes in and
// how long it stays, fired and stopped here, edited on the page and saved as
// a whole list (the studio cleans what it stores and answers the list kept).
import { act, button, chooser, confirmDialog, group, h, inlineNote, listView, outside, textField, toggle } from "../../components/index.js";
import { powersProxy } from "./proxy.js";
import { POWER_ENTRIES } from "../../lib/vocabularies.js";

// The studio keeps this many characters of a power's name.
const NAME_LIMIT = 24;

// Control+Shift+1 to 8 fire the first eight powers of the saved list.
const HOT_KEYS = 8;

// A new power's id from its name: letters, digits, "-" and "_".
function idFrom(name, taken) {
  const base = name.toLowerCase().replace(/[^a-z0-9_-]+/g, "-").replace(/^-+|-+$/g, "").slice(0, 40) || "power";
  let id = base;
  for (let n = 2; taken.has(id); n++) id = `${base}-${n}`;
  return id;
}

export function boardPart() {
  const note = inlineNote({ id: "powers-note" });
  const list = listView("Powers", { id: "powers-list", empty: "No powers. Add one below." });
  const running = h("p", { id: "powers-running", role: "status" }, "No power is on camera.");
  const stop = button("Stop", { id: "powers-stop", label: "Stop the power on camera" });
  stop.addEventListener("click", () => act(stop, note, () => powersProxy.stop()));
  const save = button("Save powers", { id: "powers-save", kind: "primary" });
  const dirty = h("span", { id: "powers-unsaved", class: "muted", hidden: true }, "Not saved yet");

  let powers = [];
  let designs = [];
  let live = null;
  const cards = new Map();

  const changed = () => {
    dirty.hidden = false;
    show();
  };

  // The card's picture, made once per design.
  function cardPicture(design) {
    const img = h("img", { class: "power-card", alt: "", width: 48, height: 48 });
    if (!cards.has(design)) cards.set(design, powersProxy.card(design).catch(() => null));
    cards.get(design).then((url) => {
      if (url) img.src = url;
    });
    return img;
  }

  function row(power, index) {
    const fire = button("Fire", { label: `Fire ${power.name}` });
    fire.addEventListener("click", () => act(fire, note, () => powersProxy.fire(power.id)));
    const remove = button("Remove", { kind: "danger", label: `Remove ${power.name}` });
    remove.addEventListener("click", async () => {
      if (!(await confirmDialog("Remove power", ["Remove ", outside(power.name), " from your powers?"], "Remove"))) return;
      powers.splice(index, 1);
      changed();
    });
    const entry = chooser(`How ${power.name} comes in`, { options: POWER_ENTRIES, value: power.entry, onchange: (value) => {
      power.entry = value;
      changed();
    } });
    const what = power.kind === "card" ? `Card: ${designs.find((d) => d.id === power.design)?.name ?? power.design}`
      : `Clip: ${power.clip ?? ""}${power.fx ? `, effect ${power.fx}` : ""}`;
    return h("div", { class: "power-row", "data-power": power.id },
      power.kind === "card" ? cardPicture(power.design) : h("span", { class: "power-card power-clip", "aria-hidden": "true" }, "▶"),
      h("span", { class: "power-name" }, power.name),
      index < HOT_KEYS ? h("kbd", { class: "badge", title: "Fires this power from any app" }, `Ctrl+Shift+${index + 1}`) : null,
      h("span", { class: "muted" }, what),
      power.sound ? h("span", { class: "muted" }, `Sound: ${power.sound}`) : null,
      h("span", { class: "spacer" }), entry.element, fire, remove);
  }

  function show() {
    list.show(powers, row);
    const power = powers.find((p) => p.id === live?.id);
    if (live?.playing) running.replaceChildren("On camera: ", outside(power?.name ?? live.id));
    else running.textContent = "No power is on camera.";
    running.dataset.playing = String(!!live?.playing);
  }

  // Adding a card power.
  const name = textField("Name", { id: "powers-new-name", placeholder: "Thunder", limit: NAME_LIMIT });
  const design = chooser("Card", { id: "powers-new-design" });
  const seconds = textField("Seconds on camera", { id: "powers-new-seconds", value: "2.5" });
  const big = toggle("Large", { id: "powers-new-large" });
  const add = button("Add power", { id: "powers-add" });
  add.addEventListener("click", () => act(add, note, async () => {
    const text = name.input.value.trim();
    if (!text) throw "Give the power a name.";
    const ms = Math.round(Number(seconds.input.value) * 1000);
    if (!Number.isFinite(ms)) throw "Seconds must be a number.";
    powers.push({ id: idFrom(text, new Set(powers.map((p) => p.id))), name: text, kind: "card", design: design.select.value,
                  ms, at: [0.5, 0.4], size: big.input.checked ? 0.9 : 0.6, entry: "smash" });
    name.input.value = "";
    changed();
  }));

  save.addEventListener("click", () => act(save, note, async () => {
    powers = await powersProxy.savePowers(powers);
    dirty.hidden = true;
    show();
  }));

  async function load() {
    try {
      designs = await powersProxy.designs();
      design.setOptions(designs.map((d) => ({ value: d.id, label: d.name })));
      powers = await powersProxy.powers();
      dirty.hidden = true;
      show();
    } catch (failure) {
      note.error(failure);
    }
  }

  return {
    element: group("Powers", h("div", { class: "row" }, running, stop), list.element,
      h("p", { class: "muted" }, "Ctrl+Shift+1 to 8 fire the first eight saved powers, also while another app is in front."),
      h("div", { class: "row power-add" }, name.element, design.element, seconds.element, big.element, add),
      h("div", { class: "row" }, save, dirty), note.element),
    load,
    // Saved elsewhere (another window, an import): the studio's list wins
    // unless this page holds changes of its own.
    listChanged() {
      if (dirty.hidden) load();
    },
    state(state) {
      live = state;
      show();
    },
  };
}
