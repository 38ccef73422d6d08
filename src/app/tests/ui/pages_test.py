"""Every section as a new streamer meets it, with the keyboard, the mouse,
long and odd text and pop-outs: no control that takes the focus moves the
window, Enter answers each dialog once, a name longer than its field keeps is
cut with a word beside the field, a refusal shows beside its switch and in
view and goes at the next action that works, a section opens at its top,
pop-outs start with the feed the main window holds, a viewer's name with a
right-to-left mark leaves the studio's words in order, and the status line
keeps its words at the window's smallest size."""
import unittest

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys

from studio_ui import StudioTest

RLO = "\u202e"
LONG = "Lorem ipsum dolor " * 600  # over 10,000 characters

# The sections of the main window, by name.
_SECTIONS = "return [...document.querySelectorAll('[role=tab]')].map((tab) => tab.id.slice('tab-'.length));"

# Where the window stands: it never scrolls, and what it holds never grows past it.
_WINDOW = """
const root = document.scrollingElement ?? document.documentElement;
return {scroll: [scrollX, scrollY, root.scrollLeft, root.scrollTop, document.body.scrollLeft, document.body.scrollTop],
        size: [innerWidth, innerHeight], content: [root.scrollWidth, root.scrollHeight]};
"""

# Focuses every control of a section that the keyboard reaches, one after another, and gives the ones after
# whose focus the window had moved or grown.
_FOCUS_ALL = """
const [name] = arguments;
const root = document.scrollingElement ?? document.documentElement;
const place = () => [scrollX, scrollY, root.scrollLeft, root.scrollTop, document.body.scrollLeft, document.body.scrollTop,
                     root.scrollWidth > innerWidth, root.scrollHeight > innerHeight].join();
const still = place();
const controls = [...document.querySelectorAll(`#section-${name} :is(a[href], button, input, select, textarea, [tabindex])`)]
  .filter((control) => !control.disabled && control.tabIndex >= 0 && control.getClientRects().length);
const moved = [];
for (const control of controls) {
  control.focus();
  if (place() !== still) {
    moved.push(`${control.id || control.getAttribute("aria-label") || control.textContent.trim().slice(0, 30)}: ${place()}`);
    window.scrollTo(0, 0);
    root.scrollTop = root.scrollLeft = document.body.scrollTop = document.body.scrollLeft = 0;
  }
}
return {count: controls.length, moved};
"""

# Focuses the control before `css` in the section's keyboard order, for a real Tab onto it.
_FOCUS_BEFORE = """
const [css] = arguments;
const target = document.querySelector(css);
const controls = [...target.closest("section").querySelectorAll(":is(a[href], button, input, select, textarea, [tabindex])")]
  .filter((control) => !control.disabled && control.tabIndex >= 0 && control.getClientRects().length);
controls[controls.indexOf(target) - 1].focus();
"""

# Text put in a field as a paste puts it.
_PASTE = """
const [css, text] = arguments;
const field = document.querySelector(css);
field.focus();
field.value = text;
field.dispatchEvent(new InputEvent("input", {bubbles: true, inputType: "insertFromPaste", data: text}));
"""

# Whether the word is drawn left to right in the first of the rows that holds it: its first letter left of
# its last (None when no row holds it).
_IN_ORDER = """
const [css, word] = arguments;
for (const row of document.querySelectorAll(css)) {
  const walker = document.createTreeWalker(row, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const at = node.data.indexOf(word);
    if (at < 0) continue;
    const left = (i) => {
      const range = document.createRange();
      range.setStart(node, i);
      range.setEnd(node, i + 1);
      return range.getBoundingClientRect().left;
    };
    return left(at) < left(at + word.length - 1);
  }
}
return null;
"""

_DIALOGS = "return document.querySelectorAll('dialog').length;"
_BOX = "const box = document.querySelector(arguments[0]).getBoundingClientRect(); return [box.left, box.top, box.right, box.bottom];"
_SAID = "return [...document.querySelectorAll('.status-value')].every((value) => value.textContent !== '…');"
_CUT_OFF = """
return [...document.querySelectorAll('.status-value')].filter((value) => value.scrollWidth > value.clientWidth + 1)
  .map((value) => `${value.id}: ${value.textContent}`);
"""


class PagesTest(StudioTest):
    def open_section(self, name):
        studio = self.studio
        studio.click(f"#tab-{name}")
        studio.wait(f"the {name} section", lambda: studio.driver.execute_script(
            f"return document.querySelector('#section-{name} .section-body')?.childElementCount > 0"))

    def window_place(self):
        return self.studio.driver.execute_script(_WINDOW)

    def send_event(self, kind, **fields):
        studio = self.studio
        self.open_section("events")
        studio.choose("#events-kind", {"gift": "Gift", "chat": "Comment"}[kind])
        for field, value in fields.items():
            studio.driver.execute_script(_PASTE, f"#events-{field}", value)
        studio.click("#events-send")

    def test_focus_on_any_control_of_any_section_moves_no_window(self):
        studio = self.studio
        still = self.window_place()
        self.assertEqual(still["scroll"], [0] * 6)
        self.assertLessEqual(still["content"][1], still["size"][1])
        for name in studio.driver.execute_script(_SECTIONS):
            with self.subTest(section=name):
                self.open_section(name)
                focused = studio.driver.execute_script(_FOCUS_ALL, name)
                self.assertGreater(focused["count"], 0)
                self.assertEqual(focused["moved"], [])
                self.assertEqual(self.window_place(), still)
        # Tab pressed onto the switches seen moving the window.
        for name, switch in (("setup", "#follow-on"), ("powers", "#powers-new-large")):
            with self.subTest(switch=switch):
                self.open_section(name)
                studio.element(f"label[for={switch[1:]}]")
                studio.driver.execute_script(_FOCUS_BEFORE, switch)
                ActionChains(studio.driver).send_keys(Keys.TAB).perform()
                self.assertEqual(studio.driver.execute_script("return '#' + document.activeElement.id"), switch)
                self.assertEqual(self.window_place(), still)

    def test_each_section_opens_at_its_top(self):
        studio = self.studio
        self.open_section("setup")
        studio.driver.execute_script("document.querySelector('.panels').scrollTop = 100000;")
        self.assertGreater(studio.driver.execute_script("return document.querySelector('.panels').scrollTop"), 0)
        self.open_section("powers")
        self.assertEqual(studio.driver.execute_script("return document.querySelector('.panels').scrollTop"), 0)

    def test_enter_answers_each_dialog_once(self):
        studio = self.studio
        studio.invoke("power_save", {"powers": [{"id": "boom", "name": "Boom", "kind": "card", "design": "x2", "ms": 6000,
                                                 "at": [0.5, 0.5], "size": 0.9, "entry": "none"}]})
        studio.invoke("stage_rules_set", {"rules": [{"id": "big-gift", "when": {"kind": "gift"}, "power": {"id": "boom"}}]})
        self.open_section("setup")
        sources = len(studio.invoke("setup_state")["sources"])
        studio.click("#source-add")
        source = studio.wait("the new source", lambda: (found := studio.invoke("setup_state")["sources"])[sources:] and found[-1])
        row = f"[data-source='{source['id']}']"

        # The name dialog: a pasted name longer than a source keeps is cut with a word, and Enter saves it once.
        studio.click(f"{row} button[aria-label^=Rename]")
        studio.driver.execute_script(_PASTE, "dialog input", LONG)
        studio.wait_text("Cut to 40 characters", "dialog")
        studio.element("dialog input").send_keys(Keys.ENTER)
        self.assertEqual(studio.driver.execute_script(_DIALOGS), 0)
        studio.wait("the name saved", lambda: any(s["id"] == source["id"] and s.get("name") == LONG[:40]
                                                  for s in studio.invoke("setup_state")["sources"]))
        self.assertEqual(studio.driver.execute_script(_DIALOGS), 0)

        # The questions: Enter on the button that has the focus (Cancel, as they open) answers once.
        for section, opener, kept in (("setup", f"{row} button[aria-label^=Remove]", f"{row}"),
                                      ("powers", "[data-power=boom] button[aria-label='Remove Boom']", "[data-power=boom]"),
                                      ("powers", "[data-rule=big-gift] button[aria-label^=Delete]", "[data-rule=big-gift]")):
            with self.subTest(dialog=opener):
                self.open_section(section)
                studio.click(opener)
                studio.element("dialog #dialog-cancel")
                ActionChains(studio.driver).send_keys(Keys.ENTER).perform()
                self.assertEqual(studio.driver.execute_script(_DIALOGS), 0)
                studio.element(kept)
        studio.invoke("setup_source_forget", {"id": source["id"]})

    def test_a_name_longer_than_its_field_keeps_is_cut_with_a_word(self):
        studio = self.studio
        for section, field, limit in (("powers", "#powers-new-name", 24), ("phones", "#guest-name", 40),
                                      ("events", "#events-user", 200), ("create", "#create-name", 200)):
            with self.subTest(field=field):
                self.open_section(section)
                studio.element(field)
                studio.driver.execute_script(_PASTE, field, LONG)
                studio.wait_text(f"Cut to {limit} characters", f"{field}-limit")
                self.assertEqual(studio.attribute(field, "value"), LONG[:limit])

    def test_a_refusal_shows_beside_its_switch_in_view_and_goes_at_the_next_success(self):
        studio = self.studio
        self.open_section("sound")
        studio.flip("mixer-on")
        studio.wait("the mixer's answer", lambda: studio.driver.execute_script(
            "const note = document.querySelector('#sound-note'); return !note.hidden && note.textContent;"))
        left, top, right, bottom = studio.driver.execute_script(_BOX, "#sound-note")
        panel = studio.driver.execute_script(_BOX, ".panels")
        switch = studio.driver.execute_script(_BOX, "label[for=mixer-on]")
        self.assertTrue(panel[1] <= top and bottom <= panel[3], (top, bottom, panel))
        self.assertLess(top - switch[3], 60)

        # A rule kept without anything to do is refused; a power added after that clears the refusal.
        self.open_section("powers")
        studio.click("#rule-keep")
        studio.wait_text("Choose at least one thing the rule does.", "#rules-note")
        studio.type("#powers-new-name", "Spark")
        studio.click("#powers-add")
        studio.wait_text("Spark", "#powers-list")
        self.assertTrue(studio.driver.execute_script("return document.querySelector('#rules-note').hidden"))

    def test_popouts_show_the_events_the_main_window_holds_and_outside_names_turn_no_words(self):
        studio = self.studio
        self.send_event("chat", user="Mia", text="hello from before")
        studio.wait_text("Mia: hello from before", "#events-feed")
        self.send_event("gift", **{"user": f"{RLO}Rami", "gift-name": "Rose", "coins": "30", "count": "3"})
        studio.wait_text("sent 3 × Rose (30 coins)", "#events-feed")
        self.assertTrue(studio.driver.execute_script(_IN_ORDER, "#events-feed [data-kind=gift]", "sent"))
        self.assertTrue(studio.driver.execute_script(_IN_ORDER, "#events-feed [data-kind=gift]", "coins"))
        self.open_section("chat")
        studio.wait_text("hello from before", "#chat-list")
        self.assertTrue(studio.driver.execute_script(_IN_ORDER, "#chat-list [data-kind=gift]", "sent"))

        for section, list_css in (("chat", "#chat-list"), ("events", "#events-feed")):
            with self.subTest(popout=section):
                studio.window("main")
                studio.invoke("popout_open", {"section": section})
                studio.window(f"pop-{section}")
                studio.wait_text("hello from before", list_css)
                studio.wait_text("sent 3 × Rose (30 coins)", list_css)
                self.assertTrue(studio.driver.execute_script(_IN_ORDER, f"{list_css} [data-kind=gift]", "sent"))
                studio.close_window(f"pop-{section}")

    def test_the_status_line_keeps_its_words_at_the_smallest_window(self):
        studio = self.studio
        size = studio.driver.get_window_size()
        try:
            studio.driver.set_window_size(720, 480)
            studio.wait("the smallest window", lambda: studio.driver.execute_script("return innerWidth") <= 720)
            studio.wait("the status line's words", lambda: studio.driver.execute_script(_SAID))
            self.assertEqual(studio.driver.execute_script(_CUT_OFF), [])
        finally:
            studio.driver.set_window_size(size["width"], size["height"])


if __name__ == "__main__":
    unittest.main()
