// A stage rule's typed values as the form reads them into the rule's stored
// form; what cannot be read throws the sentence the form shows.
import { STAGE_TRIGGERS } from "../../lib/vocabularies.js";

// Each trigger's values by its kind: [{key, label, type}] in the record's order.
export const TRIGGER_VALUES = new Map(STAGE_TRIGGERS.map(({ kind, values }) => [kind, values]));

function wholeNumber(text, label) {
  if (!/^\d+$/.test(text)) throw `${label} must be a whole number.`;
  return Number(text);
}

// The trigger of `kind` with the values typed; `typed(key)` gives a field's
// text, and an empty field leaves its key out.
export function whenOf(kind, typed) {
  const when = { kind };
  for (const { key, label, type } of TRIGGER_VALUES.get(kind) ?? []) {
    const text = typed(key).trim();
    if (text === "") continue;
    when[key] = type === "text" ? text : wholeNumber(text, label);
  }
  return when;
}

// The cool-down typed in seconds, in milliseconds.
export function cooldownMsOf(text) {
  const seconds = Number(text);
  if (!Number.isFinite(seconds) || seconds < 0) throw "The cool-down must be a number of seconds.";
  return Math.round(seconds * 1000);
}
