// The support chat: the conversation with the maker's support staff, a text
// to send and a photo to attach. The studio checks texts and photos and
// words its refusals; the page shows them as they come.
import { act, button, h, inlineNote, textField } from "../../components/index.js";
import { Cleanup } from "../../lib/bridge.js";
import { supportProxy } from "./proxy.js";
import { reportUi } from "../../lib/support_ui.js";
import { clearUnread } from "../../frame/support_unread.js";
import { messageList } from "./messages.js";

export function mount(body) {
  const cleanup = new Cleanup();
  const messages = messageList();
  const note = inlineNote({ id: "support-note" });
  const text = textField("Message", { id: "support-text", placeholder: "Write to support" });
  const send = button("Send", { id: "support-send", kind: "primary" });
  const photo = h("input", { type: "file", id: "support-photo", accept: "image/png,image/jpeg,image/webp,image/gif", hidden: true });
  const attach = button("Send a photo", { id: "support-attach" });

  // One history read at a time; asked again meanwhile (a message just sent),
  // it reads once more when the first is done, so the new message shows.
  let loading = null;
  let again = false;
  const readHistory = async () => {
    const history = await supportProxy.history();
    messages.show(history.messages);
    // The conversation is on screen: what support wrote counts as read.
    if (history.unread > 0) {
      await supportProxy.markRead();
      clearUnread();
    }
  };
  const load = () => {
    if (loading) {
      again = true;
      return loading;
    }
    loading = (async () => {
      do {
        again = false;
        await readHistory().catch((failure) => note.error(failure));
      } while (again);
      loading = null;
    })();
    return loading;
  };

  const sendText = () => act(send, note, async () => {
    await supportProxy.send(text.input.value);
    text.input.value = "";
    await load();
  });
  send.addEventListener("click", sendText);
  text.input.addEventListener("keydown", (event) => event.key === "Enter" && sendText());
  attach.addEventListener("click", () => photo.click());
  photo.addEventListener("change", () => {
    const file = photo.files[0];
    photo.value = "";
    if (file) act(attach, note, async () => (await supportProxy.sendPhoto(file), await load()));
  });

  body.append(h("div", { class: "support-chat" }, messages.element,
    h("div", { class: "row support-compose" }, text.element, send, attach, photo), note.element));
  cleanup.add(messages.stop);
  cleanup.hear(supportProxy.onUnread, (count) => count > 0 && load());
  load();
  reportUi({ chatOpen: true });
  return () => {
    reportUi({ chatOpen: false });
    cleanup.run();
  };
}
