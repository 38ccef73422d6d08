// One phone's signalling while it pairs, for a phone camera or a podcast
// guest: long polls of what the phone sent through the web service, the
// studio's answer to its offer, and candidates both ways. The studio holds
// the connection itself; the page only carries these messages, so it keeps
// doing so whichever section is on screen.
import { libProxy } from "./proxy.js";

// The service holds a poll this long (seconds) when nothing is new.
const POLL_WAIT = 25;
// A poll that came back empty sooner than this waits out the rest, so a
// service that answers at once is not asked in a tight loop.
const MIN_POLL_MS = 1000;
const RETRY_FIRST_MS = 1000;
const RETRY_MOST_MS = 30000;

const pause = (ms) => new Promise((done) => setTimeout(done, ms));

// The pairing code of a join address ("…/studio/cam#t=CODE&mic=1").
export function joinCode(joinUrl) {
  const fragment = String(joinUrl).split("#")[1] ?? "";
  return new URLSearchParams(fragment).get("t") ?? "";
}

// The phone's lane as a camera id ("phone", "phone2" …), as the camera list names it.
export const cameraOfLane = (lane) => (lane === 0 ? "phone" : `phone${lane + 1}`);

// Starts carrying the messages of one phone on `lane`:
//   poll(after, wait) gives a poll record ({seq, msgs, state, serverNow, phone});
//   answer(offer) makes the studio's answer and sends it to the phone;
//   send(msg) sends one message to the phone;
//   candidate(msg) hands one of the phone's candidates to the studio;
//   bye() is called when the phone says goodbye;
//   onPoll(record) and onError(failure, final) tell the page.
// A poll failure for which isFinal(failure) is true ends the loop.
// Gives the function that stops it.
export function carrySignals({ lane, poll, answer, send, candidate, bye = () => {}, onPoll = () => {}, onError = () => {},
  isFinal = () => false }) {
  let running = true;
  const stopIce = libProxy.onPhoneCandidate((found) => {
    if (!running || found.lane !== lane) return;
    const { candidate: text, sdpMid, sdpMLineIndex } = found;
    send({ type: "ice", candidate: text, sdpMid, sdpMLineIndex }).catch((failure) => onError(failure, false));
  });

  const handle = async (msg) => {
    if (msg?.type === "offer") await answer(msg.sdp);
    else if (msg?.type === "ice") await candidate(msg);
    else if (msg?.type === "bye") await bye();
  };

  (async () => {
    let after = 0;
    let retry = RETRY_FIRST_MS;
    while (running) {
      const asked = performance.now();
      let record;
      try {
        record = await poll(after, POLL_WAIT);
        retry = RETRY_FIRST_MS;
      } catch (failure) {
        if (!running) break;
        const final = isFinal(failure);
        onError(failure, final);
        if (final) break;
        await pause(retry);
        retry = Math.min(retry * 2, RETRY_MOST_MS);
        continue;
      }
      if (!running) break;
      // A new session starts its positions again from 0.
      after = record.seq;
      onPoll(record);
      for (const { msg } of record.msgs ?? []) {
        try {
          await handle(msg);
        } catch (failure) {
          onError(failure, false);
        }
      }
      const took = performance.now() - asked;
      if (!record.msgs?.length && took < MIN_POLL_MS) await pause(MIN_POLL_MS - took);
    }
  })();

  return () => {
    running = false;
    stopIce();
  };
}
