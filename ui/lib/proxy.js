// The commands and events of the shared libraries (ui/lib): the libraries
// reach the studio only through these. Each function gives the command's
// answer (a promise) or, for an event, the function that stops listening.
// A unit test stands a fake in with `Object.assign(libProxy, fakes)`.
import { call, on } from "./bridge.js";

export const libProxy = {
  /** `line`: a text for the studio's own log. */
  log: (line) => call("app_log", { line }),

  /** `{owner, items: [{id, label, icon, group, run}]}`: the trigger items of `owner`, replacing its last ones. */
  publishTriggers: (owner, items) => call("trigger_publish", { owner, items }),
  /** `id` of a trigger item; gives whether it fired. */
  fireTrigger: (id) => call("trigger_fire", { id }),
  /** Gives every trigger item [{id, label, …}]. */
  triggers: () => call("trigger_list"),
  /** `fn({id})` when a trigger item of the event kind fires. */
  onTriggerFired: (fn) => on("trigger://fire", fn),

  /** Gives the powers [{id, name, …}]. */
  powers: () => call("power_list"),
  /** `id` of a power: puts it on camera. */
  firePower: (id) => call("power_fire", { id }),
  /** `rows`: the sample powers offered; gives the active list. */
  offerSamplePowers: (rows) => call("power_samples", { rows }),
  /** `fn()` when the list of powers changed. */
  onPowers: (fn) => on("power://list", fn),

  /** Gives the service's public samples {items: [...]}. */
  librarySamples: () => call("library_samples"),
  /** Gives the first page of the Library {items: [...]}. */
  libraryJobs: () => call("library_jobs", {}),
  /** `fn({items})` when the job watcher's list changes. */
  onJobs: (fn) => on("studio://jobs", fn),
  /** `fn()` when the job watcher finds the account signed out. */
  onJobsSignedOut: (fn) => on("studio://jobs-signed-out", fn),

  /** `{pages: [{slots}], page}`: the keypad's layout. */
  deckLayout: (pages, page) => call("deck_layout", { pages, page }),
  /** `items: [{id, name, generating}]`, `guest`: the videos a keypad without a layout offers. */
  deckVideos: (items, guest) => call("deck_videos", { items, guest }),
  /** `fn(page)` when the keypad's own page keys change its page. */
  onDeckPage: (fn) => on("deck://page", fn),

  /** Gives the account's sounds (clips). */
  mySounds: () => call("my_sounds"),
  /** `fn({fx, src})` when a sound is asked to play. */
  onSoundAsked: (fn) => on("sound://ask", fn),

  /** Gives the mixer's state {channels, …}. */
  mixerState: () => call("mixer_state"),

  /** Gives the player's state. */
  playerState: () => call("player_state"),
  /** `fn(state)` when the player's state changes. */
  onPlayerState: (fn) => on("player://state", fn),
  /** `{plays, ms}`: where the clip's sound the page plays is. */
  reportClipSound: (plays, ms) => call("player_sound", { plays, ms }),

  /** `ev`: a show event; gives whether the show took it. */
  showEvent: (ev) => call("show_event", { ev }),
  /** `event`: a stage event; gives what the stage rules fired. */
  stageEvent: (event) => call("stage_event", { event }),
  /** `fn(text)` for each frame of the practice show. */
  onPracticeFrame: (fn) => on("practice://frame", fn),
  /** `ids` of gifts; gives their records (icons among them). */
  liveGifts: (ids) => call("live_gifts", { ids }),
  /** `handle` (optional): gives the live socket's details {url, uniqueId}. */
  liveConnect: (handle) => call("live_connect", handle ? { uniqueId: handle } : {}),

  /** `id` of a source: puts it on air. */
  sourceLive: (id) => call("source_live", { id }),
  /** `fn(catalog)` when the linked Stage machine sends its catalogue. */
  onStageCatalog: (fn) => on("stage-link://catalog", fn),

  /** `{page, activity, chatOpen}`: what the support report says about the page. */
  supportState: (ui) => call("support_state", ui),

  /** `fn({lane, candidate, sdpMid, sdpMLineIndex})` for each of the studio's candidates for a phone. */
  onPhoneCandidate: (fn) => on("phonecam-rtc-ice", fn),
};
