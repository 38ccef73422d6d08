// The commands of the support windows (the approval window and the session
// bar): help.js reaches the studio only through these. A plain script, as
// help.js is; each function gives the command's answer (a promise). A unit
// test stands a fake in with `Object.assign(helpProxy, fakes)`.
const helpProxy = {
  /** Gives support's question {role, text, yes, no}, or null when it asks nothing. */
  prompt: () => zarnell.invoke("help_prompt"),
  /** Lets support take control. */
  approve: () => zarnell.invoke("help_approve"),
  /** Refuses support control. */
  decline: () => zarnell.invoke("help_decline"),
  /** Ends the session support is in. */
  stop: () => zarnell.invoke("help_stop"),
};
