// Remote support's fix sessions as the main window meets them: support's
// lines ("Support is checking your setup", "Changed: …" with an Undo button,
// "Undone: …"), and the question whether support may make the change it
// holds. Mounted for the whole life of the main window, so a question is
// never missed behind another tab.
import { act, button, fill, h, inlineNote } from "../components/index.js";
import { Cleanup } from "../lib/bridge.js";
import { frameProxy } from "./proxy.js";

// The newest lines are kept; older ones go so the panel stays small.
const KEEP_LINES = 20;

function undoButton(line, note) {
  const undo = button("Undo", { id: `fix-undo-${line.sid}-${line.undo}`, label: `Undo: ${line.text}` });
  undo.addEventListener("click", async () => {
    // null on success: the "Undone: …" line follows as its own event.
    const done = await act(undo, note, async () => (await frameProxy.undoFix(line.sid, line.undo), true));
    if (done) undo.remove();
  });
  return undo;
}

export function mountFixSession(root) {
  const cleanup = new Cleanup();
  const note = inlineNote({ id: "fix-note" });
  const lines = h("ul", { class: "fix-lines", id: "fix-lines", "aria-label": "What support did" });
  const question = h("div", { class: "fix-question row", id: "fix-question", tabindex: "-1", hidden: true });
  const close = button("Hide", { id: "fix-hide", label: "Hide support's lines" });
  const panel = h("aside", { class: "fix-session", id: "fix-session", "aria-label": "Remote support", hidden: true },
    h("div", { class: "row" }, h("strong", {}, "Remote support"), h("span", { class: "spacer" }), close),
    question, lines, note.element);
  // An open question stays: only support's lines can be put away.
  close.addEventListener("click", () => (panel.hidden = question.hidden));
  root.append(panel);

  const addLine = (line) => {
    const row = h("li", { class: "fix-line" }, h("span", { class: "fix-text" }, line.text));
    if (Number.isInteger(line.undo)) row.append(undoButton(line, note));
    lines.append(row);
    while (lines.children.length > KEEP_LINES) lines.firstElementChild.remove();
    panel.hidden = false;
  };

  const answer = (send, control) => act(control, note, async () => {
    await send();
    question.hidden = true;
  });
  const ask = ({ n }) => {
    if (n === null || n === undefined) {
      question.hidden = true;
      return;
    }
    const approve = button("Allow", { id: "fix-approve", kind: "primary" });
    const decline = button("Don't allow", { id: "fix-decline" });
    approve.addEventListener("click", () => answer(frameProxy.approveFix, approve));
    decline.addEventListener("click", () => answer(frameProxy.declineFix, decline));
    fill(question, h("span", { role: "alert" }, "Support wants to change a setting on this computer."), approve, decline);
    question.hidden = false;
    panel.hidden = false;
    // The question comes while the person may be typing (often to support
    // itself): it never takes the keyboard from them, and never puts it on
    // Allow, where their next space would allow the change unread. With
    // nothing in use, the question itself takes the keyboard, one Tab from
    // its buttons.
    if (!document.activeElement || document.activeElement === document.body) question.focus();
  };

  cleanup.hear(frameProxy.onFixLine, addLine);
  cleanup.hear(frameProxy.onFixAsked, ask);
  cleanup.hear(frameProxy.onFixEnded, () => (question.hidden = true));
  return () => {
    cleanup.run();
    panel.remove();
  };
}
