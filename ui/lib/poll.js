// Picture loops: asks for a frame newer than the last one, hands each new
// one on, and asks again; or reads a stream of them (`streamFrames`). The studio's long polls wait up to 200 ms for a new
// picture themselves; `idleMs` spaces out commands that answer at once.
// While the page is hidden (its window minimised, its view not shown) nobody
// sees the pictures, so the loops ask for none until it shows again.
import { call, stream } from "./bridge.js";

const pause = (ms) => new Promise((done) => setTimeout(done, ms));

const hidden = () => document.visibilityState === "hidden";

// Resolves once the page shows again; a loop stopped meanwhile ends then.
function shown() {
  return new Promise((done) => {
    const check = () => {
      if (hidden()) return;
      document.removeEventListener("visibilitychange", check);
      done();
    };
    document.addEventListener("visibilitychange", check);
  });
}

// Calls `command` with {after, ...args} until stopped; `decode(buffer)` gives
// {seq, ...} or null (or a promise of it), `show(decoded)` draws it. Gives the stop function.
export function pollFrames(command, { args = {}, decode, show, idleMs = 0, onError = () => {} }) {
  let running = true;
  let after = 0;
  (async () => {
    while (running) {
      if (hidden()) {
        await shown();
        continue;
      }
      try {
        const decoded = await decode(await call(command, { ...args, after }));
        if (!running) break;
        if (decoded) {
          after = decoded.seq;
          show(decoded);
        } else if (idleMs) {
          await pause(idleMs);
        }
      } catch (failure) {
        onError(failure);
        // A studio still starting (its player not registered yet) answers
        // with a failure; try again a little later.
        await pause(1000);
      }
    }
  })();
  return () => {
    running = false;
  };
}

// Reads the streamed answer of `command` (with `args`) while the page shows:
// `decode(buffer)` gives {seq, ...} or null (or a promise of it), `show`
// draws it. A picture that comes while the one before is still decoding
// replaces any waiting one, so the page draws the newest and never falls
// behind. The stream is stopped while the page is hidden and opened again
// once it shows; one that ends or fails is opened again a little later,
// unless `again` is false: then its own end ends the loop.
// Gives the stop function.
export function streamFrames(command, { args = {}, decode, show, onError = () => {}, again = true }) {
  let running = true;
  let current = null;
  const stopWhenHidden = () => {
    if (hidden()) current?.stop();
  };
  document.addEventListener("visibilitychange", stopWhenHidden);
  (async () => {
    while (running) {
      if (hidden()) {
        await shown();
        continue;
      }
      let waiting = null;
      let decoding = false;
      const drawNewest = async () => {
        decoding = true;
        while (waiting && running) {
          const buffer = waiting;
          waiting = null;
          try {
            const decoded = await decode(buffer);
            if (decoded && running) show(decoded);
          } catch (failure) {
            onError(failure);
          }
        }
        decoding = false;
      };
      current = stream(command, args, (buffer) => {
        waiting = buffer;
        if (!decoding) drawNewest();
      });
      try {
        await current.done;
      } catch (failure) {
        onError(failure);
      }
      // A studio still starting (its player not registered yet) refuses the
      // call; one ending closes the stream: ask again a little later.
      if (!again && !hidden()) break;
      if (running && !hidden()) await pause(1000);
    }
  })();
  return () => {
    running = false;
    document.removeEventListener("visibilitychange", stopWhenHidden);
    current?.stop();
  };
}
