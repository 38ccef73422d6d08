// The form of one stage rule: its trigger with the trigger's own values, up
// to three actions (a Stage cue, a power, a scene) and the cool-down. It
// reads into and out of the rule's stored form.
import { chooser, h, textField, toggle } from "../../components/index.js";
import { CUE_STARTS, STAGE_TRIGGERS, TRANSITIONS } from "../../lib/vocabularies.js";
import { powersProxy } from "./proxy.js";
import { cueField } from "./cue_field.js";
import { cooldownMsOf, TRIGGER_VALUES, whenOf } from "./rule_values.js";

export const TRIGGERS = STAGE_TRIGGERS.map(({ kind, label }) => ({ value: kind, label }));

export function ruleForm() {
  const trigger = chooser("When", { id: "rule-when", options: TRIGGERS, onchange: () => showValues() });
  const values = new Map();
  for (const [kind, list] of TRIGGER_VALUES)
    for (const { key, label } of list) values.set(`${kind}.${key}`, textField(label, { id: `rule-${kind}-${key}` }));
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
  const at = chooser("Cue starts", { id: "rule-cue-at", options: CUE_STARTS, value: "beat" });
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
      const when = whenOf(kind, (key) => values.get(`${kind}.${key}`).input.value);
      const rule = { id, on, when };
      if (usePower.input.checked) rule.power = { id: power.select.value };
      if (useScene.input.checked) {
        if (!scene.select.value) throw "Choose the scene the rule switches to.";
        rule.scene = { id: scene.select.value, transition: transition.select.value, ms: 500 };
      }
      if (useCue.input.checked) rule.stage = { cue: cue.input.value.trim(), at: at.select.value };
      if (!rule.power && !rule.scene && !rule.stage) throw "Choose at least one thing the rule does.";
      rule.cooldownMs = cooldownMsOf(cooldown.input.value);
      return rule;
    },
  };
}
