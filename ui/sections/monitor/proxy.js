// The commands and events of the Monitor section (monitor.js and its parts
// here): its pages reach the studio only through these. Each function gives
// the command's answer (a promise) or, for an event, the function that stops
// listening. A unit test stands a fake in with `Object.assign(monitorProxy, fakes)`.
import { call, on } from "../../lib/bridge.js";

export const monitorProxy = {
  /** Gives the stage's settings. */
  state: () => call("stage_state"),
  /** `fn(settings)` when the stage's settings change. */
  onSettings: (fn) => on("stage://settings", fn),
  /** `patch` of the settings' `monitor`: stored and shown. */
  setMonitor: (patch) => call("stage_set", { patch: { monitor: patch } }),
  /** `patch` of the settings' `monitor`: shown on the stage unsaved; null ends the try. */
  previewMonitor: (patch) => call("stage_preview", { patch: patch === null ? null : { monitor: patch } }),
  /** `start`: starts or stops the stage window; gives the settings. */
  output: (start) => call("stage_output", { action: start ? "start" : "stop" }),
  /** `name` of a screen: the stage shows full screen there; gives the settings. */
  display: (name) => call("stage_display", { name }),
  /** Gives the screens [{id, name, …}]. */
  displays: () => call("displays"),
  /** `battle`: a test battle shown on the stage. */
  testBattle: (battle) => call("stage_battle", { battle, test: true }),
  /** Gives the stage's catalogue. */
  catalog: () => call("stage_catalog"),
  /** Reads the stage's settings from the account again. */
  sync: () => call("stage_sync"),
  /** Undoes support's last change to the stage. */
  undoSupport: () => call("stage_support_undo"),
  /** Gives the designs [{id, name, …}]. */
  themes: () => call("stage_themes"),
  /** `{id, w, h}`: a design's preview picture. */
  themePreview: (id, w, h) => call("stage_theme_preview", { id, w, h }),
  /** `id`: a design's colours and fonts. */
  themeStyle: (id) => call("stage_theme_style", { id }),
  /** `{path, id}`: applies design `id` to the stage or the camera overlay (`path`). */
  applyTheme: (path, id) => call("stage_theme_apply", { path, id }),
  /** Gives the first page of the Library {items}. */
  libraryJobs: () => call("library_jobs", {}),
};
