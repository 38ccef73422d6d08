// The commands and events of the Phones and guests section: its pages reach
// the studio only through these. Each function gives the command's answer (a
// promise) or, for an event, the function that stops listening. A unit test
// stands a fake in with `Object.assign(phonesProxy, fakes)`.
import { call, on } from "../../lib/bridge.js";

export const phonesProxy = {
  /** `{lane, second?}`: a phone camera session on `lane`; gives its record {sessionId, joinUrl, iceServers, …}. */
  startPhone: (lane, second = undefined) => call("phonecam_start", second ? { lane, second } : { lane }),
  /** `sessionId`: ends the phone camera session. */
  stopPhone: (sessionId) => call("phonecam_stop", { sessionId }),
  /** `sessionId`: a new join code {joinUrl, expiresAt, serverNow}. */
  newCode: (sessionId) => call("phonecam_code", { sessionId }),
  /** `{sessionId, after, wait}`: the phone's next signalling messages. */
  pollPhone: (sessionId, after, wait) => call("phonecam_poll", { sessionId, after, wait }),
  /** `{sessionId, msg}`: a signalling message to the phone. */
  sendToPhone: (sessionId, msg) => call("phonecam_send", { sessionId, msg }),
  /** `{offer, iceServers, lane}`: the studio's answer {sdp} to the phone's offer. */
  answerPhone: (offer, iceServers, lane) => call("phonecam_rtc_answer", { offer, iceServers, lane }),
  /** `{candidate, sdpMid, sdpMLineIndex, lane}`: a phone's candidate for the studio. */
  phoneCandidate: (ice) => call("phonecam_rtc_ice", ice),
  /** `lane`: closes the studio's connection on it. */
  closeLane: (lane) => call("phonecam_rtc_close", { lane }),
  /** `{lane, token}`: the second camera's join code to the phone on `lane`; gives whether it was sent. */
  sendSecondCode: (lane, token) => call("phonecam_second", { lane, token }),
  /** `{x, y}` on the output (0-1): the phone camera there focuses; gives whether one was. */
  focusAt: (x, y) => call("phonecam_focus", { x, y }),
  /** Gives the paired phones [{pairingId, label, connected, lastSeenAt}]. */
  pairings: () => call("phonecam_pairings"),
  /** `pairingId`: forgets the phone. */
  forgetPhone: (pairingId) => call("phonecam_forget", { pairingId }),
  /** `fn({lane, state, reason})` when a lane's connection changes. */
  onLaneState: (fn) => on("phonecam-rtc-state", fn),
  /** `fn({lane, …})` when a lane's network path is known. */
  onLanePath: (fn) => on("phonecam-rtc-path", fn),
  /** `fn({lane, level})` with a phone microphone's level. */
  onMicLevel: (fn) => on("phone-mic-level", fn),
  /** `fn({type, lane, facing})` for a phone's control messages. */
  onPhoneControl: (fn) => on("phonecam-ctl", fn),

  /** Gives the guests [{guestId, name, lane, state, live, volume, expiresInMs}]. */
  guests: () => call("podcast_guests"),
  /** `name` (optional): invites a guest; gives {guestId, joinUrl, lane}. */
  invite: (name) => call("podcast_invite", { name }),
  /** `guestId`: a new invite link {joinUrl}. */
  newLink: (guestId) => call("podcast_new_link", { guestId }),
  /** `guestId`: removes the guest. */
  removeGuest: (guestId) => call("podcast_remove", { guestId }),
  /** `{guestId, live}`: puts a voice (a guest, or "host") on or off air. */
  setLive: (guestId, live) => call("podcast_set_live", { guestId, live }),
  /** `{guestId, volume}`: a voice's volume in percent. */
  setVolume: (guestId, volume) => call("podcast_set_volume", { guestId, volume }),
  /** `{guestId, after, wait}`: the guest's next signalling messages. */
  pollGuest: (guestId, after, wait) => call("podcast_poll", { guestId, after, wait }),
  /** `{guestId, offer}`: the studio answers the guest's offer (and posts it to the phone). */
  answerGuest: (guestId, offer) => call("podcast_answer", { guestId, offer }),
  /** `{guestId, msg}`: a signalling message to the guest's phone. */
  sendToGuest: (guestId, msg) => call("podcast_send", { guestId, msg }),
  /** `{guestId, up}`: whether the guest's connection is up. */
  linkGuest: (guestId, up) => call("podcast_link", { guestId, up }),
  /** Gives the voices' levels [{person, level}]. */
  levels: () => call("podcast_levels"),
};
