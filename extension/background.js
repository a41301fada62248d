// The extension's side of the native messaging host "ovrel_sign_host": one long-lived port to
// it (the host keeps the certificates the user chose), reopened when the host ends. Requests
// from pages get the page's origin, tab and document here, from the browser, never from the
// page; long arguments follow their request in parts. The host's answers, in parts of at most
// 1 MiB, go back to the page. When a page goes (closed, navigated away, into the back/forward
// cache), the host is told: its waiting calls are dropped, its open window closed and its
// certificate choice forgotten.
//
// The extension and the host greet each other first with their versions and protocols; calls
// wait for the host's greeting, and where the two do not meet, each call gets an error that
// says which to update.
//
// One page cannot crowd out the others: each has a bound on calls and characters on their way,
// windows are opened only for the page the user is looking at, and after a Cancel the page's
// next window waits a while, longer with each further Cancel.
"use strict";

const extension = globalThis.browser ?? globalThis.chrome;
const HOST = "ovrel_sign_host";
const PAGE_PORT = "ovrel-sign/";
const PART_CHARS = 8 * 1024 * 1024;
const LONG_ARGUMENT_CHARS = 1024 * 1024;  // longer arguments travel after their request
const METHODS = ["getVersion", "getCertificate", "signApproval", "signReceipt"];
// What one page may have on its way at once, as the host takes it: calls, and characters.
const MAX_WAITING_CALLS = 32;
const MAX_WAITING_CHARS = 256 * 1024 * 1024;
const MAX_PARTS = Math.ceil(MAX_WAITING_CHARS / PART_CHARS);
// The pause before a page's next window after a Cancel: doubling from the first, at most the last.
const FIRST_PAUSE_MS = 1000;
const LONGEST_PAUSE_MS = 30000;

// The protocol of the messages (grown when one changes shape), and the oldest a host may speak.
// A host from before the greeting answers it with an error without an id: it speaks 1.
const PROTOCOL = 2;
const OLDEST_HOST_PROTOCOL = 1;
const VERSION = extension.runtime.getManifest().version;

let hostPort = null;
let hostGreeting = null;  // the host's { version, protocol } once it has greeted
let heldForGreeting = [];  // { pagePort, call, method, args } to send once it has
let nextHostId = 1;
const calls = new Map();  // host id -> { port, id } of the page's call
const pages = new Map();  // page port -> its state (pageState)

function pageState() {
  return { incoming: new Map(), calls: 0, chars: 0, cancels: 0, notBefore: 0 };
}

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

// A call of the page is over: its share of the page's bound is free again.
function callEnded(call) {
  const page = pages.get(call.port);
  if (!page) return;
  page.calls--;
  page.chars -= call.chars;
}

// Cancel (8 for a choice, 34 for a signature) makes the page's next window wait; a certificate
// chosen or a signature made ends the pause.
function noteOutcome(call, answer) {
  const page = pages.get(call.port);
  if (!page || !call.method || call.method === "getVersion") return;
  if (answer.startsWith("0|")) {
    page.cancels = 0;
  } else if (answer === (call.method === "getCertificate" ? "8" : "34")) {
    page.cancels++;
    page.notBefore = Date.now() + Math.min(FIRST_PAUSE_MS * 2 ** (page.cancels - 1), LONGEST_PAUSE_MS);
  }
}

// An error without an id belongs to no call that can be named: it is logged, and the calls
// waiting settle by their own answers or when the host's port drops.
function fromHost(message) {
  if (hostGreeting === null && (message.hello || message.id === null || message.id === undefined)) {
    greeted(message.hello ?? { version: "(from before the greeting)", protocol: 1 });
    if (message.hello) return;
  }
  if (message.id === null || message.id === undefined) {
    console.warn("Ovrel Sign's host:", message.error);
    return;
  }
  const call = calls.get(message.id);
  if (!call) return;
  const last = typeof message.answer === "string" || typeof message.error === "string" ||
               message.part + 1 === message.parts;
  if (last) {
    calls.delete(message.id);
    callEnded(call);
  }
  if (typeof message.answer === "string") noteOutcome(call, message.answer);
  else if (message.part === 0) noteOutcome(call, message.data.slice(0, 2));
  tellPage(call, message);
}

function greeted(greeting) {
  hostGreeting = { version: String(greeting.version), protocol: Number(greeting.protocol) };
  const held = heldForGreeting;
  heldForGreeting = [];
  for (const { pagePort, call, method, args } of held) toHost(pagePort, call, method, args);
}

// Why the host cannot serve this extension, or null.
function versionMismatch() {
  if (hostGreeting.protocol >= OLDEST_HOST_PROTOCOL) return null;
  return `the Ovrel Sign program ${hostGreeting.version} is older than the Ovrel Sign extension ${VERSION} needs: ` +
         "update the program";
}

function host() {
  if (hostPort) return hostPort;
  hostGreeting = null;
  hostPort = extension.runtime.connectNative(HOST);
  hostPort.onMessage.addListener(fromHost);
  hostPort.onDisconnect.addListener((port) => {
    hostPort = null;
    const reason = port.error?.message ?? extension.runtime.lastError?.message;
    const error = "Ovrel Sign's host ended" + (reason ? `: ${reason}` : "; is it installed?");
    for (const call of calls.values()) {
      callEnded(call);
      tellPage(call, { error });
    }
    calls.clear();
    for (const { call } of heldForGreeting) finish(null, call, { error });
    heldForGreeting = [];
  });
  hostPort.postMessage({ hello: { version: VERSION, protocol: PROTOCOL } });
  return hostPort;
}

// Every message to the host begins with its id: a message the host cannot read is answered
// for that id alone.
function toHost(pagePort, call, method, args) {
  if (!pages.has(pagePort)) return;  // the page went while the call waited
  host();
  if (hostGreeting === null) {
    heldForGreeting.push({ pagePort, call, method, args });
    return;
  }
  const mismatch = versionMismatch();
  if (mismatch) {
    finish(pagePort, call, { error: mismatch });
    return;
  }
  const hostId = nextHostId++;
  calls.set(hostId, call);
  const long = args.map((argument) => (argument.length > LONG_ARGUMENT_CHARS ? piecesOf(argument) : null));
  host().postMessage({
    id: hostId, method, origin: servedOrigin(pagePort.sender), ...pageTag(pagePort),
    args: args.map((argument, index) => (long[index] ? { parts: long[index].length } : argument)),
  });
  for (const pieces of long.filter((p) => p)) {
    pieces.forEach((data, part) => host().postMessage({ id: hostId, part, parts: pieces.length, data }));
  }
}

// Holes, and texts with a lone surrogate (which no UTF-8 carries), are not texts.
function allTexts(args) {
  if (!Array.isArray(args)) return false;
  for (let i = 0; i < args.length; i++) {
    if (!(i in args) || typeof args[i] !== "string" || !args[i].isWellFormed()) return false;
  }
  return true;
}

const isCallId = (id) => typeof id === "string" || (typeof id === "number" && Number.isFinite(id));
const isCount = (n) => Number.isInteger(n) && n >= 0;

// Whether the user is looking at the page: its tab the active one and its document visible.
async function inView(pagePort, visible) {
  if (visible !== true) return false;
  try {
    const tab = await extension.tabs.get(pagePort.sender.tab.id);
    return tab.active === true;
  } catch (error) {
    return false;
  }
}

// A window for the page, when the user looks at it and its pause after a Cancel is over.
async function serveWithWindow(pagePort, call, request) {
  if (!await inView(pagePort, call.visible)) {
    finish(pagePort, call, { error: "the page is not in view: windows open only for the page the user is looking at" });
    return;
  }
  const page = pages.get(pagePort);
  const pause = page ? page.notBefore - Date.now() : 0;
  if (pause > 0) await new Promise((resolve) => setTimeout(resolve, pause));
  toHost(pagePort, call, request.method, request.args);
}

// A call answered here, not by the host.
function finish(pagePort, call, message) {
  callEnded(call);
  tellPage(call, message);
}

// A whole request from the page, once its parts are in.
function takeRequest(pagePort, call, text) {
  let request = null;
  try {
    request = JSON.parse(text);
  } catch (error) {
    // answered below
  }
  if (!request || !METHODS.includes(request.method)) {
    finish(pagePort, call, { error: "unknown method" });
  } else if (!allTexts(request.args)) {
    finish(pagePort, call, { answer: "6" });
  } else {
    call.method = request.method;
    if (request.method === "getVersion") toHost(pagePort, call, request.method, request.args);
    else serveWithWindow(pagePort, call, request);
  }
}

// Why a page's message cannot be taken, or null; checked before anything of it is kept.
function refusal(page, message, starting) {
  if (!isCount(message.part) || !isCount(message.parts) || message.parts < 1 || message.parts > MAX_PARTS ||
      message.part >= message.parts || typeof message.data !== "string") {
    return "a request part needs part, parts and data";
  }
  if (starting && page.calls >= MAX_WAITING_CALLS) return "too many calls of this page are waiting";
  if (page.chars + message.data.length > MAX_WAITING_CHARS) return "the page's calls are over 256 MiB";
  return null;
}

// One part of a request from the page; the request once its parts are all in.
function fromPage(pagePort, message) {
  const page = pages.get(pagePort);
  if (!page || !message || !isCallId(message.id)) return;
  const receiving = page.incoming.get(message.id);
  const refused = refusal(page, message, !receiving);
  if (refused || (receiving ? message.part !== receiving.parts.length : message.part !== 0)) {
    if (receiving) {
      page.incoming.delete(message.id);
      callEnded(receiving.call);
    }
    pagePort.postMessage({ id: message.id, error: refused ?? "a request part out of order" });
    return;
  }
  const current = receiving ?? { parts: [], call: { port: pagePort, id: message.id, chars: 0, visible: message.visible } };
  if (!receiving) {
    page.incoming.set(message.id, current);
    page.calls++;
  }
  current.parts.push(message.data);
  current.call.chars += message.data.length;
  page.chars += message.data.length;
  if (current.parts.length < message.parts) return;
  page.incoming.delete(message.id);
  takeRequest(pagePort, current.call, current.parts.join(""));
}

function pageGone(pagePort) {
  pages.delete(pagePort);
  const cancelled = [...calls].filter(([, call]) => call.port === pagePort).map(([hostId]) => hostId);
  for (const hostId of cancelled) calls.delete(hostId);
  if (!hostPort) return;
  for (const hostId of cancelled) hostPort.postMessage({ cancel: hostId });
  hostPort.postMessage({ pageGone: pageTag(pagePort) });
}

extension.runtime.onConnect.addListener((pagePort) => {
  if (!pagePort.name.startsWith(PAGE_PORT)) return;
  const served = servedOrigin(pagePort.sender) !== null;
  pages.set(pagePort, pageState());
  pagePort.onMessage.addListener((message) => {
    if (!served) {
      pagePort.postMessage({ id: message?.id, error: "this page is not served" });
      return;
    }
    fromPage(pagePort, message);
  });
  pagePort.onDisconnect.addListener(() => pageGone(pagePort));
});
