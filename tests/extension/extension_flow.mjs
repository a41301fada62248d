// The browser extension and the native messaging host in a real browser (Debian's Chromium or
// Firefox ESR), headless, with the host's dialog on the X display the test runs under: the
// sample page served on 127.0.0.1 signs through window.ovrelSign, and every result verifies.
// Usage: node extension_flow.mjs chromium|firefox HOST STORE_TOOL XADES_CHECK SOURCE_DIR
import { execFileSync, execSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import puppeteer from "puppeteer-core";

const [browserName, hostBinary, storeTool, xadesCheck, sourceDir] = process.argv.slice(2);
const samples = path.join(sourceDir, "samples", "templates");
const work = fs.mkdtempSync(path.join(os.tmpdir(), `ovrel-${browserName}-`));
const home = path.join(work, "home");
const profile = path.join(work, "profile");
fs.mkdirSync(home);
const env = { ...process.env, HOME: home, OVREL_SIGN_STORE: path.join(work, "store"), XDG_CONFIG_HOME: path.join(home, ".config") };

let passed = 0;
let failed = 0;
async function check(description, step) {
  try {
    await step();
    passed++;
    console.log(`ok: ${description}`);
  } catch (error) {
    failed++;
    console.log(`FAIL: ${description}: ${error.message}`);
  }
}
function expect(actual, expected, what) {
  if (actual !== expected) throw new Error(`${what}: ${JSON.stringify(actual).slice(0, 200)}, expected ${JSON.stringify(expected)}`);
}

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

// The sample page, served as a server serves it.
const page_dir = path.join(sourceDir, "samples", "page");
const server = http.createServer((request, response) => {
  const file = path.join(page_dir, path.basename(new URL(request.url, "http://x").pathname) || "index.html");
  if (!fs.existsSync(file)) { response.writeHead(404).end(); return; }
  response.writeHead(200, { "Content-Type": file.endsWith(".js") ? "text/javascript" : "text/html; charset=utf-8" });
  fs.createReadStream(file).pipe(response);
});
await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
const pageUrl = `http://127.0.0.1:${server.address().port}/index.html`;

const extensionDir = path.join(sourceDir, "extension");
const browser = browserName === "chromium"
  ? await puppeteer.launch({
    executablePath: "/usr/bin/chromium", headless: true, userDataDir: profile, env,
    ignoreDefaultArgs: ["--disable-extensions"],
    args: ["--no-sandbox", `--load-extension=${extensionDir}`, `--disable-extensions-except=${extensionDir}`,
      "--disable-gpu", "--no-first-run", "--disable-background-networking", "--disable-component-update", "--disable-sync"],
  })
  : await puppeteer.launch({ browser: "firefox", executablePath: "/usr/bin/firefox-esr", headless: true, env });
if (browserName === "firefox") await browser.installExtension(extensionDir);

// Presses keys in the host's certificate dialog once it shows. The keys go to the focused
// window, not to the dialog by name: the last one closes it, and xdotool would fail on the
// gone window before releasing that key, which would then repeat into the next dialog.
function answerDialog(keys) {
  execSync("timeout 30 xdotool search --sync --onlyvisible --name 'Wybór certyfikatu' windowfocus --sync >/dev/null");
  execSync(`xdotool sleep 0.5 key --delay 100 ${keys}`);
}
const CHOOSE_FIRST_ROW = "Tab Tab space Return";  // OK has the focus, then Cancel, then the list
const CANCEL = "Escape";

function verify(file, commitment, certificate) {
  execFileSync("xmlsec1", ["--verify", "--insecure", "--pubkey-cert-pem", certificate, file], { stdio: "ignore" });
  execFileSync(xadesCheck, ["--commitment", commitment, certificate, file], { stdio: "ignore" });
}

const page = await browser.newPage();
const status = () => page.$eval("#status", (element) => element.textContent);
async function waitForStatus(previous) {
  await page.waitForFunction((before) => document.getElementById("status").textContent !== before, { timeout: 120000 }, previous);
  return status();
}

try {
  await page.goto(pageUrl);
  await check("the page finds the extension and the host's version", async () => {
    await page.waitForFunction(() => /1\.0\.0\.2/.test(document.getElementById("version").textContent), { timeout: 30000 });
  });

  await check("getCertificate with the dialog answered", async () => {
    await page.click("#choose");
    answerDialog(CHOOSE_FIRST_ROW);
    const text = await waitForStatus("");
    expect(text.endsWith("(kod 0)"), true, "status");
    expect(await page.$eval("#certificate", (element) => element.textContent), fs.readFileSync(signerPem, "utf8"), "certificate");
  });

  await check("Cancel in the dialog answers 8", async () => {
    await page.$eval("#status", (element) => { element.textContent = ""; });
    await page.click("#choose");
    answerDialog(CANCEL);
    const text = await waitForStatus("");
    expect(text.endsWith("(kod 8)"), true, "status");
  });
  for (const [sample, commitment] of [["enveloped.xml", "approval"], ["enveloped.xml", "receipt"],
    ["object-by-id.xml", "approval"], ["sha256-rsa.xml", "approval"]]) {
    await check(`${commitment} of ${sample}`, async () => {
      await page.$eval("#template", (element, text) => { element.value = text; }, fs.readFileSync(path.join(samples, sample), "utf8"));
      await page.$eval("#status", (element) => { element.textContent = ""; });
      await page.click(commitment === "approval" ? "#approve" : "#receipt");
      const text = await waitForStatus("");
      expect(text.endsWith("(kod 0)"), true, "status");
      const file = path.join(work, `${sample}-${commitment}`);
      fs.writeFileSync(file, await page.$eval("#result", (element) => element.value));
      verify(file, commitment, signerPem);
    });
  }

  await check("a 10 MB document signed through parts both ways", async () => {
    const template = fs.readFileSync(path.join(samples, "enveloped.xml"), "utf8")
      .replace("</ds:Signature>", `<ds:Object Id="skan">${"Q".repeat(10 << 20)}</ds:Object></ds:Signature>`);
    const documentHex = Buffer.from(template, "utf8").toString("hex").toUpperCase();
    const certificate = fs.readFileSync(signerPem, "utf8");
    const answer = await page.evaluate((c, d) => window.ovrelSign.signApproval(c, d), certificate, documentHex);
    expect(answer.slice(0, 2), "0|", "answer");
    const file = path.join(work, "large.xml");
    fs.writeFileSync(file, Buffer.from(answer.slice(2), "hex"));
    expect(fs.statSync(file).size > 10 << 20, true, "size");
    verify(file, "approval", signerPem);
  });

  await check("a certificate not chosen for this page answers 8", async () => {
    const answer = await page.evaluate((c, d) => window.ovrelSign.signApproval(c, d), fs.readFileSync(strangerPem, "utf8"), "3C612F3E");
    expect(answer, "8", "answer");
  });

  await check("non-text arguments answer 6", async () => {
    const answers = await page.evaluate(() => Promise.all([window.ovrelSign.signApproval(), window.ovrelSign.signReceipt(null, 5)]));
    expect(answers.join(","), "6,6", "answers");
  });

} finally {
  await browser.close();
  server.close();
  fs.rmSync(work, { recursive: true, force: true });
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
