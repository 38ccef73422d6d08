// The form of one stage rule: its trigger with the trigger's own values, up
// to three actions (a Stage cue, a power, a scene) and the cool-down. It
// reads into and out of the rule's stored form.
import { chooser, h, textField, toggle } from "../../components/index.js";
import { powersProxy } from "./proxy.js";
import { cueField } from "./cue_field.js";

export const TRIGGERS = [
  { value: "gift", label: "A gift" },
  { value: "follow", label: "A follow" },
  { value: "share", label: "A share" },
  { value: "likes", label: "A burst of likes" },
  { value: "chat_word", label: "A word in the chat" },
  { value: "battle_win", label: "A battle won" },
  { value: "battle_lose", label: "A battle lost" },
  { value: "deck_key", label: "A deck key" },
  { value: "track_change", label: "A new track" },
  { value: "beat", label: "Every few bars" },
  { value: "bpm_over", label: "The tempo rises above" },
  { value: "hands", label: "Hands raised" },
];
const TRANSITIONS = ["cut", "fade", "wipe", "zoom"].map((value) => ({ value, label: value[0].toUpperCase() + value.slice(1) }));
const AT = [{ value: "now", label: "At once" }, { value: "beat", label: "On the beat" }, { value: "bar", label: "On the bar" }];

// Each trigger's values: [key in the stored form, label, number?].
const TRIGGER_VALUES = {
  gift: [["giftId", "Gift id (empty: any gift)", true], ["minCount", "At least this many", true], ["minCoins", "At least these coins", true]],
  likes: [["likes", "Likes", true], ["windowMs", "Within milliseconds", true]],
  chat_word: [["word", "Word", false]],
  deck_key: [["key", "Key", false]],
  beat: [["everyBars", "Every bars", true]],
  bpm_over: [["n", "Beats per minute", true]],
};

function wholeNumber(text, label) {
  if (!/^\d+$/.test(text)) throw `${label} must be a whole number.`;
  return Number(text);
}

export function ruleForm() {
  const trigger = chooser("When", { id: "rule-when", options: TRIGGERS, onchange: () => showValues() });
  const values = new Map();
  for (const [kind, list] of Object.entries(TRIGGER_VALUES))
    for (const [key, label] of list) values.set(`${kind}.${key}`, textField(label, { id: `rule-${kind}-${key}` }));
  const showValues = () => {
    for (const [name, field] of values) field.element.hidden = !name.startsWith(`${trigger.select.value}.`);
  };

  const usePower = toggle("Fire a power", { id: "rule-use-power" });
  const power = chooser("Power", { id: "rule-power" });
  const useScene = toggle("Switch the scene", { id: "rule-use-scene" });
  const scene = chooser("Scene", { id: "rule-scene" });
  let scenes = [];
  // The account's scenes by name; a rule's scene that is gone stays choosable by its id.
  const showScenes = (kept = scene.select.value) => {
    const options = scenes.map((each) => ({ value: each.id, label: each.name || each.id }));
    if (kept && !scenes.some((each) => each.id === kept)) options.push({ value: kept, label: `${kept} (no such scene)` });
    scene.setOptions(options, kept);
  };
  powersProxy.scenes().then((list) => {
    scenes = list;
    showScenes();
  }, () => {});
  const transition = chooser("Transition", { id: "rule-transition", options: TRANSITIONS });
  const useCue = toggle("Send a Stage cue", { id: "rule-use-cue" });
  const cue = cueField(() => at.select.value);
  const at = chooser("Cue starts", { id: "rule-cue-at", options: AT, value: "beat" });
  const cooldown = textField("Cool-down in seconds", { id: "rule-cooldown", value: "3" });
  showValues();

  return {
    element: h("div", { class: "stack rule-form" },
      h("div", { class: "row" }, trigger.element, [...values.values()].map((field) => field.element)),
      h("div", { class: "row" }, usePower.element, power.element),
      h("div", { class: "row" }, useScene.element, scene.element, transition.element),
      h("div", { class: "row" }, useCue.element, cue.element, at.element),
      h("div", { class: "row" }, cooldown.element)),
    setPowers(list) {
      power.setOptions(list.map((p) => ({ value: p.id, label: p.name })));
    },
    // Shows a stored rule, or a new rule's defaults.
    show(rule) {
      const when = rule?.when ?? { kind: "gift" };
      trigger.set(when.kind);
      for (const [name, field] of values) {
        const [kind, key] = name.split(".");
        field.input.value = kind === when.kind && when[key] !== undefined && when[key] !== null ? String(when[key]) : "";
      }
      showValues();
      usePower.set(!!rule?.power);
      if (rule?.power) power.set(rule.power.id);
      useScene.set(!!rule?.scene);
      showScenes(rule?.scene?.id ?? "");
      transition.set(rule?.scene?.transition ?? "cut");
      useCue.set(!!rule?.stage);
      cue.input.value = rule?.stage?.cue ?? "";
      at.set(rule?.stage?.at ?? "beat");
      cooldown.input.value = String((rule?.cooldownMs ?? 3000) / 1000);
    },
    // The rule as stored, with `id` and `on`; throws a sentence when a value cannot be read.
    read(id, on) {
      const kind = trigger.select.value;
      const when = { kind };
      for (const [key, label, number] of TRIGGER_VALUES[kind] ?? []) {
        const text = values.get(`${kind}.${key}`).input.value.trim();
        if (text === "") continue;
        when[key] = number ? wholeNumber(text, label) : text;
      }
      const rule = { id, on, when };
      if (usePower.input.checked) rule.power = { id: power.select.value };
      if (useScene.input.checked) {
        if (!scene.select.value) throw "Choose the scene the rule switches to.";
        rule.scene = { id: scene.select.value, transition: transition.select.value, ms: 500 };
      }
      if (useCue.input.checked) rule.stage = { cue: cue.input.value.trim(), at: at.select.value };
      if (!rule.power && !rule.scene && !rule.stage) throw "Choose at least one thing the rule does.";
      const seconds = Number(cooldown.input.value);
      if (!Number.isFinite(seconds) || seconds < 0) throw "The cool-down must be a number of seconds.";
      rule.cooldownMs = Math.round(seconds * 1000);
      return rule;
    },
  };
}
