// The main window: the status line on top, the live output large on the
// left, and the sections beside it as tabs. A section popped out shows a
// short note here until its window closes ("popout://closed").
import { act, button, h, inlineNote } from "../components/index.js";
import { startLiveEvents } from "../lib/live_events.js";
import { startSoundFx } from "../lib/sound_fx.js";
import { startClipSound } from "../lib/clip_sound.js";
import { startDeck } from "../lib/deck_layout.js";
import { startPowerTriggers } from "../lib/power_triggers.js";
import { offerSamplePowers } from "../lib/sample_powers.js";
import { mountOutput } from "./output.js";
import { SectionView } from "./section_view.js";
import { SECTIONS } from "./sections.js";
import { mountStatusLine } from "./status_line.js";
import { mountFixSession } from "./fix_session.js";
import { mountUnread } from "./support_unread.js";
import { frameProxy } from "./proxy.js";
import { reportUi } from "../lib/support_ui.js";

export function mountStudio(root) {
  root.dataset.window = "main";
  mountStatusLine(root);
  const outputPane = h("div", { class: "output-pane" });
  const tabs = h("div", { class: "tabs", role: "tablist", "aria-label": "Sections" });
  const panels = h("div", { class: "panels" });
  const fixPane = h("div", { class: "fix-pane" });
  root.append(h("main", { class: "studio" }, outputPane, h("div", { class: "sections" }, fixPane, tabs, panels)));
  mountOutput(outputPane, { owner: true });
  startLiveEvents();
  startSoundFx();
  startClipSound();
  startDeck();
  startPowerTriggers();
  offerSamplePowers().catch(() => {});
  mountFixSession(fixPane);

  const popped = new Set();
  const views = new Map();
  let active = null;

  const tabFor = (name) => document.getElementById(`tab-${name}`);

  function render(name) {
    const view = views.get(name);
    if (!popped.has(name)) return view.mount({ window: "main", popped: false });
    const show = button(`Show the ${view.section.title} window`, { id: `popout-show-${name}` });
    const note = inlineNote();
    show.addEventListener("click", () => act(show, note, () => frameProxy.openPopout(name)));
    view.showAway(h("div", { class: "empty-state" },
      h("p", {}, `${view.section.title} is open in its own window. Close that window to bring it back here.`), show, note.element));
  }

  async function select(name, { focus = false } = {}) {
    if (active === name) return;
    if (active && !(await views.get(active).mayLeave())) {
      tabFor(active).focus();
      return;
    }
    if (active) {
      views.get(active).unmount();
      views.get(active).element.hidden = true;
      tabFor(active).setAttribute("aria-selected", "false");
      tabFor(active).tabIndex = -1;
    }
    active = name;
    const tab = tabFor(name);
    tab.setAttribute("aria-selected", "true");
    tab.tabIndex = 0;
    if (focus) tab.focus();
    views.get(name).element.hidden = false;
    // Each section opens at its top, not where the one before was scrolled.
    panels.scrollTop = 0;
    render(name);
    reportUi({ page: name });
  }

  for (const section of SECTIONS) {
    const note = inlineNote();
    const popout = button("Pop out", { id: `popout-${section.name}`, label: `Pop out ${section.title}` });
    popout.addEventListener("click", async () => {
      const done = await act(popout, note, async () => (await frameProxy.openPopout(section.name), true));
      if (!done) return;
      popped.add(section.name);
      if (active === section.name) render(section.name);
    });
    const view = new SectionView(section, { headerExtras: section.popout === false ? [] : [popout, note.element] });
    view.element.hidden = true;
    view.element.setAttribute("role", "tabpanel");
    view.element.setAttribute("aria-labelledby", `tab-${section.name}`);
    views.set(section.name, view);
    panels.append(view.element);
    tabs.append(h("button", {
      type: "button", role: "tab", id: `tab-${section.name}`, class: section.load ? "tab" : "tab tab-later",
      "aria-controls": `section-${section.name}`, "aria-selected": "false", tabindex: "-1",
      onclick: () => select(section.name),
    }, section.title));
  }

  // Arrow keys move between tabs, as in any tab strip.
  tabs.addEventListener("keydown", (event) => {
    const step = { ArrowRight: 1, ArrowDown: 1, ArrowLeft: -1, ArrowUp: -1 }[event.key];
    const at = SECTIONS.findIndex((section) => section.name === active);
    if (step) select(SECTIONS[(at + step + SECTIONS.length) % SECTIONS.length].name, { focus: true });
    else if (event.key === "Home") select(SECTIONS[0].name, { focus: true });
    else if (event.key === "End") select(SECTIONS[SECTIONS.length - 1].name, { focus: true });
    else return;
    event.preventDefault();
  });

  mountUnread(tabFor("support"));

  frameProxy.onPopoutClosed((name) => {
    if (!popped.delete(name)) return;
    if (active === name) render(name);
  });

  select(SECTIONS[0].name);
  frameProxy.popouts().then((names) => {
    for (const name of names) popped.add(name);
    if (popped.has(active)) render(active);
  }, () => {});
}
