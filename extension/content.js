// Between the page and the extension: puts window.ovrelSign into the page, carries its calls
// to the background in parts small enough for extension messages, and hands the answers back.
// Every call settles: when the way to the background drops, or the page is left (closed,
// navigated away, put into the back/forward cache), the calls waiting on it fail; the next call
// opens a new way, as a new page when the page came back from the cache.
"use strict";

const extension = globalThis.browser ?? globalThis.chrome;
// Extension messages have their own ceiling (64 MiB in Chromium): requests go in parts.
const PART_CHARS = 8 * 1024 * 1024;
// What one page may have on its way at once: calls, and characters of their arguments (the
// host takes no more than 256 MiB in all).
const MAX_WAITING_CALLS = 32;
const MAX_WAITING_CHARS = 256 * 1024 * 1024;

// This document's own name towards the background where the browser gives none; the page
// never sees it. A page restored from the back/forward cache is a new page: a new name.
const newDocumentName = () =>
  Array.from(crypto.getRandomValues(new Uint8Array(16)), (b) => b.toString(16).padStart(2, "0")).join("");
let documentName = newDocumentName();

let port = null;
const waiting = new Map();  // id -> characters of the page's call sent and not yet answered
const answers = new Map();  // id -> parts of the answer received so far
let waitingChars = 0;

function toPage(message) {
  window.postMessage({ ovrelSign: "answer", ...message }, window.location.origin);
}

function settle(message) {
  waitingChars -= waiting.get(message.id) ?? 0;
  waiting.delete(message.id);
  answers.delete(message.id);
  toPage(message);
}

function settleAll(error) {
  for (const id of [...waiting.keys()]) settle({ id, error });
}

function fromBackground(message) {
  if (!waiting.has(message.id)) return;
  if (typeof message.answer === "string" || typeof message.error === "string") {
    settle(message);
    return;
  }
  const parts = answers.get(message.id) ?? [];
  parts.push(message.data);
  answers.set(message.id, parts);
  if (parts.length === message.parts) settle({ id: message.id, answer: parts.join("") });
}

function background() {
  if (port) return port;
  port = extension.runtime.connect({ name: "ovrel-sign/" + documentName });
  port.onMessage.addListener(fromBackground);
  port.onDisconnect.addListener(() => {
    port = null;
    settleAll("Ovrel Sign's extension stopped; try again");
  });
  return port;
}

// The page is left: the background, and through it the host, forget it (its choice, its
// windows, its calls).
function leave() {
  if (port) {
    port.disconnect();
    port = null;
  }
  settleAll("the page was left");
}

// JSON with every non-ASCII character escaped, so that any cut between parts is safe.
function asciiJson(value) {
  return JSON.stringify(value).replace(/[\u007f-\uffff]/g,
    (c) => "\\u" + c.charCodeAt(0).toString(16).padStart(4, "0"));
}

function forward(id, method, args, chars) {
  waiting.set(id, chars);
  waitingChars += chars;
  const visible = document.visibilityState === "visible";
  try {
    const text = asciiJson({ method, args });
    const parts = Math.max(1, Math.ceil(text.length / PART_CHARS));
    for (let part = 0; part < parts; part++) {
      background().postMessage({ id, part, parts, visible, data: text.slice(part * PART_CHARS, (part + 1) * PART_CHARS) });
    }
  } catch (error) {
    port = null;
    settle({ id, error: "Ovrel Sign's extension cannot be reached; try again" });
  }
}

// Holes, and texts with a lone surrogate (which no UTF-8 carries), count as arguments that are
// not texts.
function allTexts(args) {
  if (!Array.isArray(args)) return false;
  for (let i = 0; i < args.length; i++) {
    if (!(i in args) || typeof args[i] !== "string" || !args[i].isWellFormed()) return false;
  }
  return true;
}

const isCallId = (id) => typeof id === "string" || (typeof id === "number" && Number.isFinite(id));

// Why a call cannot be taken now, or null; checked before anything of it is kept.
function refusal(id, chars) {
  if (waiting.has(id)) return "a call with this id is already waiting";
  if (waiting.size >= MAX_WAITING_CALLS) return "too many calls of this page are waiting";
  if (waitingChars + chars > MAX_WAITING_CHARS) return "the page's calls are over 256 MiB";
  return null;
}

function fromPage(message) {
  if (!isCallId(message.id)) return;
  if (!allTexts(message.args)) {
    toPage({ id: message.id, answer: "6" });
    return;
  }
  const chars = message.args.reduce((sum, argument) => sum + argument.length, 0);
  const refused = refusal(message.id, chars);
  if (refused) {
    toPage({ id: message.id, error: refused });
    return;
  }
  forward(message.id, message.method, message.args, chars);
}

// A prerendered page talks to nobody until the user goes to it: its calls wait for that.
function whenActivated(action) {
  if (document.prerendering) {
    document.addEventListener("prerenderingchange", action, { once: true });
  } else {
    action();
  }
}

// A sandboxed document's origin is opaque: it gets no API, and nothing would reach it.
if (window.origin !== "null") {
  window.addEventListener("message", (event) => {
    const message = event.data;
    if (event.source !== window || !message || message.ovrelSign !== "request") return;
    whenActivated(() => fromPage(message));
  });
  window.addEventListener("pagehide", leave);
  window.addEventListener("pageshow", (event) => {
    if (event.persisted) documentName = newDocumentName();
  });

  const script = document.createElement("script");
  script.src = extension.runtime.getURL("page-api.js");
  script.onload = () => script.remove();
  (document.head || document.documentElement).appendChild(script);
}
