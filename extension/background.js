// The extension's side of the native messaging host "ovrel_sign_host": one long-lived port to
// it (the host keeps the certificates the user chose), reopened when the host ends. Requests
// from pages get the page's origin here, never from the page, and travel to the host in parts
// when large; the host's answers, in parts of at most 1 MiB, go back to the page's tab.
"use strict";

const extension = globalThis.browser ?? globalThis.chrome;
const HOST = "ovrel_sign_host";
const PART_CHARS = 8 * 1024 * 1024;

let hostPort = null;
let nextHostId = 1;
const calls = new Map();    // host id -> { port, id } of the page's call
const incoming = new Map();  // "tab port key/id" -> parts of a page's request

// Pages that get the API: https, and http on localhost or 127.0.0.1 for development.
function servedOrigin(url) {
  try {
    const parsed = new URL(url);
    if (parsed.protocol === "https:") return parsed.origin;
    if (parsed.protocol === "http:" && (parsed.hostname === "localhost" || parsed.hostname === "127.0.0.1")) {
      return parsed.origin;
    }
  } catch (error) {
    // not a URL: not served
  }
  return null;
}

function asciiJson(value) {
  return JSON.stringify(value).replace(/[\u007f-\uffff]/g,
    (c) => "\\u" + c.charCodeAt(0).toString(16).padStart(4, "0"));
}

function fromHost(message) {
  const call = calls.get(message.id);
  if (!call) return;
  const last = typeof message.answer === "string" || typeof message.error === "string" ||
               message.part + 1 === message.parts;
  if (last) calls.delete(message.id);
  try {
    call.port.postMessage({ ...message, id: call.id });
  } catch (error) {
    // the page has gone
  }
}

function host() {
  if (hostPort) return hostPort;
  hostPort = extension.runtime.connectNative(HOST);
  hostPort.onMessage.addListener(fromHost);
  hostPort.onDisconnect.addListener(() => {
    hostPort = null;
    for (const call of calls.values()) {
      try {
        call.port.postMessage({ id: call.id, error: "the Ovrel Sign host ended; is it installed?" });
      } catch (error) {
        // the page has gone
      }
    }
    calls.clear();
  });
  return hostPort;
}

function toHost(pagePort, pageId, origin, method, args) {
  const hostId = nextHostId++;
  calls.set(hostId, { port: pagePort, id: pageId });
  const request = { id: hostId, method, args, origin };
  if (args.reduce((length, argument) => length + argument.length, 0) < PART_CHARS / 2) {
    host().postMessage(request);
    return;
  }
  const text = asciiJson(request);
  const parts = Math.ceil(text.length / PART_CHARS);
  for (let part = 0; part < parts; part++) {
    host().postMessage({ id: hostId, part, parts, data: text.slice(part * PART_CHARS, (part + 1) * PART_CHARS) });
  }
}

extension.runtime.onConnect.addListener((pagePort) => {
  if (pagePort.name !== "ovrel-sign") return;
  const origin = servedOrigin(pagePort.sender && pagePort.sender.url);
  const key = Math.random().toString(36);
  pagePort.onMessage.addListener((message) => {
    if (!origin) {
      pagePort.postMessage({ id: message.id, error: "this page is not served" });
      return;
    }
    const partsKey = key + "/" + message.id;
    const parts = incoming.get(partsKey) ?? [];
    parts.push(message.data);
    if (parts.length < message.parts) {
      incoming.set(partsKey, parts);
      return;
    }
    incoming.delete(partsKey);
    const request = JSON.parse(parts.join(""));
    toHost(pagePort, message.id, origin, request.method, request.args);
  });
  pagePort.onDisconnect.addListener(() => {
    for (const [hostId, call] of calls) {
      if (call.port === pagePort) calls.delete(hostId);
    }
  });
});
