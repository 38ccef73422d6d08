// The support chat's conversation: one row a message, the streamer's own on
// the right, pictures fetched through the studio (support_image) since the
// page cannot reach the maker's site itself.
import { fill, h } from "../../components/index.js";
import { supportProxy } from "./proxy.js";

function picture(link, urls) {
  const image = h("img", { class: "support-picture", alt: "Photo" });
  supportProxy.image(link).then((bytes) => {
    const url = URL.createObjectURL(new Blob([bytes]));
    urls.push(url);
    image.src = url;
  }, () => image.replaceWith(h("span", { class: "note note-error" }, "Could not load that photo.")));
  return image;
}

export function messageList() {
  const element = h("ol", { class: "support-messages", id: "support-messages", "aria-label": "Conversation with support", "aria-live": "polite" });
  let urls = [];
  const free = () => urls.splice(0).forEach((url) => URL.revokeObjectURL(url));
  return {
    element,
    show(messages) {
      free();
      if (!messages.length) return fill(element, h("li", { class: "list-empty" }, "No messages yet. Write to support below."));
      fill(element, messages.map((message) => h("li", {
        class: message.mine ? "support-message mine" : "support-message theirs",
        dataset: { id: message.id },
      }, h("span", { class: "support-who" }, message.mine ? "You" : "Support"),
      message.image ? picture(message.image, urls) : h("span", { class: "support-text" }, message.text))));
      element.lastElementChild?.scrollIntoView({ block: "nearest" });
    },
    stop: free,
  };
}
