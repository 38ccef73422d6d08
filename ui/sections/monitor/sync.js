// The stage settings' copy on the web service: whether it is up to date,
// "Sync now", and undoing a change support staff made there.
import { act, button, h, inlineNote } from "../../components/index.js";
import { monitorProxy } from "./proxy.js";

// The snapshot's sync flags in words.
export function syncText(snapshot) {
  if (snapshot.support) return "Support changed these settings.";
  if (snapshot.refused) return "The web service refused these settings; your last changes were dropped.";
  if (snapshot.conflict) return "These settings were changed elsewhere; the web service's copy is shown.";
  return snapshot.synced ? "Saved to your account." : "Not saved to your account yet.";
}

export function syncPart() {
  const note = inlineNote({ id: "stage-sync-note" });
  const state = h("p", { id: "stage-sync-state", class: "muted", role: "status" });
  const sync = button("Sync now", { id: "stage-sync" });
  sync.addEventListener("click", () => act(sync, note, () => monitorProxy.sync()));
  const undo = button("Undo support's change", { id: "stage-support-undo", kind: "danger" });
  undo.hidden = true;
  undo.addEventListener("click", () => act(undo, note, () => monitorProxy.undoSupport()));
  return {
    element: h("div", { class: "stack" }, state, h("div", { class: "row" }, sync, undo), note.element),
    update(snapshot) {
      state.textContent = syncText(snapshot);
      undo.hidden = !snapshot.support;
    },
  };
}
