// A viewer's clip, as the web service knows it: asked with `live_gifter`
// for a viewer whose TikTok user id came with the event, and made with
// `live_generate` when there is none yet and the viewer's handle and photo
// are known.
import { act, button, h, inlineNote } from "../../components/index.js";
import { chatProxy } from "./proxy.js";

const STATUS = { ready: "Their clip is ready", queued: "Their clip waits its turn", processing: "Their clip is being made" };

function gifterText(gifter) {
  return `${STATUS[gifter.status] ?? `Their clip: ${gifter.status}`}.`;
}

// The controls for one sender ({userId, handle, avatar}); nothing without a user id.
export function gifterPart(sender, name) {
  if (!sender?.userId) return null;
  const note = inlineNote();
  const ask = button("Their clip", { label: `The clip of ${name}` });
  const make = button("Make their clip", { label: `Make a clip of ${name}` });
  make.hidden = true;

  ask.addEventListener("click", () => act(ask, note, async () => {
    const gifter = await chatProxy.gifter(sender.userId, sender.handle);
    make.hidden = !!gifter || !sender.avatar || !sender.handle;
    note.info(gifter ? gifterText(gifter) : "They have no clip yet.");
  }));
  make.addEventListener("click", () => act(make, note, async () => {
    const queued = await chatProxy.generate({
      tiktokUserId: sender.userId, uniqueId: sender.handle, nickname: name, avatarUrl: sender.avatar });
    make.hidden = true;
    note.info(queued.reused ? "Their clip was made before: it is in your library." : "Their clip is on its way to your library.");
  }));
  return h("span", { class: "chat-gifter" }, ask, make, note.element);
}
