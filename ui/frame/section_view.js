// One section's place on a page: its root element, its header and its
// content, mounted from the section's module and unmounted when it leaves.
import { h } from "../components/index.js";

// A section module exports mount(body, context) and gives back a function
// that stops what it started (listeners, picture loops); that function's
// `mayLeave()`, when it has one, resolves false to keep the section shown
// (it asked about unsaved work, and the answer was to stay).
export class SectionView {
  constructor(section, { headerExtras = [] } = {}) {
    this.section = section;
    this.body = h("div", { class: "section-body" });
    this.header = h("header", { class: "section-header" }, h("h1", { id: `title-${section.name}` }, section.title), ...headerExtras);
    this.element = h("section", {
      id: `section-${section.name}`,
      class: "section",
      "data-section": section.name,
      "aria-labelledby": `title-${section.name}`,
    }, this.header, this.body);
    this.stop = null;
    this.generation = 0;
  }

  async mount(context) {
    this.unmount();
    const generation = ++this.generation;
    const module = await this.section.load();
    // Unmounted or mounted again while the module loaded.
    if (generation !== this.generation) return;
    this.stop = module.mount(this.body, context);
  }

  async mayLeave() {
    return this.stop?.mayLeave ? this.stop.mayLeave() : true;
  }

  // Shows `content` in place of the section (it lives in another window).
  showAway(content) {
    this.unmount();
    this.body.append(content);
  }

  unmount() {
    this.generation++;
    const stop = this.stop;
    this.stop = null;
    stop?.();
    this.body.replaceChildren();
  }
}
