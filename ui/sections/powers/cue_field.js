// The Stage cue of a rule: typed, or picked from the cues the linked Stage
// machine offers; "Try the cue" sends it as a test and shows the Stage's
// answer with how long it took.
import { act, button, fill, h, inlineNote, textField, uid } from "../../components/index.js";
import { powersProxy } from "./proxy.js";
import { stageCues } from "../../lib/stage_cues.js";

// How long the page waits for the Stage's answer before saying it has none.
const ANSWER_MS = 10000;

const ms = (value) => `${Math.round(value * 10) / 10} ms`;

export function ackText(ack) {
  if (!ack.ok) return ack.why ? `The Stage refused the cue: ${ack.why}` : "The Stage refused the cue.";
  const times = [
    typeof ack.link_ms === "number" ? `${ms(ack.link_ms)} there and back` : null,
    typeof ack.gk_ms === "number" ? `${ms(ack.gk_ms)} on the Stage` : null,
  ].filter(Boolean);
  return times.length ? `The Stage took the cue: ${times.join(", ")}.` : "The Stage took the cue.";
}

// `at()` gives when the cue starts ("now", "beat" or "bar").
export function cueField(at) {
  const field = textField("Cue", { id: "rule-cue" });
  const choices = h("datalist", { id: uid("stage-cues") });
  field.input.setAttribute("list", choices.id);
  const offered = h("p", { id: "rule-cue-offered", class: "muted" });
  const showCues = async () => {
    const cues = await stageCues();
    fill(choices, cues.map((cue) => h("option", { value: cue.id }, cue.label)));
    offered.textContent = cues.length ? `The Stage offers ${cues.map((cue) => cue.label).join(", ")}.`
      : "Link a Stage machine to pick from its cues.";
  };
  field.input.addEventListener("focus", showCues);
  showCues();
  // A catalogue that comes while the form shows; the form gone, it stops listening.
  const stopHearing = powersProxy.onStageCatalog(() => (offered.isConnected ? showCues() : stopHearing()));

  const note = inlineNote({ id: "rule-cue-note" });
  const tryIt = button("Try the cue", { id: "rule-cue-try" });
  tryIt.addEventListener("click", () => act(tryIt, note, async () => {
    // The answer to this cue is the next one the Stage sends.
    let stop = null;
    const answered = new Promise((done) => {
      stop = powersProxy.onCueAnswered(done);
    });
    try {
      await powersProxy.sendCue(field.input.value.trim(), at());
      note.info("Sent; waiting for the Stage's answer…");
      const ack = await Promise.race([answered, new Promise((done) => setTimeout(done, ANSWER_MS, null))]);
      note.info(ack ? ackText(ack) : "The Stage has not answered.");
    } finally {
      stop();
    }
  }));

  return {
    element: h("div", { class: "stack" }, h("div", { class: "row" }, field.element, tryIt), choices, offered, note.element),
    input: field.input,
  };
}
