// The cues the linked Stage machine offers for studio triggers: from its
// catalogue ("stage-link://catalog") once one arrives, and until then from
// the cue keys the studio published for it when its last catalogue came.
import { libProxy } from "./proxy.js";

const CUE_KEY = "live:cue:";
let cues = null;

libProxy.onStageCatalog((catalog) => {
  cues = (catalog?.keys ?? []).filter((key) => key.linkable === true).map(({ id, label }) => ({ id, label: label || id }));
});

// Gives [{id, label}]; empty while no Stage machine has sent its cues.
export async function stageCues() {
  if (cues) return cues;
  try {
    const items = await libProxy.triggers();
    if (cues) return cues;
    return items.filter((item) => item.id.startsWith(CUE_KEY)).map((item) => ({ id: item.id.slice(CUE_KEY.length), label: item.label }));
  } catch {
    return [];
  }
}
