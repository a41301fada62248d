// Between the page and the extension: puts window.ovrelSign into the page, carries its calls
// to the background in parts small enough for extension messages, and hands the answers back.
// Every call settles: when the way to the background drops, the calls waiting on it fail and
// the next call opens it again.
"use strict";

const extension = globalThis.browser ?? globalThis.chrome;
// Extension messages have their own ceiling (64 MiB in Chromium): requests go in parts.
const PART_CHARS = 8 * 1024 * 1024;
// This document's own name towards the background where the browser gives none; the page
// never sees it.
const DOCUMENT = Array.from(crypto.getRandomValues(new Uint8Array(16)), (b) => b.toString(16).padStart(2, "0")).join("");

let port = null;
const waiting = new Set();  // ids of the page's calls sent and not yet answered
const answers = new Map();  // id -> parts of the answer received so far

function toPage(message) {
  window.postMessage({ ovrelSign: "answer", ...message }, window.location.origin);
}

function settle(message) {
  waiting.delete(message.id);
  answers.delete(message.id);
  toPage(message);
}

function fromBackground(message) {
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
  port = extension.runtime.connect({ name: "ovrel-sign/" + DOCUMENT });
  port.onMessage.addListener(fromBackground);
  port.onDisconnect.addListener(() => {
    port = null;
    for (const id of [...waiting]) settle({ id, error: "Ovrel Sign's extension stopped; try again" });
  });
  return port;
}

// JSON with every non-ASCII character escaped, so that any cut between parts is safe.
function asciiJson(value) {
  return JSON.stringify(value).replace(/[\u007f-\uffff]/g,
    (c) => "\\u" + c.charCodeAt(0).toString(16).padStart(4, "0"));
}

function forward(id, method, args) {
  const text = asciiJson({ method, args });
  const parts = Math.max(1, Math.ceil(text.length / PART_CHARS));
  waiting.add(id);
  try {
    for (let part = 0; part < parts; part++) {
      background().postMessage({ id, part, parts, data: text.slice(part * PART_CHARS, (part + 1) * PART_CHARS) });
    }
  } catch (error) {
    port = null;
    settle({ id, error: "Ovrel Sign's extension cannot be reached; try again" });
  }
}

// Holes count as arguments that are not texts.
function allTexts(args) {
  if (!Array.isArray(args)) return false;
  for (let i = 0; i < args.length; i++) {
    if (!(i in args) || typeof args[i] !== "string") return false;
  }
  return true;
}

// A sandboxed document's origin is opaque: it gets no API, and nothing would reach it.
if (window.origin !== "null") {
  window.addEventListener("message", (event) => {
    const message = event.data;
    if (event.source !== window || !message || message.ovrelSign !== "request") return;
    if (!allTexts(message.args)) {
      toPage({ id: message.id, answer: "6" });
      return;
    }
    forward(message.id, message.method, message.args);
  });

  const script = document.createElement("script");
  script.src = extension.runtime.getURL("page-api.js");
  script.onload = () => script.remove();
  (document.head || document.documentElement).appendChild(script);
}
