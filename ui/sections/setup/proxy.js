// The commands and events of the Camera setup section: its pages reach the
// studio only through these. Each function gives the command's answer (a
// promise) or, for an event, the function that stops listening. A unit test
// stands a fake in with `Object.assign(setupProxy, fakes)`.
import { call, on } from "../../lib/bridge.js";
import { pollFrames } from "../../lib/poll.js";

export const setupProxy = {
  /** Gives the set-up's state {sources, live, status, mic_name, …}. */
  state: () => call("setup_state"),
  /** `fn()` when the sources change. */
  onSources: (fn) => on("setup://sources", fn),
  /** `fn(status)` when the webcam's state changes. */
  onCamera: (fn) => on("setup://camera", fn),
  /** `id` of the source being edited (null: none), whose camera the studio keeps running. */
  viewing: (id) => call("source_viewing", { id }),

  /** `{camera, source}`: the webcam (null: none) of a source. */
  selectCamera: (camera, source) => call("setup_select", { camera, source }),
  /** Adds a source with no webcam. */
  addSource: () => call("setup_source_add", { camera: null }),
  /** `id`: puts the source on air. */
  sourceLive: (id) => call("source_live", { id }),
  /** `{id, name}`: renames a source. */
  renameSource: (id, name) => call("setup_source_name", { id, name }),
  /** `id`: removes a source. */
  forgetSource: (id) => call("setup_source_forget", { id }),

  /** `{look, save, source}`: the source's look, shown unsaved unless `save`. */
  setLook: (look, save, source) => call("setup_look", { look, save, source }),
  /** `{green, save, source}`: the source's green key, shown unsaved unless `save`. */
  setGreen: (green, save, source) => call("setup_green", { green, save, source }),
  /** `{follow, save, source}`: the source's auto-framing, shown unsaved unless `save`. */
  setFollow: (follow, save, source) => call("setup_follow", { follow, save, source }),
  /** `on`: the background blur. */
  setBlur: (on) => call("setup_blur", { blur: { on } }),

  /** `on`: the camera output. */
  setOutput: (on) => call("setup_output", { on }),
  /** `mode`: what the output shows. */
  setMode: (mode) => call("setup_mode", { mode }),

  /** Gives the microphones {mics, phone_mic}. */
  mics: () => call("mic_list"),
  /** `mic` (null: the system's default): the microphone the studio uses. */
  setMic: (mic) => call("setup_mic", { mic }),

  /** Gives the output's picture as base64 JPEG text. */
  shot: () => call("camera_shot"),
  /** `bytes` of a JPEG: saves it as a still; gives its path. */
  saveStill: (bytes) => call("still_save", bytes),

  /** `visible`: whether the studio keeps the source bar's pictures coming. */
  barFrames: (visible) => call("bar_frames", { visible }),
  /** `options` of pollFrames: the source bar's tile strips; gives the stop function. */
  sourceThumbs: (options) => pollFrames("source_thumbs", options),

  /** Gives the studio camera's state {camera, state, error}. */
  studioCamera: () => call("mac_camera_status"),
  /** Turns the studio camera on; gives its state. */
  studioCameraOn: () => call("mac_camera_activate"),
  /** Turns the studio camera off; gives its state. */
  studioCameraOff: () => call("mac_camera_deactivate"),
  /** Gives the studio camera's set-up guide for this system. */
  studioCameraGuide: () => call("mac_camera_guide"),
  /** Asks for webcam access; on this system its answer explains where it comes from. */
  cameraAccess: () => call("mac_camera_open_settings", { pane: "camera" }),
  /** Opens the online set-up guide. */
  openGuide: () => call("open_setup_guide"),
  /** `fn(state)` when the studio camera's state changes. */
  onStudioCamera: (fn) => on("mac-camera", fn),

  /** Starts the LIVE Zovuzo set-up; gives its phase. */
  tlsStart: () => call("tls_setup_start"),
  /** Gives the set-up left half-way {phase}, if any. */
  tlsResume: () => call("tls_setup_resume"),
  /** `action`: the person's answer to the set-up's question. */
  tlsAction: (action) => call("tls_setup_action", { action }),
  /** `kind`: runs a test of the set-up; gives its result. */
  tlsTest: (kind) => call("tls_test", { kind }),
  /** `pick`: tries a fix; gives {ok, reported}. */
  tlsFix: (pick) => call("tls_fix", { pick }),
  /** `fn({phase, line, version})` when the set-up's phase changes. */
  onTlsPhase: (fn) => on("tls-phase", fn),
  /** `fn({step, status, detail})` for each step of the set-up. */
  onTlsProgress: (fn) => on("tls-progress", fn),
};
