// Gift icons as the pages show them: `live_gifts` tells the gift's name,
// value and icon file for a gift id, once per id for the page's life. Ids
// are asked for together, at most 50 a call as the command allows. An ask
// that fails (signed out, offline) is not remembered: after signing in the
// same gift is asked about again.
import { assetUrl, h } from "../components/index.js";
import { libProxy } from "./proxy.js";

const MOST_PER_CALL = 50;
const known = new Map(); // id -> LiveGift, or null when the studio could not tell
const waiting = new Map(); // id -> [resolve]
let asking = false;

async function askAll() {
  if (asking) return;
  asking = true;
  try {
    while (waiting.size) {
      const ids = [...waiting.keys()].slice(0, MOST_PER_CALL);
      let gifts = null;
      try {
        gifts = await libProxy.liveGifts(ids);
      } catch {
        // Signed out or offline: the gift shows without its icon.
      }
      const byId = new Map((gifts ?? []).map((gift) => [gift.id, gift]));
      for (const id of ids) {
        const gift = byId.get(id) ?? null;
        if (gifts) known.set(id, gift);
        for (const resolve of waiting.get(id)) resolve(gift);
        waiting.delete(id);
      }
    }
  } finally {
    asking = false;
  }
}

// The gift's record, or null; asks the studio only for ids it has not asked about.
export function giftRecord(id) {
  if (!Number.isSafeInteger(id) || id <= 0) return Promise.resolve(null);
  if (known.has(id)) return Promise.resolve(known.get(id));
  return new Promise((resolve) => {
    if (!waiting.has(id)) waiting.set(id, []);
    waiting.get(id).push(resolve);
    queueMicrotask(askAll);
  });
}

// Puts the gift's icon into `holder` once it is known (nothing when it has none).
export function showGiftIcon(holder, id, name) {
  giftRecord(id).then((gift) => {
    if (!gift?.iconPath) return;
    holder.replaceChildren(h("img", { class: "gift-icon", src: assetUrl(gift.iconPath), alt: gift.name || name || "gift" }));
  });
}
