// The guided set-up of LIVE Zovuzo: the phase the studio's flow is in
// ("tls-phase") with what the user must do there, every step it reports
// ("tls-progress"), the tests and the fix check with their results. The flow
// keeps its place in a file, so a set-up left half-way is offered again.
import { act, button, fill, group, h, inlineNote, listView } from "../../components/index.js";
import { setupProxy } from "./proxy.js";

// What each phase asks of the user, and the answers it takes.
const PHASES = {
  detect: { text: "Looking for LIVE Zovuzo on this computer…", answers: [] },
  missing: {
    text: "LIVE Zovuzo is not installed on this computer. On Linux it is usually missing: get it from its download page.",
    answers: [["get", "Get LIVE Zovuzo", "primary"]],
  },
  installing: {
    text: "Install LIVE Zovuzo from the page that opened. The set-up goes on by itself once it is installed.",
    answers: [["open_page", "Open the download page again"], ["skip", "Skip"]],
  },
  first_run: {
    text: "Open LIVE Zovuzo once and close it again, so that it makes its settings.",
    answers: [["open_app", "Open LIVE Zovuzo", "primary"]],
  },
  old: { text: "LIVE Zovuzo needs an update.", answers: [["get", "Update", "primary"]] },
  updating: { text: "LIVE Zovuzo is updating…", answers: [] },
  live: { text: "Finish your LIVE first. The set-up goes on by itself when it is over.", answers: [] },
  apply: { text: "Setting LIVE Zovuzo up to use the studio's camera…", answers: [] },
  check: {
    text: "LIVE Zovuzo is open. Do you see the studio's camera in it?",
    answers: [["yes", "Yes, I see it", "primary"], ["no", "No"], ["retry", "Start again"], ["leave", "Leave"]],
  },
  tests: {
    text: "Try the tests: each one plays something on the camera for you to see in LIVE Zovuzo.",
    answers: [["next", "Next", "primary"], ["skip", "Skip the tests"], ["leave", "Leave"]],
    tests: true,
  },
  confirm: { text: "Does everything work?", answers: [["yes", "Yes", "primary"], ["no", "No"], ["leave", "Leave"]] },
  pick: { text: "What does not work? The studio checks it and tries to fix it.", answers: [["leave", "Leave"]], picks: true },
  fix: { text: "Checking the fix…", answers: [["leave", "Leave"]] },
  reported: { text: "We sent the problem to support. They will get back to you.", answers: [["yes", "OK", "primary"]] },
  failed: { text: "The set-up could not go on.", answers: [["retry", "Try again", "primary"]] },
  done: { text: "LIVE Zovuzo is set up.", answers: [] },
};

const TESTS = [["ai", "An AI clip"], ["gift", "A gift"], ["battle", "A battle"]];
const PICKS = [["camera", "The camera"], ["ai", "AI clips"], ["gift", "Gifts"], ["battle", "Battles"], ["sound", "Sound"]];
const STEP_STATES = { active: "…", done: "done", skipped: "skipped", failed: "failed" };

function testText(result) {
  if (result.skipped) return "Skipped: a battle is on the stage.";
  if (!result.pushed) return "It did not start.";
  if (!result.consumer) return "Nothing is reading the camera.";
  if (result.onScreen === false) return "It did not show in LIVE Zovuzo.";
  return "It works.";
}

export function liveZovuzoPart(cleanup) {
  const note = inlineNote({ id: "tls-note" });
  const phaseText = h("p", { id: "tls-phase", role: "status" }, "Get LIVE Zovuzo ready to use the studio's camera.");
  const phaseLine = h("p", { id: "tls-line", class: "note note-error", hidden: true });
  const answers = h("div", { class: "row", id: "tls-answers" });
  const extra = h("div", { class: "stack", id: "tls-extra" });
  const steps = listView("Set-up steps", { id: "tls-steps", empty: "No steps yet." });
  const start = button("Set up LIVE Zovuzo", { id: "tls-start", kind: "primary" });
  const element = group("LIVE Zovuzo", phaseText, phaseLine, h("div", { class: "row" }, start), answers, extra,
    steps.element, note.element);
  const reports = new Map();

  // The flow runs on its own thread: its phase events may come before the
  // start's answer, and then they are newer than the phase it answers.
  let phaseEvents = 0;
  const begin = () => act(start, note, async () => {
    const before = phaseEvents;
    const phase = await setupProxy.tlsStart();
    if (phaseEvents === before) showPhase({ phase });
  });
  start.addEventListener("click", begin);

  function answerButton([action, text, kind]) {
    const control = button(text, { id: `tls-${action}`, kind });
    control.addEventListener("click", () => act(control, note, () => setupProxy.tlsAction(action)));
    return control;
  }

  function resultRow(id, text, run) {
    const result = h("span", { class: "muted", id: `${id}-result` });
    const control = button(text, { id });
    control.addEventListener("click", async () => {
      result.textContent = "…";
      const answer = await act(control, note, run);
      result.textContent = answer ?? "";
    });
    return h("div", { class: "row" }, control, result);
  }

  function showPhase({ phase, line = "", version = "" }) {
    const shown = PHASES[phase] ?? { text: phase, answers: [] };
    element.dataset.phase = phase;
    phaseText.textContent = version && phase !== "missing" ? `${shown.text} (LIVE Zovuzo ${version})` : shown.text;
    phaseLine.hidden = !line;
    phaseLine.textContent = line;
    start.hidden = phase !== "done";
    start.textContent = phase === "done" ? "Set up again" : "Set up LIVE Zovuzo";
    fill(answers, shown.answers.map(answerButton));
    fill(extra,
      shown.tests && TESTS.map(([kind, text]) => resultRow(`tls-test-${kind}`, `Test: ${text}`,
        async () => testText(await setupProxy.tlsTest(kind)))),
      shown.picks && PICKS.map(([pick, text]) => resultRow(`tls-fix-${pick}`, text, async () => {
        const fixed = await setupProxy.tlsFix(pick);
        return fixed.ok ? "Fixed." : fixed.reported ? "Not fixed yet: support has the details." : "Not fixed yet.";
      })));
  }

  function showStep({ step, status, detail }) {
    reports.set(step, { step, status, detail });
    steps.show([...reports.values()], (report) => h("span", { id: `tls-step-${report.step}`, "data-status": report.status },
      report.detail || report.step.replaceAll("_", " "), " ", h("span", { class: "muted" }, STEP_STATES[report.status] ?? report.status)));
  }

  cleanup.hear(setupProxy.onTlsPhase, (event) => {
    phaseEvents++;
    showPhase(event);
  });
  cleanup.hear(setupProxy.onTlsProgress, showStep);
  steps.show([], () => "");
  // A set-up left half-way goes on from where it stopped.
  setupProxy.tlsResume().then((saved) => {
    if (!saved?.phase) return;
    phaseText.textContent = "You started setting up LIVE Zovuzo earlier.";
    start.textContent = "Continue the set-up";
  }, () => {});
  return { element };
}
