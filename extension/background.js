// The extension's side of the native messaging host "ovrel_sign_host": one long-lived port to
// it (the host keeps the certificates the user chose), reopened when the host ends. Requests
// from pages get the page's origin, tab and document here, from the browser, never from the
// page; long arguments follow their request in parts. The host's answers, in parts of at most
// 1 MiB, go back to the page. When a page goes (closed, navigated away), the host is told: its
// waiting calls are dropped, its open window closed and its certificate choice forgotten.
"use strict";

const extension = globalThis.browser ?? globalThis.chrome;
const HOST = "ovrel_sign_host";
const PAGE_PORT = "ovrel-sign/";
const PART_CHARS = 8 * 1024 * 1024;
const LONG_ARGUMENT_CHARS = 1024 * 1024;  // longer arguments travel after their request
const METHODS = ["getVersion", "getCertificate", "signApproval", "signReceipt"];

let hostPort = null;
let nextHostId = 1;
const calls = new Map();     // host id -> { port, id } of the page's call
const incoming = new Map();  // page port -> (page's id -> parts of its request)

// Pages that get the API: the top frame of an https page, or of http on localhost or 127.0.0.1
// where the manifest lets the extension in (development builds). Sandboxed documents, whose
// origin is opaque, do not.
function servedOrigin(sender) {
  if (!sender || sender.frameId !== 0 || !sender.tab || sender.origin === "null") return null;
  try {
    const parsed = new URL(sender.url);
    if (parsed.protocol === "https:") return parsed.origin;
    if (parsed.protocol === "http:" && (parsed.hostname === "localhost" || parsed.hostname === "127.0.0.1")) {
      return parsed.origin;
    }
  } catch (error) {
    // not a URL: not served
  }
  return null;
}

// The browser's own id of the document where it gives one (Chromium), else the one the
// content script made for its document, which the page cannot see.
function pageTag(pagePort) {
  const sender = pagePort.sender;
  return { tab: sender.tab.id, document: sender.documentId ?? pagePort.name.slice(PAGE_PORT.length) };
}

// Pieces of at most PART_CHARS, never cut between the halves of a surrogate pair.
function piecesOf(text) {
  const pieces = [];
  for (let start = 0; start < text.length;) {
    let end = Math.min(start + PART_CHARS, text.length);
    const last = text.charCodeAt(end - 1);
    if (end < text.length && last >= 0xd800 && last <= 0xdbff) end--;
    pieces.push(text.slice(start, end));
    start = end;
  }
  return pieces;
}

function tellPage(call, message) {
  try {
    call.port.postMessage({ ...message, id: call.id });
  } catch (error) {
    // the page has gone
  }
}

// An error without an id cannot be told from any other call's: every waiting call gets it.
function fromHost(message) {
  if (message.id === null && typeof message.error === "string") {
    for (const call of calls.values()) tellPage(call, { error: message.error });
    calls.clear();
    return;
  }
  const call = calls.get(message.id);
  if (!call) return;
  const last = typeof message.answer === "string" || typeof message.error === "string" ||
               message.part + 1 === message.parts;
  if (last) calls.delete(message.id);
  tellPage(call, message);
}

function host() {
  if (hostPort) return hostPort;
  hostPort = extension.runtime.connectNative(HOST);
  hostPort.onMessage.addListener(fromHost);
  hostPort.onDisconnect.addListener((port) => {
    hostPort = null;
    const reason = port.error?.message ?? extension.runtime.lastError?.message;
    const error = "Ovrel Sign's host ended" + (reason ? `: ${reason}` : "; is it installed?");
    for (const call of calls.values()) tellPage(call, { error });
    calls.clear();
  });
  return hostPort;
}

function toHost(pagePort, pageId, method, args) {
  const hostId = nextHostId++;
  calls.set(hostId, { port: pagePort, id: pageId });
  const long = args.map((argument) => (argument.length > LONG_ARGUMENT_CHARS ? piecesOf(argument) : null));
  host().postMessage({
    id: hostId, method, origin: servedOrigin(pagePort.sender), ...pageTag(pagePort),
    args: args.map((argument, index) => (long[index] ? { parts: long[index].length } : argument)),
  });
  for (const pieces of long.filter((p) => p)) {
    pieces.forEach((data, part) => host().postMessage({ id: hostId, part, parts: pieces.length, data }));
  }
}

function allTexts(args) {
  if (!Array.isArray(args)) return false;
  for (let i = 0; i < args.length; i++) {
    if (!(i in args) || typeof args[i] !== "string") return false;
  }
  return true;
}

// A whole request from the page, once its parts are in.
function fromPage(pagePort, message) {
  const parts = incoming.get(pagePort);
  const received = parts.get(message.id) ?? [];
  received.push(message.data);
  if (received.length < message.parts) {
    parts.set(message.id, received);
    return;
  }
  parts.delete(message.id);
  let request = null;
  try {
    request = JSON.parse(received.join(""));
  } catch (error) {
    // answered below
  }
  if (!request || !METHODS.includes(request.method)) {
    pagePort.postMessage({ id: message.id, error: "unknown method" });
  } else if (!allTexts(request.args)) {
    pagePort.postMessage({ id: message.id, answer: "6" });
  } else {
    toHost(pagePort, message.id, request.method, request.args);
  }
}

function pageGone(pagePort) {
  incoming.delete(pagePort);
  const cancelled = [...calls].filter(([, call]) => call.port === pagePort).map(([hostId]) => hostId);
  for (const hostId of cancelled) calls.delete(hostId);
  if (!hostPort) return;
  for (const hostId of cancelled) hostPort.postMessage({ cancel: hostId });
  hostPort.postMessage({ pageGone: pageTag(pagePort) });
}

extension.runtime.onConnect.addListener((pagePort) => {
  if (!pagePort.name.startsWith(PAGE_PORT)) return;
  const served = servedOrigin(pagePort.sender) !== null;
  incoming.set(pagePort, new Map());
  pagePort.onMessage.addListener((message) => {
    if (!served) {
      pagePort.postMessage({ id: message.id, error: "this page is not served" });
      return;
    }
    fromPage(pagePort, message);
  });
  pagePort.onDisconnect.addListener(() => pageGone(pagePort));
});
