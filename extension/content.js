// Between the page and the extension: puts window.ovrelSign into the page, carries its calls
// to the background in parts small enough for extension messages, and hands the answers back.
"use strict";

const extension = globalThis.browser ?? globalThis.chrome;
// Extension messages have their own ceiling (64 MiB in Chromium): requests go in parts.
const PART_CHARS = 8 * 1024 * 1024;

let port = null;
const answers = new Map();  // id -> parts of the answer received so far

function toPage(message) {
  window.postMessage({ ovrelSign: "answer", ...message }, window.location.origin);
}

function fromBackground(message) {
  if (typeof message.answer === "string" || typeof message.error === "string") {
    answers.delete(message.id);
    toPage(message);
    return;
  }
  const parts = answers.get(message.id) ?? [];
  parts.push(message.data);
  answers.set(message.id, parts);
  if (parts.length === message.parts) {
    answers.delete(message.id);
    toPage({ id: message.id, answer: parts.join("") });
  }
}

function background() {
  if (port) return port;
  port = extension.runtime.connect({ name: "ovrel-sign" });
  port.onMessage.addListener(fromBackground);
  port.onDisconnect.addListener(() => { port = null; });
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
  for (let part = 0; part < parts; part++) {
    background().postMessage({ id, part, parts, data: text.slice(part * PART_CHARS, (part + 1) * PART_CHARS) });
  }
}

window.addEventListener("message", (event) => {
  const message = event.data;
  if (event.source !== window || !message || message.ovrelSign !== "request") return;
  if (!Array.isArray(message.args) || message.args.some((argument) => typeof argument !== "string")) {
    toPage({ id: message.id, answer: "6" });
    return;
  }
  forward(message.id, message.method, message.args);
});

const script = document.createElement("script");
script.src = extension.runtime.getURL("page-api.js");
script.onload = () => script.remove();
(document.head || document.documentElement).appendChild(script);
