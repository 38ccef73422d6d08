// The commands of the Scenes section: its pages reach the studio only
// through these. Each function gives the command's answer (a promise). A
// unit test stands a fake in with `Object.assign(scenesProxy, fakes)`.
import { call } from "../../lib/bridge.js";
import { pollFrames } from "../../lib/poll.js";

export const scenesProxy = {
  /** Gives the scenes [{id, name, items, …}]. */
  load: () => call("scenes_load"),
  /** `scenes`: the whole list, stored. */
  save: (scenes) => call("scenes_save", { scenes }),
  /** `scene` being edited, shown on the output unsaved; null when the editor closes. */
  preview: (scene) => call("scenes_preview", { scene }),
  /** Makes the Show scene ready; gives [id, changed]. */
  showLook: () => call("scenes_show_look"),
  /** Gives the stage worlds a tile can show. */
  worlds: () => call("scenes_worlds"),
  /** `bytes` of a picture, GIF or video file named `name`: stored; gives its path. */
  addMedia: (bytes, name) => call("scenes_media_add", bytes, { headers: { "x-name": name } }),
  /** Gives the screens a capture item can show. */
  displays: () => call("list_displays"),
  /** Gives the windows a capture item can show. */
  windows: () => call("list_windows"),
  /** `options` of pollFrames: the scene's pictures as the output draws it; gives the stop function. */
  scenePictures: (options) => pollFrames("preview_frame", { ...options, args: { which: "scene" } }),

  /** Gives the set-up's state {sources, cameras, …}. */
  setupState: () => call("setup_state"),
  /** `camera`: a camera source for a webcam; gives its id. */
  addCameraSource: (camera) => call("setup_source_add", { camera }),
  /** `{scene, name}`: the scene as a camera source; gives its id. */
  addSceneSource: (scene, name) => call("setup_scene_add", { scene, name }),
  /** `id` of a source: puts it on air. */
  sourceLive: (id) => call("source_live", { id }),

  /** Gives the default transition {kind, ms}. */
  transition: () => call("scene_transition_get"),
  /** `transition` {kind, ms}: the default transition. */
  setTransition: (transition) => call("scene_transition_set", { transition }),
};
