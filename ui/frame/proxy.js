// The commands and events of the main window's frame (the section views, the
// live output, the status line, pop-outs and support's fix session): the
// frame reaches the studio only through these. Each function gives the
// command's answer (a promise) or, for an event, the function that stops
// listening. A unit test stands a fake in with `Object.assign(frameProxy, fakes)`.
import { call, on } from "../lib/bridge.js";
import { streamFrames } from "../lib/poll.js";

export const frameProxy = {
  /** `section`: opens its pop-out window (or shows it). */
  openPopout: (section) => call("popout_open", { section }),
  /** Gives the sections shown in pop-out windows. */
  popouts: () => call("popout_list"),
  /** `fn(section)` when a pop-out window closes. */
  onPopoutClosed: (fn) => on("popout://closed", fn),

  /** `options` of streamFrames: the live output's pictures as JPEG files; gives the stop function. */
  outputFrames: (options) => streamFrames("preview_stream", options),
  /** Switches the live output's preview on. */
  showOutput: () => call("preview_visible", { visible: true }),

  /** Opens the cameras window. */
  openCameras: () => call("cameras_window_open"),
  /** Gives the set-up's state {status, …}. */
  setupState: () => call("setup_state"),
  /** `fn(status)` when the webcam's state changes. */
  onCamera: (fn) => on("setup://camera", fn),
  /** Gives the studio camera's state {camera, state, error}. */
  studioCamera: () => call("mac_camera_status"),
  /** `fn(state)` when the studio camera's state changes. */
  onStudioCamera: (fn) => on("mac-camera", fn),
  /** Gives the stage's settings. */
  stageState: () => call("stage_state"),
  /** `fn(settings)` when the stage's settings change. */
  onStage: (fn) => on("stage://settings", fn),
  /** Gives the link to the Stage machine's state. */
  stageLink: () => call("stage_link_status"),
  /** `fn(status)` when the link to the Stage machine changes. */
  onStageLink: (fn) => on("stage-link://status", fn),
  /** Gives the account {signedIn, email, tiktok, …}. */
  account: () => call("account_status"),
  /** `id` of a trigger item: fires it; gives whether it fired. */
  fireTrigger: (id) => call("trigger_fire", { id }),
  /** `fn({"beat_fx.on"})` when the beat effects are switched. */
  onBeatEffects: (fn) => on("live://beat_fx", fn),

  /** Gives how many of support's messages are unread. */
  supportUnread: () => call("support_unread"),
  /** `fn(count)` when the unread count changes. */
  onSupportUnread: (fn) => on("support://unread", fn),

  /** `{sid, n}`: undoes support's change `n` of session `sid`. */
  undoFix: (sid, n) => call("help_fix_undo", { sid, n }),
  /** Allows the change support asks for. */
  approveFix: () => call("help_fix_approve"),
  /** Refuses the change support asks for. */
  declineFix: () => call("help_fix_decline"),
  /** `fn(line)` for each of support's lines. */
  onFixLine: (fn) => on("help-fix-chat", fn),
  /** `fn({n})` when support asks for a change (n null: no longer). */
  onFixAsked: (fn) => on("help-fix-approval", fn),
  /** `fn()` when support's session ends. */
  onFixEnded: (fn) => on("help-fix-ended", fn),
};
