// Editing one record of the edited source (its look, green key or follow)
// through the record's proxy function `send(record, save, source)`: while a
// control moves the change shows on the output unsaved, and letting go saves it.
import { act } from "../../components/index.js";
import { latest } from "../../lib/latest.js";

export function sourceEdit(send, setup, note, initial) {
  const edit = { value: initial };
  const sent = (save) => send(edit.value, save, setup.editing());
  edit.preview = latest(() => sent(false));
  edit.commit = () => act(null, note, () => sent(true));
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
