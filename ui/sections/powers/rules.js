// Stage rules: the list with each rule's trigger, what it does and its
// cool-down; a rule is added or edited in the form below the list, and the
// whole list is saved at once (the studio keeps all of it or none).
import { act, button, confirmDialog, group, h, inlineNote, listView, toggle } from "../../components/index.js";
import { powersProxy } from "./proxy.js";
import { ruleForm, TRIGGERS } from "./rules_form.js";

function whenText(when) {
  const label = TRIGGERS.find((t) => t.value === when.kind)?.label ?? when.kind;
  const details = Object.entries(when).filter(([key]) => key !== "kind").map(([key, value]) => `${key} ${value}`);
  return details.length ? `${label} (${details.join(", ")})` : label;
}

function doesText(rule, powerName) {
  return [
    rule.power ? `fire ${powerName(rule.power.id)}` : null,
    rule.scene ? `switch to ${rule.scene.id}` : null,
    rule.stage ? `Stage cue ${rule.stage.cue}` : null,
  ].filter(Boolean).join(", ");
}

export function rulesPart() {
  const note = inlineNote({ id: "rules-note" });
  const list = listView("Stage rules", { id: "rules-list", empty: "No stage rules yet." });
  const form = ruleForm();
  const formTitle = h("h3", { id: "rule-form-title" }, "New rule");
  const keep = button("Add rule", { id: "rule-keep" });
  const cancel = button("New rule", { id: "rule-new" });
  const save = button("Save rules", { id: "rules-save", kind: "primary" });
  const dirty = h("span", { id: "rules-unsaved", class: "muted", hidden: true }, "Not saved yet");
  let rules = [];
  let powers = [];
  let editing = null;
  const powerName = (id) => powers.find((p) => p.id === id)?.name ?? id;

  const changed = () => {
    dirty.hidden = false;
    show();
  };

  function edit(index) {
    editing = index;
    form.show(index === null ? null : rules[index]);
    formTitle.textContent = index === null ? "New rule" : `Editing ${rules[index].id}`;
    keep.textContent = index === null ? "Add rule" : "Keep changes";
  }

  function row(rule, index) {
    const on = toggle(`Rule ${rule.id} on`, { checked: rule.on, onchange: (value) => {
      rule.on = value;
      changed();
    } });
    const change = button("Edit", { label: `Edit rule ${rule.id}` });
    change.addEventListener("click", () => edit(index));
    const remove = button("Delete", { kind: "danger", label: `Delete rule ${rule.id}` });
    remove.addEventListener("click", async () => {
      if (!(await confirmDialog("Delete rule", `Delete the rule ${rule.id}?`, "Delete"))) return;
      rules.splice(index, 1);
      if (editing === index) edit(null);
      changed();
    });
    return h("div", { class: "rule-row", "data-rule": rule.id },
      on.element, h("span", { class: "rule-when" }, whenText(rule.when)), h("span", { class: "muted" }, "→"),
      h("span", { class: "rule-does" }, doesText(rule, powerName)),
      h("span", { class: "muted" }, `wait ${(rule.cooldownMs ?? 3000) / 1000} s`), h("span", { class: "spacer" }), change, remove);
  }

  function show() {
    list.show(rules, row);
  }

  keep.addEventListener("click", () => act(keep, note, async () => {
    const taken = new Set(rules.map((r) => r.id));
    let id = editing === null ? null : rules[editing].id;
    if (id === null) for (let n = rules.length + 1; !id || taken.has(id); n++) id = `rule-${n}`;
    const rule = form.read(id, editing === null ? true : rules[editing].on);
    if (editing === null) rules.push(rule);
    else rules[editing] = rule;
    edit(null);
    changed();
  }));
  cancel.addEventListener("click", () => edit(null));
  save.addEventListener("click", () => act(save, note, async () => {
    await powersProxy.setRules(rules);
    await load();
  }));

  async function load() {
    try {
      rules = await powersProxy.rules();
      dirty.hidden = true;
      show();
    } catch (failure) {
      note.error(failure);
    }
  }
  edit(null);

  return {
    element: group("Stage rules", list.element, formTitle, form.element, h("div", { class: "row" }, keep, cancel),
      h("div", { class: "row" }, save, dirty), note.element),
    load,
    setPowers(list) {
      powers = list;
      form.setPowers(list);
      show();
    },
  };
}
