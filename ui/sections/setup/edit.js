// Editing one record of the edited source (its look, green key or follow)
// through the record's command: while a control moves the change shows on
// the output unsaved, and letting go saves it.
import { act } from "../../components/index.js";
import { call } from "../../lib/bridge.js";
import { latest } from "../../lib/latest.js";

export function sourceEdit(command, key, setup, note, initial) {
  const edit = { value: initial };
  const send = (save) => call(command, { [key]: edit.value, save, source: setup.editing() });
  edit.preview = latest(() => send(false));
  edit.commit = () => act(null, note, () => send(true));
  // Slider handlers: `change(value)` updates the record, then it is shown or saved.
  edit.moves = (change) => ({
    oninput: (value) => {
      change(value);
      edit.preview();
    },
    onchange: (value) => {
      change(value);
      edit.commit();
    },
  });
  // A switch or chooser: `change(value)` updates the record, which is saved.
  edit.sets = (change) => (value) => {
    change(value);
    edit.commit();
  };
  return edit;
}
