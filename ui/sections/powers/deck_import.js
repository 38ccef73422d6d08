// Bringing in the battle deck's powers: what an import would bring, then the
// import itself, one step after another until the web service has copied
// everything and the studio has stored the new powers.
import { act, button, group, h, inlineNote, progressBar } from "../../components/index.js";
import { powersProxy } from "./proxy.js";

export function deckImportPart() {
  const note = inlineNote({ id: "battles-note" });
  const found = h("p", { id: "battles-found", class: "muted" }, "Sign in to bring in your battle deck's powers.");
  const look = button("Look at my battle deck", { id: "battles-look" });
  const bring = button("Bring them in", { id: "battles-import" });
  const progress = progressBar("Copying", { id: "battles-progress" });
  bring.disabled = true;

  look.addEventListener("click", () => act(look, note, async () => {
    const what = await powersProxy.battlesFound();
    if (!what.linked) {
      found.textContent = what.reconnect ? "Link your battle deck again to bring it in." : "No battle deck is linked to your account.";
      bring.disabled = true;
      return;
    }
    found.textContent = `${what.powers} powers, ${what.sounds} sounds and ${what.videos} videos${what.layout ? ", and the deck's layout" : ""}.`;
    bring.disabled = false;
  }));

  bring.addEventListener("click", () => act(bring, note, async () => {
    for (;;) {
      const step = await powersProxy.battlesImport();
      progress.set(step.total ? Math.round((100 * step.copied) / step.total) : 0);
      if (step.remaining === 0 || step.done) {
        progress.set(null);
        note.info(step.failed.length ? `Brought in; these could not be copied: ${step.failed.join(", ")}` : "Brought in.");
        return;
      }
    }
  }));

  return { element: group("Battle deck", found, h("div", { class: "row" }, look, bring), progress.element, note.element) };
}
