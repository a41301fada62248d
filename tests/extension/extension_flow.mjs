// The browser extension and the native messaging host in a real browser (Debian's Chromium or
// Firefox ESR), headless, with the host's windows on the X display the test runs under: the
// sample page served on 127.0.0.1 signs through window.ovrelSign, and every result verifies;
// consent holds for the page that chose and each signature is confirmed; pages that go take
// their calls with them; every call settles; and a look-alike page's attack fails at each step.
// Usage: node extension_flow.mjs chromium|firefox HOST STORE_TOOL OVREL_VERIFY SOURCE_DIR EXTENSION_DIR
import { exec, execFileSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { promisify } from "node:util";
import puppeteer from "puppeteer-core";
import { check, expect, SKIPPED, summary } from "../support/checks.mjs";
import { expectValidated } from "../support/validated.mjs";

const [browserName, hostBinary, storeTool, verifier, sourceDir, extensionDir] = process.argv.slice(2);
const samples = path.join(sourceDir, "samples", "templates");
const work = fs.mkdtempSync(path.join(os.tmpdir(), `ovrel-${browserName}-`));
const home = path.join(work, "home");
const profile = path.join(work, "profile");
fs.mkdirSync(home);
const env = { ...process.env, HOME: home, OVREL_SIGN_STORE: path.join(work, "store"), XDG_CONFIG_HOME: path.join(home, ".config") };

// A signer in a store of its own, and the host registered for this browser in the test's HOME.
function makeSigner(name, subject) {
  execFileSync("openssl", ["req", "-utf8", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
    "-keyout", path.join(work, `${name}.key`), "-out", path.join(work, `${name}.pem`), "-subj", subject], { stdio: "ignore" });
  return path.join(work, `${name}.pem`);
}
const signerPem = makeSigner("signer", "/C=PL/CN=Tester Rozszerzenia");
execFileSync(storeTool, ["import", signerPem, path.join(work, "signer.key")], { env, stdio: "ignore" });
const strangerPem = makeSigner("stranger", "/CN=Nie wybrany");
execFileSync(hostBinary, ["--register", "--chromium-user-data-dir", profile], { env, stdio: "ignore" });

// The sample page, served as a server serves it; /sandboxed.html is the same page in a sandbox
// (its origin opaque). It is reached as the bank's page on 127.0.0.1 and, as another origin,
// the look-alike's on localhost.
const page_dir = path.join(sourceDir, "samples", "page");
// A page that has the browser prerender the next one, which asks for the version as it loads
// and then for a certificate, and reports what it got (the test's browser driver loses track of
// a tab whose page is swapped for a prerendered one).
const prerenderPages = {
  "prerendering.html": '<script type="speculationrules">{"prerender":[{"source":"list","urls":["prerendered.html"],' +
    '"eagerness":"immediate"}]}</script><a id="go" href="prerendered.html">dalej</a>',
  "prerendered.html": '<script>const report = (key, value) => fetch(`report?${key}=${encodeURIComponent(value)}`);' +
    'const text = (promise) => promise.then((a) => a, (e) => "rejected: " + e.message);' +
    'async function ask() { await report("version", await text(window.ovrelSign.getVersion()));' +
    'await report("prerendered", performance.getEntriesByType("navigation")[0].activationStart > 0);' +
    'await report("choice", await text(window.ovrelSign.getCertificate())); }' +
    'if (window.ovrelSign) ask(); else addEventListener("ovrelsign-ready", ask);</script>',
};
const reports = new Map();  // key -> { value, or the resolve of whoever waits for it }
function reported(key) {
  const known = reports.get(key);
  if (known && "value" in known) return Promise.resolve(known.value);
  return new Promise((resolve) => reports.set(key, { resolve }));
}
const server = http.createServer((request, response) => {
  const name = path.basename(new URL(request.url, "http://x").pathname) || "index.html";
  if (name === "report") {
    for (const [key, value] of new URL(request.url, "http://x").searchParams) {
      reports.get(key)?.resolve?.(value);
      reports.set(key, { value });
    }
    response.writeHead(204).end();
    return;
  }
  if (name in prerenderPages) {
    response.writeHead(200, { "Content-Type": "text/html; charset=utf-8" }).end(prerenderPages[name]);
    return;
  }
  const file = path.join(page_dir, name === "sandboxed.html" ? "index.html" : name);
  if (!fs.existsSync(file)) { response.writeHead(404).end(); return; }
  const headers = { "Content-Type": file.endsWith(".js") ? "text/javascript" : "text/html; charset=utf-8" };
  if (name === "sandboxed.html") headers["Content-Security-Policy"] = "sandbox allow-scripts";
  response.writeHead(200, headers);
  fs.createReadStream(file).pipe(response);
});
await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
const port = server.address().port;
const pageUrl = `http://127.0.0.1:${port}/index.html`;
const lookAlikeUrl = `http://localhost:${port}/index.html`;

const browser = browserName === "chromium"
  ? await puppeteer.launch({
    executablePath: "/usr/bin/chromium", headless: true, userDataDir: profile, env,
    ignoreDefaultArgs: ["--disable-extensions"],
    args: ["--no-sandbox", `--load-extension=${extensionDir}`, `--disable-extensions-except=${extensionDir}`,
      "--disable-gpu", "--no-first-run", "--disable-background-networking", "--disable-component-update", "--disable-sync"],
  })
  : await puppeteer.launch({ browser: "firefox", executablePath: "/usr/bin/firefox-esr", headless: true, env });
if (browserName === "firefox") await browser.installExtension(extensionDir);

const shell = promisify(exec);
const CERTIFICATE_DIALOG = "Wybór certyfikatu";
const CONFIRMATION = "Potwierdzenie podpisu";
// Waits until a window of that title shows. xdotool's search fails outright (BadWindow) when a
// window goes away while it looks: it looks again until the time is up.
async function searchWindow(title, seconds, then = "") {
  const until = Date.now() + seconds * 1000;
  for (;;) {
    const left = Math.ceil((until - Date.now()) / 1000);
    try {
      await shell(`timeout ${Math.max(left, 1)} xdotool search --sync --onlyvisible --name '${title}' ${then} >/dev/null 2>&1`);
      return;
    } catch (error) {
      if (Date.now() >= until) throw new Error(`no window "${title}" in ${seconds} s`);
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
  }
}
// Once the window shows and takes keys.
const ANSWER_WINDOW = new URL("../support/answer-window", import.meta.url).pathname;
async function answerWindow(title, keys) {
  await shell(`${ANSWER_WINDOW} '${title}' ${keys}`);
}
const answerDialog = (keys) => answerWindow(CERTIFICATE_DIALOG, keys);
const waitForWindow = (title) => searchWindow(title, 30);
const waitForDialog = () => waitForWindow(CERTIFICATE_DIALOG);
async function noDialogFor(seconds) {
  try {
    await shell(`timeout ${seconds} xdotool search --sync --onlyvisible --name '${CERTIFICATE_DIALOG}' >/dev/null 2>&1`);
    return false;
  } catch (error) {
    return true;
  }
}
const CHOOSE_FIRST_ROW = "Tab Tab space Return";  // OK has the focus, then Cancel, then the list
const CANCEL = "Escape";
const SIGN = "Tab Return";  // no default button: the user moves to "Podpisz" first
const within = (promise, seconds, what) => Promise.race([promise,
  new Promise((resolve, reject) => setTimeout(() => reject(new Error(`${what}: no answer in ${seconds} s`)), seconds * 1000))]);

function verify(file, commitment, certificate) {
  execFileSync("xmlsec1", ["--verify", "--insecure", "--pubkey-cert-pem", certificate, file], { stdio: "ignore" });
  expectValidated(verifier, file, certificate, commitment);
}

// Stops the extension's background as the browser does when it idles or updates it. Firefox's
// remote protocol offers no way to stop an add-on's background page: there the step is skipped.
async function stopBackground() {
  if (browserName !== "chromium") return false;
  const target = await browser.waitForTarget(
    (t) => t.type() === "service_worker" && t.url().endsWith("/background.js"), { timeout: 10000 });
  await (await target.worker()).close();
  return true;
}

const page = await browser.newPage();
const status = () => page.$eval("#status", (element) => element.textContent);
async function waitForStatus(previous) {
  await page.waitForFunction((before) => document.getElementById("status").textContent !== before, { timeout: 120000 }, previous);
  return status();
}

const certificate = fs.readFileSync(signerPem, "utf8");

// The certificate chosen in `on`'s dialog.
async function chooseIn(on) {
  const chosen = settled(on, "getCertificate");
  await answerDialog(CHOOSE_FIRST_ROW);
  const answer = await chosen;
  expect(answer.slice(0, 2), "0|", "the choice");
  return answer.slice(2);
}
const smallTemplateHex = Buffer.from(fs.readFileSync(path.join(samples, "enveloped.xml"))).toString("hex").toUpperCase();

async function openPage(url) {
  const opened = await browser.newPage();
  await opened.goto(url);
  await opened.waitForFunction(() => window.ovrelSign !== undefined, { timeout: 30000 });
  return opened;
}
// Calls come from the page the user looks at: its tab is brought to the front first, as the
// user's click would be on it.
async function call(on, method, ...args) {
  await on.bringToFront();
  return on.evaluate((m, a) => window.ovrelSign[m](...a), method, args);
}
// A call whose promise's outcome is kept: its answer text, or "rejected: " and the error.
async function settled(on, method, ...args) {
  await on.bringToFront();
  return on.evaluate((m, a) => window.ovrelSign[m](...a)
    .then((answer) => answer, (error) => `rejected: ${error.message}`), method, args);
}
// The same from a tab the user is not looking at.
const settledInBackground = (on, method, ...args) => on.evaluate((m, a) => window.ovrelSign[m](...a)
  .then((answer) => answer, (error) => `rejected: ${error.message}`), method, args);
async function click(on, selector) {
  await on.bringToFront();
  await on.click(selector);
}

try {
  await page.goto(pageUrl);
  await check("the page finds the extension and the host's version", async () => {
    await page.waitForFunction(() => /1\.0\.0\.2/.test(document.getElementById("version").textContent), { timeout: 30000 });
  });

  await check("getCertificate with the dialog answered", async () => {
    await click(page, "#choose");
    await answerDialog(CHOOSE_FIRST_ROW);
    const text = await waitForStatus("");
    expect(text.endsWith("(kod 0)"), true, "status");
    expect(await page.$eval("#certificate", (element) => element.textContent), certificate, "certificate");
  });

  await check("Cancel in the dialog answers 8", async () => {
    await page.$eval("#status", (element) => { element.textContent = ""; });
    await click(page, "#choose");
    await answerDialog(CANCEL);
    const text = await waitForStatus("");
    expect(text.endsWith("(kod 8)"), true, "status");
  });
  for (const [sample, commitment] of [["enveloped.xml", "approval"], ["enveloped.xml", "receipt"],
    ["object-by-id.xml", "approval"], ["sha256-rsa.xml", "approval"]]) {
    await check(`${commitment} of ${sample}, confirmed`, async () => {
      await page.$eval("#template", (element, text) => { element.value = text; }, fs.readFileSync(path.join(samples, sample), "utf8"));
      await page.$eval("#status", (element) => { element.textContent = ""; });
      await click(page, commitment === "approval" ? "#approve" : "#receipt");
      await answerWindow(CONFIRMATION, SIGN);
      const text = await waitForStatus("");
      expect(text.endsWith("(kod 0)"), true, "status");
      const file = path.join(work, `${sample}-${commitment}`);
      fs.writeFileSync(file, await page.$eval("#result", (element) => element.value));
      verify(file, commitment, signerPem);
    });
  }

  await check("the confirmation cancelled answers 34", async () => {
    const answer = settled(page, "signApproval", certificate, smallTemplateHex);
    await answerWindow(CONFIRMATION, CANCEL);
    expect(await answer, "34", "answer");
  });

  await check("Return mashed or held as the confirmation opens signs nothing", async () => {
    for (const keys of ["key --repeat 25 --delay 100 Return", "keydown Return sleep 2.5 keyup Return"]) {
      const answer = settled(page, "signApproval", certificate, smallTemplateHex);
      await searchWindow(CONFIRMATION, 30, "windowfocus --sync");
      await shell(`xdotool ${keys} sleep 1 key Return sleep 0.5 key Escape`);
      expect(await answer, "34", keys);
    }
  });

  await check("a batch of ten signatures from one page is served with ten confirmations", async () => {
    await page.bringToFront();
    const answers = page.evaluate((c, t) => Promise.all(Array.from({ length: 10 }, () => window.ovrelSign.signApproval(c, t))),
      certificate, smallTemplateHex);
    for (let confirmed = 0; confirmed < 10; confirmed++) await answerWindow(CONFIRMATION, SIGN);
    const signed = await answers;
    expect(signed.filter((answer) => answer.startsWith("0|")).length, 10, "signed");
  });

  await check("a 10 MB document signed through parts both ways", async () => {
    const template = fs.readFileSync(path.join(samples, "enveloped.xml"), "utf8")
      .replace("</ds:Signature>", `<ds:Object Id="skan">${"Q".repeat(10 << 20)}</ds:Object></ds:Signature>`);
    const documentHex = Buffer.from(template, "utf8").toString("hex").toUpperCase();
    const pending = call(page, "signApproval", certificate, documentHex);
    await answerWindow(CONFIRMATION, SIGN);
    const answer = await pending;
    expect(answer.slice(0, 2), "0|", "answer");
    const file = path.join(work, "large.xml");
    fs.writeFileSync(file, Buffer.from(answer.slice(2), "hex"));
    expect(fs.statSync(file).size > 10 << 20, true, "size");
    verify(file, "approval", signerPem);
  });

  await check("a certificate not chosen for this page answers 8", async () => {
    expect(await call(page, "signApproval", fs.readFileSync(strangerPem, "utf8"), "3C612F3E"), "8", "answer");
  });

  await check("non-text arguments, holes too, answer 6", async () => {
    const answers = await page.evaluate(() => Promise.all([window.ovrelSign.signApproval(), window.ovrelSign.signReceipt(null, 5)]));
    expect(answers.join(","), "6,6", "answers");
    const sparse = await page.evaluate(() => new Promise((resolve) => {
      window.addEventListener("message", (event) => {
        if (event.data && event.data.ovrelSign === "answer" && event.data.id === "sparse") resolve(event.data.answer);
      });
      const args = [];
      args[1] = "3C612F3E";
      window.postMessage({ ovrelSign: "request", id: "sparse", method: "signApproval", args }, window.location.origin);
    }));
    expect(sparse, "6", "sparse args");
  });

  await check("a new page of the chosen origin, or the same tab reloaded, must choose again: 8", async () => {
    const later = await openPage(pageUrl);
    expect(await call(later, "signApproval", certificate, smallTemplateHex), "8", "a later page");
    await later.close();
    await page.reload();
    await page.waitForFunction(() => window.ovrelSign !== undefined, { timeout: 30000 });
    expect(await call(page, "signApproval", certificate, smallTemplateHex), "8", "the page reloaded");
  });

  await check("another origin's getVersion answers while a dialog is open; a second choice of the page is refused", async () => {
    const choice = settled(page, "getCertificate");
    await waitForDialog();
    const other = await openPage(lookAlikeUrl);
    expect(await within(call(other, "getVersion"), 5, "getVersion"), "1.0.0.2", "version");
    expect(await within(settled(page, "getCertificate"), 5, "second getCertificate"),
      "rejected: a certificate choice is already open for this page", "second choice");
    await other.close();
    await answerDialog(CANCEL);
    expect(await choice, "8", "the choice cancelled");
  });

  await check("a tab closed with calls waiting opens no further dialog", async () => {
    const choice = settled(page, "getCertificate");
    await waitForDialog();
    const closing = await openPage(pageUrl);
    closing.evaluate(() => window.ovrelSign.getCertificate()).catch(() => {});
    await new Promise((resolve) => setTimeout(resolve, 500));
    await closing.close();
    await answerDialog(CANCEL);
    expect(await choice, "8", "the open choice cancelled");
    expect(await noDialogFor(3), true, "no dialog for the closed tab");
  });

  await check("a tab closed with its dialog open takes the dialog with it", async () => {
    const closing = await openPage(pageUrl);
    closing.evaluate(() => window.ovrelSign.getCertificate()).catch(() => {});
    await waitForDialog();
    await closing.close();
    expect(await noDialogFor(3) || await noDialogFor(3), true, "the dialog closed");
  });

  await check("a sandboxed page gets no API and its connect settles", async () => {
    const sandboxed = await browser.newPage();
    await sandboxed.goto(`http://127.0.0.1:${port}/sandboxed.html`);
    const found = await within(sandboxed.evaluate(() => ovrelSignPage.connect().then((api) => api)), 5, "connect");
    expect(found, null, "api");
    expect(await sandboxed.evaluate(() => typeof window.ovrelSign), "undefined", "window.ovrelSign");
    await sandboxed.close();
  });

  await check("the look-alike's attack fails at every step", async () => {
    // The look-alike's page holds a dialog open; the bank's choice waits behind it.
    const attacker = await openPage(lookAlikeUrl);
    const stolen = settled(attacker, "getCertificate");
    await waitForDialog();
    const bankChoice = settled(page, "getCertificate");
    // The user, thinking it the bank's, chooses in the look-alike's dialog (which names it).
    await answerDialog(CHOOSE_FIRST_ROW);
    const chosen = await stolen;
    expect(chosen, `0|${certificate}`, "the look-alike's choice");
    // Then the bank's own dialog shows; the user, wary now, cancels it.
    await answerDialog(CANCEL);
    expect(await bankChoice, "8", "the bank's choice");
    // A later page of the look-alike cannot use that choice.
    const later = await openPage(lookAlikeUrl);
    expect(await call(later, "signApproval", certificate, smallTemplateHex), "8", "a later look-alike page");
    await later.close();
    // The page that chose cannot sign silently: the user is asked, and says no.
    const silent = settled(attacker, "signApproval", certificate, smallTemplateHex);
    await answerWindow(CONFIRMATION, CANCEL);
    expect(await silent, "34", "the look-alike's signature");
    await attacker.close();
  });

  await check("a lone surrogate in one tab answers 6 there and leaves another tab's confirmed signature intact", async () => {
    const chosen = await chooseIn(page);
    const signing = settled(page, "signApproval", chosen, smallTemplateHex);
    await waitForWindow(CONFIRMATION);
    const other = await openPage(pageUrl);
    expect(await within(settled(other, "signApproval", "\ud800", "00"), 5, "the surrogate"), "6", "the surrogate's answer");
    await other.close();
    await answerWindow(CONFIRMATION, SIGN);
    expect((await signing).slice(0, 2), "0|", "the other tab's signature");
  });

  await check("ids that are not texts or numbers get nothing; a flood past the page's bound is refused at once", async () => {
    const objectId = await page.evaluate(() => new Promise((resolve) => {
      window.addEventListener("message", (event) => {
        if (event.data && event.data.ovrelSign === "answer" && typeof event.data.id === "object") resolve("answered");
      });
      window.postMessage({ ovrelSign: "request", id: { key: 1 }, method: "getVersion", args: [] }, window.location.origin);
      setTimeout(() => resolve("ignored"), 2000);
    }));
    expect(objectId, "ignored", "an object id");
    await page.bringToFront();
    const flood = await page.evaluate(() => Promise.all(Array.from({ length: 40 }, () =>
      window.ovrelSign.getVersion().then((answer) => answer, (error) => `rejected: ${error.message}`))));
    expect(flood.filter((answer) => answer === "1.0.0.2").length, 32, "calls served");
    expect(flood.filter((answer) => answer === "rejected: too many calls of this page are waiting").length, 8, "calls refused");
  });

  await check("a tab the user is not looking at gets no window", async () => {
    const hidden = await openPage(pageUrl);
    await page.bringToFront();
    expect(await within(settledInBackground(hidden, "getCertificate"), 5, "the hidden tab's choice"),
      "rejected: the page is not in view: windows open only for the page the user is looking at", "answer");
    expect(await noDialogFor(2), true, "no dialog");
    await hidden.close();
  });

  await check("after a Cancel the page's next window waits a while", async () => {
    const fresh = await openPage(pageUrl);
    const first = settled(fresh, "getCertificate");
    await answerDialog(CANCEL);
    expect(await first, "8", "the first choice");
    const asked = Date.now();
    const second = settled(fresh, "getCertificate");
    await waitForDialog();
    const pause = Date.now() - asked;
    expect(pause >= 900, true, `the next dialog after ${pause} ms`);
    await answerDialog(CANCEL);
    expect(await second, "8", "the second choice");
    await fresh.close();
  });

  await check("Back to a page: its calls settle and its choice is gone", async () => {
    const visited = await openPage(pageUrl);
    const chosen = await chooseIn(visited);
    await visited.goto(`${pageUrl}?next`);
    // Puppeteer's goBack waits for a load that a page from the cache does not fire (Firefox).
    await visited.evaluate(() => history.back());
    await visited.waitForFunction(() => location.search === "" && window.ovrelSign !== undefined, { timeout: 30000 });
    expect(await within(call(visited, "getVersion"), 10, "getVersion after Back"), "1.0.0.2", "version");
    expect(await within(call(visited, "signApproval", chosen, smallTemplateHex), 10, "signing after Back"), "8", "the old choice");
    await visited.close();
  });

  await check("a prerendered page's calls are served once the user goes to it", async () => {
    const tab = await browser.newPage();
    await tab.goto(`http://127.0.0.1:${port}/prerendering.html`);
    await new Promise((resolve) => setTimeout(resolve, 3000));
    await tab.click("#go");
    expect(await within(reported("version"), 30, "the version"), "1.0.0.2", "the version asked while prerendered");
    await answerDialog(CANCEL);
    expect(await within(reported("choice"), 30, "the choice"), "8", "a choice after activation");
    const prerendered = await reported("prerendered") === "true";
    await tab.close();
    if (!prerendered) return SKIPPED;  // the browser prerenders nothing (Firefox)
  });

  await check("a call waiting when the extension's background stops settles", async () => {
    const waiting = settled(page, "getCertificate");
    await waitForDialog();
    if (!await stopBackground()) {
      await answerDialog(CANCEL);
      await waiting;
      return SKIPPED;
    }
    const outcome = await within(waiting, 10, "the waiting call");
    expect(outcome.startsWith("rejected: "), true, `outcome ${outcome}`);
    expect(await noDialogFor(5) || await noDialogFor(5), true, "the host's dialog closed with it");
    expect(await within(call(page, "getVersion"), 10, "getVersion after"), "1.0.0.2", "the next call");
  });

} finally {
  await browser.close();
  server.close();
  fs.rmSync(work, { recursive: true, force: true });
}
process.exit(summary());
