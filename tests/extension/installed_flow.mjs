// The extension as the Debian package installs it, in a browser with a fresh profile and no
// extension loaded by hand: Chromium installs it from the package's external-extension file
// at start (puppeteer's --disable-default-apps would stop that, so it is left out), Firefox
// ESR from the system's extension folder (in a test profile that allows unsigned add-ons).
// The sample page, served over https as the shipped extension serves only https pages, turns
// ready; a certificate is chosen and a template signed through the installed host, and the
// result verifies.
// Usage: node installed_flow.mjs chromium|firefox OVREL_VERIFY SOURCE_DIR
import { exec, execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { promisify } from "node:util";
import puppeteer from "puppeteer-core";
import { check, expect, summary } from "../support/checks.mjs";
import { expectValidated } from "../support/validated.mjs";
import { serveSamples } from "../support/samples_server.mjs";

const [browserName, verifier, sourceDir] = process.argv.slice(2);
const work = fs.mkdtempSync(path.join(os.tmpdir(), `ovrel-installed-${browserName}-`));
const home = path.join(work, "home");
fs.mkdirSync(home);
const env = { ...process.env, HOME: home, OVREL_SIGN_STORE: path.join(work, "store"), XDG_CONFIG_HOME: path.join(home, ".config") };

const openssl = (...args) => execFileSync("openssl", args, { stdio: "ignore" });
openssl("req", "-utf8", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-keyout", path.join(work, "signer.key"),
  "-out", path.join(work, "signer.pem"), "-subj", "/C=PL/CN=Tester Pakietu");
execFileSync("/usr/bin/ovrel-store", ["import", path.join(work, "signer.pem"), path.join(work, "signer.key")], { env, stdio: "ignore" });
openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-keyout", path.join(work, "tls.key"),
  "-out", path.join(work, "tls.pem"), "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1");

const { server, origin } = await serveSamples(sourceDir,
  { key: fs.readFileSync(path.join(work, "tls.key")), cert: fs.readFileSync(path.join(work, "tls.pem")) });
const pageUrl = `${origin}/page/index.html`;

const browser = browserName === "chromium"
  ? await puppeteer.launch({
    executablePath: "/usr/bin/chromium", headless: true, userDataDir: path.join(work, "profile"), env,
    ignoreDefaultArgs: ["--disable-extensions", "--disable-default-apps", "--disable-component-extensions-with-background-pages"],
    args: ["--no-sandbox", "--ignore-certificate-errors", "--disable-gpu", "--no-first-run", "--disable-sync"],
  })
  : await puppeteer.launch({
    browser: "firefox", executablePath: "/usr/bin/firefox-esr", headless: true, env, acceptInsecureCerts: true,
    // Puppeteer's profile reads add-ons from the profile and the application only; the
    // system's folder, where the package puts the .xpi, is read again as Firefox does by
    // default, and system add-ons are enabled as Debian's Firefox ESR has it. The one setting
    // a user's Firefox would not have: the test's .xpi is not signed by Mozilla, as a released
    // one is.
    extraPrefsFirefox: { "extensions.enabledScopes": 15, "extensions.autoDisableScopes": 3,
      "xpinstall.signatures.required": false },
  });

const shell = promisify(exec);
// Once the window shows and takes keys.
const ANSWER_WINDOW = new URL("../support/answer-window", import.meta.url).pathname;
async function answerWindow(title, keys) {
  await shell(`${ANSWER_WINDOW} '${title}' ${keys}`);
}

const page = await browser.newPage();
const state = () => page.$eval("#component", (element) => element.getAttribute("data-state"));
const status = () => page.$eval("#status", (element) => element.textContent);
async function nextStatus() {
  await page.waitForFunction(() => document.getElementById("status").textContent !== "", { timeout: 60000 });
  return status();
}

try {
  await check("the installed extension and host make the page ready", async () => {
    // The browser installs the extension shortly after it starts: the page is loaded again
    // until it finds it.
    for (let attempt = 0; attempt < 15; attempt++) {
      await page.goto(pageUrl);
      await page.waitForFunction(() => document.getElementById("component").getAttribute("data-state") !== "searching",
        { timeout: 15000 });
      if (await state() === "ready") return;
      await new Promise((resolve) => setTimeout(resolve, 2000));
    }
    expect(await state(), "ready", "state");
  });

  await check("a certificate chosen and a template signed, the result verified", async () => {
    await page.click("#choose");
    await answerWindow("Wybór certyfikatu", "Tab Tab space Return");
    expect((await nextStatus()).endsWith("(kod 0)"), true, "status after the choice");
    await page.waitForFunction(() => document.getElementById("template").value.includes("Signature"), { timeout: 5000 });
    await page.click("#approve");
    await answerWindow("Potwierdzenie podpisu", "Tab Return");
    expect((await nextStatus()).endsWith("(kod 0)"), true, "status after signing");
    const file = path.join(work, "signed.xml");
    fs.writeFileSync(file, await page.$eval("#result", (element) => element.value));
    execFileSync("xmlsec1", ["--verify", "--insecure", "--pubkey-cert-pem", path.join(work, "signer.pem"), file], { stdio: "ignore" });
    expectValidated(verifier, file, path.join(work, "signer.pem"));
  });
} finally {
  await browser.close();
  server.close();
  fs.rmSync(work, { recursive: true, force: true });
}
process.exit(summary());
