// The pages' side of the studio bridge (zarnell.js): commands, streamed
// answers, events, and the text of a failure as the studio worded it.
// Only proxies (proxy.js in a part of the pages, <page>_proxy.js beside a
// page of one file) name commands and events; the pages call their proxy's
// functions, and a unit test stands a fake proxy in for the studio.

// A failure is an ApiError object ({status, code, message}) or a plain
// string; the user sees the studio's own message.
export function failureText(failure) {
  if (typeof failure === "string") return failure;
  if (failure && typeof failure.message === "string" && failure.message) return failure.message;
  if (failure instanceof Error) return failure.message;
  return "Something went wrong.";
}

// `args` is a JSON object, or bytes sent as a raw body with `options.headers`.
export function call(name, args = {}, options = undefined) {
  return window.zarnell.invoke(name, args, options);
}

// Reads the streamed answer of `name`: `onMessage(buffer)` for each message.
// Gives {done, stop} (see zarnell.stream).
export function stream(name, args, onMessage) {
  return window.zarnell.stream(name, args, onMessage);
}

// Listens to `event` with `handler(payload)`; gives a function that stops.
export function on(event, handler) {
  return window.zarnell.listen(event, ({ payload }) => handler(payload));
}

// The label of this page's window: "main", "cameras" or "pop-<section>".
export function windowLabel() {
  return window.zarnell.window ?? "main";
}

// Stoppers collected by a mounted view, run once when it goes.
export class Cleanup {
  #stops = [];
  add(stop) {
    this.#stops.push(stop);
    return stop;
  }
  // `subscribe` is a proxy's event function (`proxy.onX`), given `handler`.
  hear(subscribe, handler) {
    return this.add(subscribe(handler));
  }
  run() {
    for (const stop of this.#stops.splice(0).reverse()) {
      try {
        stop();
      } catch (error) {
        console.error(error);
      }
    }
  }
}
