// ovrel-sign-host.exe as Chrome on Windows drives it, under Wine from a fresh prefix: frames
// on pipes from this Linux driver, the Win32 dialogs answered with the keyboard (under Xvfb),
// certificates imported into "MY" as Windows imports them, signatures verified on Linux by
// xmlsec1 and ovrel-verify.
// Usage: node host_under_wine.mjs HOST.exe IMPORT_INTO_MY.exe SOURCE_DIR LINUX_BUILD_DIR
import { exec, execFileSync, execSync, spawn } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { promisify } from "node:util";

import { allPassed, check, expect, summary } from "../support/checks.mjs";
import { expectValidated } from "../support/validated.mjs";

const [hostExe, importer, sourceDir, linuxBuild] = process.argv.slice(2);
const verifier = path.join(linuxBuild, "tools", "ovrel-verify", "ovrel-verify");
if (!fs.existsSync(verifier)) {
  console.log(`build the Linux preset first: ${verifier} is missing`);
  process.exit(1);
}
const samples = path.join(sourceDir, "samples", "templates");
const work = fs.mkdtempSync(path.join(os.tmpdir(), "ovrel-host-wine-"));
const wineEnv = { ...process.env, WINEPREFIX: path.join(work, "prefix"), WINEDEBUG: "-all", WINEDLLOVERRIDES: "mscoree,mshtml=" };
const polish = { ...wineEnv, LANG: "pl_PL.UTF-8" };
const english = { ...wineEnv, LANG: "en_US.UTF-8" };
const windowsPath = (file) => "Z:" + file.replaceAll("/", "\\");
const ORIGIN = "https://urzad.example";
const PAGE = { tab: 7, document: "dokument-7" };

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The host as a child process spoken to in frames.
class Host {
  constructor(env) {
    this.process = spawn("wine", [hostExe, "chrome-extension://bknhkijndcdbfllmdolacagncoppgjei/"], { env });
    this.buffer = Buffer.alloc(0);
    this.waiting = [];
    this.frames = [];
    this.exited = new Promise((resolve) => this.process.on("exit", (code) => resolve(code)));
    this.process.stdout.on("data", (chunk) => {
      this.buffer = Buffer.concat([this.buffer, chunk]);
      while (this.buffer.length >= 4 && this.buffer.length >= 4 + this.buffer.readUInt32LE(0)) {
        const length = this.buffer.readUInt32LE(0);
        this.frames.push(JSON.parse(this.buffer.subarray(4, 4 + length).toString("utf8")));
        this.buffer = this.buffer.subarray(4 + length);
      }
      this.wake();
    });
  }
  wake() {
    for (const resolve of this.waiting.splice(0)) resolve();
  }
  sendRaw(text) {
    const body = Buffer.from(text, "utf8");
    const header = Buffer.alloc(4);
    header.writeUInt32LE(body.length);
    this.process.stdin.write(Buffer.concat([header, body]));
  }
  send(message) { this.sendRaw(JSON.stringify(message)); }
  // Sends a request as the extension does: long arguments follow it in parts.
  request(id, method, args = [], extra = {}) {
    const partChars = 4 << 20;
    const long = args.map((argument) => argument.length > partChars);
    this.send({ id, method, origin: ORIGIN, ...PAGE, ...extra,
      args: args.map((argument, i) => (long[i] ? { parts: Math.ceil(argument.length / partChars) } : argument)) });
    args.forEach((argument, i) => {
      if (!long[i]) return;
      const parts = Math.ceil(argument.length / partChars);
      for (let part = 0; part < parts; part++) {
        this.send({ id, part, parts, data: argument.slice(part * partChars, (part + 1) * partChars) });
      }
    });
  }
  async frame(timeoutMs = 120000) {
    const deadline = Date.now() + timeoutMs;
    while (this.frames.length === 0) {
      if (Date.now() > deadline) throw new Error("no frame from the host");
      await Promise.race([new Promise((resolve) => this.waiting.push(resolve)), sleep(500)]);
    }
    return this.frames.shift();
  }
  // The answer text for `id`, parts joined, or "error: …".
  async answer(id) {
    let joined = "";
    for (;;) {
      const message = await this.frame();
      if (message.id !== id) throw new Error(`a frame for ${JSON.stringify(message.id)} came first`);
      if (typeof message.error === "string") return `error: ${message.error}`;
      if (typeof message.answer === "string") return message.answer;
      joined += message.data;
      if (message.part + 1 === message.parts) return joined;
    }
  }
  async call(id, method, args, extra) {
    this.request(id, method, args, extra);
    return this.answer(id);
  }
  close() { this.process.stdin.end(); }
  // Closes the input and waits for the host to end: the exit code, or "still running".
  async end(seconds = 60) {
    this.close();
    return Promise.race([this.exited, sleep(seconds * 1000).then(() => "still running")]);
  }
}

// The host's windows, found by title and answered with the keyboard once they take keys.
// Asynchronously: the driver keeps writing a large request to the host meanwhile.
const shell = promisify(exec);
async function findWindow(title, seconds = 120) {
  const { stdout } = await shell(`timeout ${seconds} xdotool search --sync --onlyvisible --name '^${title}$' | head -n 1`);
  if (stdout.trim() === "") throw new Error(`no window "${title}"`);
  return stdout.trim();
}
async function answerWindow(title, keys) {
  const window = await findWindow(title);
  await shell(`xdotool windowfocus --sync ${window} sleep 1 key --delay 100 ${keys}`);
}
const CERTIFICATE_DIALOG = "Wybór certyfikatu";
const CONFIRMATION = "Potwierdzenie podpisu";
const CHOOSE_FIRST_ROW = "shift+Tab Down Return";  // from OK back to the list, the first row, OK

function verify(file, commitment, certificate) {
  execFileSync("xmlsec1", ["--verify", "--pubkey-cert-pem", certificate, "--id-attr:Id", "Object", "--id-attr:Id",
    "SignedProperties", file], { stdio: "ignore" });
  expectValidated(verifier, file, certificate, commitment);
}
const hexOf = (text) => Buffer.from(text, "utf8").toString("hex").toUpperCase();
const issuerName = (file) => /<(?:\w+:)?X509IssuerName>([^<]*)</.exec(fs.readFileSync(file, "utf8"))?.[1];
const POLISH_ISSUER = "CN=Zażółć Gęślą Jaźń, O=Urząd Testowy, C=PL";

// The one-reference sample with RSA-SHA256 and SHA-256 digests, which a receipt needs.
function sha256Enveloped() {
  const file = path.join(work, "sha256-enveloped.xml");
  fs.writeFileSync(file, fs.readFileSync(path.join(samples, "enveloped.xml"), "utf8")
    .replace("http://www.w3.org/2000/09/xmldsig#rsa-sha1", "http://www.w3.org/2001/04/xmldsig-more#rsa-sha256")
    .replaceAll("http://www.w3.org/2000/09/xmldsig#sha1", "http://www.w3.org/2001/04/xmlenc#sha256"));
  execFileSync(path.join(sourceDir, "scripts", "fill-template-digests"), [file], { stdio: "ignore" });
  return file;
}

// Signers made and imported as the plugin's Wine test does.
function makeSigner(name, subject, extension = "") {
  execFileSync("bash", ["-c", `. "${sourceDir}/tests/windows/wine_signer.sh"; make_wine_signer "$0" "$1" "$2" "$3"`,
    work, name, subject, extension]);
  return path.join(work, `${name}.pem`);
}
const signerPem = makeSigner("signer", "/C=PL/O=Urząd Testowy/CN=Zażółć Gęślą Jaźń");
const strangerPem = makeSigner("stranger", "/CN=Obcy z cudzym kluczem");
const encryptingPem = makeSigner("encrypting", "/CN=Tylko szyfrowanie", "keyUsage=critical,keyEncipherment");
execFileSync("wine", [importer, windowsPath(path.join(work, "signer.p12")), "test"], { env: polish, stdio: "ignore" });
const signerText = fs.readFileSync(signerPem, "utf8");
const strangerText = fs.readFileSync(strangerPem, "utf8");

async function choose(host, id, keys) {
  host.request(id, "getCertificate");
  await answerWindow(CERTIFICATE_DIALOG, keys);
  return host.answer(id);
}
// The answer to getCertificate, or "refused" when OK found no row it could take ("Wybierz
// certyfikat"), after which the dialog is cancelled.
async function chooseUnlessRefused(host, id, keys) {
  host.request(id, "getCertificate");
  await answerWindow(CERTIFICATE_DIALOG, keys);
  const answered = host.answer(id);
  const message = findWindow("CU", 8).then(() => "message", () => "none");
  if ((await Promise.race([answered, message])) !== "message") return answered;
  await answerWindow("CU", "Return");
  await answerWindow(CERTIFICATE_DIALOG, "Escape");
  expect(await answered, "8", "answer after the refusal");
  return "refused";
}
// The confirmation has no default button: the user moves to "Podpisz", then presses Return.
const SIGN = "Tab Return";
async function signConfirmed(host, id, method, certificate, template, keys = SIGN) {
  host.request(id, method, [certificate, hexOf(template)]);
  await answerWindow(CONFIRMATION, keys);
  return host.answer(id);
}

const host = new Host(polish);
try {
  await check("getVersion", async () => expect(await host.call(1, "getVersion", [], { tab: undefined }), "1.0.0.2", "version"));
  await check("the origin rule", async () => {
    expect(await host.call(2, "getVersion", [], { origin: "https://a@b:1" }), "error: the page's origin is not served", "answer");
  });
  await check("frames whose bytes hold Ctrl-Z, CR and LF pass unchanged both ways", async () => {
    // A request of 0x000A0D1A bytes (its length prefix reads Ctrl-Z, CR, LF), CR LF inside it;
    // an answer of 0x010A bytes (an LF in its prefix, which text mode would turn into CR LF).
    const id = "x".repeat(0x10a - '{"answer":"1.0.0.2","id":""}'.length);
    const head = JSON.stringify({ id, method: "getVersion", origin: ORIGIN }).replace(",", ",\r\n");
    host.sendRaw(head.slice(0, -1) + " ".repeat(0x000a0d1a - head.length) + "}");
    expect(await host.answer(id), "1.0.0.2", "answer");
  });
  await check("getCertificate in the Win32 dialog, the requesting page on lines above the list", async () => {
    host.request(3, "getCertificate");
    const window = await findWindow(CERTIFICATE_DIALOG);
    const height = Number(/Geometry: \d+x(\d+)/.exec((await shell(`xdotool getwindowgeometry ${window}`)).stdout)[1]);
    await shell(`xdotool windowfocus --sync ${window} sleep 1 key --delay 100 ${CHOOSE_FIRST_ROW}`);
    expect(await host.answer(3), `0|${signerText}`, "answer");
    // The plugin's dialog 201 is 183 units (about 297 pixels) high; the origin's lines add to it.
    expect(height > 320, true, `dialog height ${height}`);
  });
  await check("a certificate not chosen in the page answers 8", async () => {
    expect(await host.call(4, "signApproval", [strangerText, hexOf("<a/>")]), "8", "answer");
  });
  const sha256Template = sha256Enveloped();
  for (const [id, method, template, commitment] of [[10, "signApproval", path.join(samples, "enveloped.xml"), "approval"],
    [11, "signReceipt", path.join(samples, "enveloped.xml"), "receipt"], [12, "signApproval", path.join(samples, "sha256-rsa.xml"), "approval"],
    [13, "signReceipt", sha256Template, "receipt"]]) {
    await check(`${method} of ${path.basename(template)}, confirmed, verifies`, async () => {
      const answer = await signConfirmed(host, id, method, signerText, fs.readFileSync(template, "utf8"));
      expect(answer.slice(0, 2), "0|", "answer");
      const file = path.join(work, `${id}.xml`);
      fs.writeFileSync(file, Buffer.from(answer.slice(2), "hex"));
      verify(file, commitment, signerPem);
      // The SHA-2 methods name the issuer in DER (IssuerSerialV2); the legacy one as text.
      if (id === 10) expect(issuerName(file), POLISH_ISSUER, "X509IssuerName");
    });
  }
  await check("Return pressed over and over as the confirmation opens, and once it takes keys, signs nothing", async () => {
    host.request(16, "signApproval", [signerText, hexOf(fs.readFileSync(path.join(samples, "enveloped.xml"), "utf8"))]);
    const window = await findWindow(CONFIRMATION);
    await shell(`xdotool windowfocus --sync ${window} key --repeat 20 --delay 100 Return sleep 1.5 key Return sleep 0.5 key Escape`);
    expect(await host.answer(16), "34", "answer");
  });
  await check("the confirmation says what is signed; Pokaż dokument opens its text", async () => {
    host.request(17, "signApproval", [signerText, hexOf(fs.readFileSync(path.join(samples, "enveloped.xml"), "utf8"))]);
    await answerWindow(CONFIRMATION, "Tab Tab Return");  // to Podpisz, to Pokaż dokument, open
    await answerWindow("Podgl\u0105d dokumentu", "Escape");
    await answerWindow(CONFIRMATION, "Escape");
    expect(await host.answer(17), "34", "answer");
  });
  await check("the confirmation cancelled answers 34", async () => {
    expect(await signConfirmed(host, 14, "signApproval", signerText, fs.readFileSync(path.join(samples, "enveloped.xml"), "utf8"), "Escape"),
      "34", "answer");
  });
  await check("a 20 MB template in parts both ways", async () => {
    const template = fs.readFileSync(path.join(samples, "enveloped.xml"), "utf8")
      .replace("</ds:Signature>", `<ds:Object Id="skan">${"Q".repeat(20 << 20)}</ds:Object></ds:Signature>`);
    const answer = await signConfirmed(host, 15, "signApproval", signerText, template);
    expect(answer.slice(0, 2), "0|", "answer");
    const file = path.join(work, "large.xml");
    fs.writeFileSync(file, Buffer.from(answer.slice(2), "hex"));
    verify(file, "approval", signerPem);
  });
} finally {
  await host.end();
}

await check("the end of input with the dialog open ends the host", async () => {
  const closing = new Host(polish);
  closing.request(1, "getCertificate");
  await findWindow(CERTIFICATE_DIALOG);
  expect(await closing.end(30), 0, "exit");
});

await check("under code page 1252 a Polish issuer is written whole", async () => {
  const western = new Host(english);
  try {
    expect((await choose(western, 1, CHOOSE_FIRST_ROW)).slice(0, 2), "0|", "choice");
    const answer = await signConfirmed(western, 2, "signApproval", signerText, fs.readFileSync(path.join(samples, "enveloped.xml"), "utf8"));
    expect(answer.slice(0, 2), "0|", "answer");
    const file = path.join(work, "western.xml");
    fs.writeFileSync(file, Buffer.from(answer.slice(2), "hex"));
    verify(file, "approval", signerPem);
    expect(issuerName(file), POLISH_ISSUER, "X509IssuerName");
  } finally {
    await western.end();
  }
});

await check("a certificate whose container holds another key answers 34, nothing signed", async () => {
  // The stranger's certificate paired with the signer's key. The store lists the two in an
  // order of its own: the row that is the stranger's is found by choosing.
  execFileSync("wine", [importer, windowsPath(path.join(work, "stranger.p12")), "test", windowsPath(path.join(work, "signer.p12"))],
    { env: polish, stdio: "ignore" });
  const other = new Host(polish);
  try {
    let chosenText = await choose(other, 1, CHOOSE_FIRST_ROW);
    if (chosenText !== `0|${strangerText}`) chosenText = await choose(other, 3, "shift+Tab Down Down Return");
    expect(chosenText, `0|${strangerText}`, "choice");
    // The user confirms, the key signs, and its signature does not verify with the certificate.
    expect(await signConfirmed(other, 2, "signApproval", strangerText, fs.readFileSync(path.join(samples, "enveloped.xml"), "utf8")),
      "34", "answer");
  } finally {
    await other.end();
  }
});

await check("a certificate whose key usage names no signatures is greyed in the host's list: never chosen, never signs", async () => {
  execFileSync("wine", [importer, windowsPath(path.join(work, "encrypting.p12")), "test"], { env: polish, stdio: "ignore" });
  const encryptingText = fs.readFileSync(encryptingPem, "utf8");
  const other = new Host(polish);
  try {
    // The store lists its three certificates in an order of its own: each row is tried. OK over
    // the greyed one finds nothing selected and says so; the dialog is then cancelled (8).
    const answers = [];
    for (const [id, keys] of [[1, CHOOSE_FIRST_ROW], [2, "shift+Tab Down Down Return"], [3, "shift+Tab Down Down Down Return"]]) {
      answers.push(await chooseUnlessRefused(other, id, keys));
    }
    expect(answers.filter((answer) => answer === "refused").length, 1, `rows refused among ${answers.map((a) => a.slice(0, 12))}`);
    expect(answers.includes(`0|${encryptingText}`), false, "the greyed certificate chosen");
    expect(await other.call(4, "signApproval", [encryptingText, hexOf(fs.readFileSync(path.join(samples, "enveloped.xml"), "utf8"))]),
      "8", "answer");
  } finally {
    await other.end();
  }
});

execSync("wineserver -k 2>/dev/null || true", { env: wineEnv });
if (allPassed()) fs.rmSync(work, { recursive: true, force: true });
else console.log(`left for a look: ${work}`);
process.exit(summary());
