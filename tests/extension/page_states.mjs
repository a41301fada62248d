// The sample page's three states in Debian's Chromium, each reached within a few seconds of
// loading and never "searching" for good: no extension (what to install), the extension
// without its host (the browser's reason and the fix), and ready; the buttons take the
// component only when it is ready, and the template box starts with a sample.
// Usage: node page_states.mjs HOST SOURCE_DIR EXTENSION_DIR
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import puppeteer from "puppeteer-core";
import { check, expect, summary } from "../support/checks.mjs";
import { serveSamples } from "../support/samples_server.mjs";

const [hostBinary, sourceDir, extensionDir] = process.argv.slice(2);
const work = fs.mkdtempSync(path.join(os.tmpdir(), "ovrel-page-states-"));

const { server, origin } = await serveSamples(sourceDir);
const pageUrl = `${origin}/page/index.html`;

// A Chromium with its own HOME and profile, with or without the extension, with or without
// the host registered for it.
async function pageIn({ extension, registered }) {
  const home = fs.mkdtempSync(path.join(work, "home-"));
  const profile = path.join(home, "profile");
  const env = { ...process.env, HOME: home, XDG_CONFIG_HOME: path.join(home, ".config") };
  if (registered) execFileSync(hostBinary, ["--register", "--chromium-user-data-dir", profile], { env, stdio: "ignore" });
  const extensionArgs = extension ? [`--load-extension=${extensionDir}`, `--disable-extensions-except=${extensionDir}`] : [];
  const browser = await puppeteer.launch({
    executablePath: "/usr/bin/chromium", headless: true, userDataDir: profile, env,
    ignoreDefaultArgs: ["--disable-extensions"],
    args: ["--no-sandbox", ...extensionArgs, "--disable-gpu", "--no-first-run", "--disable-background-networking",
      "--disable-component-update", "--disable-sync"],
  });
  const page = await browser.newPage();
  await page.goto(pageUrl);
  return { browser, page };
}

const state = (page) => page.$eval("#component", (element) => element.getAttribute("data-state"));
const disabled = (page) =>
  page.$$eval("#choose, #approve, #receipt, #save", (buttons) => buttons.map((button) => button.disabled));
const componentText = (page) => page.$eval("#component", (element) => element.textContent);

// Waits for the page to leave "searching": within a few seconds, whatever it finds.
async function settledState(page) {
  await page.waitForFunction(() => document.getElementById("component").getAttribute("data-state") !== "searching",
    { timeout: 10000 });
  return state(page);
}

const cases = [
  { name: "without the extension", extension: false, registered: false, expected: "missing", text: /pakiet ovrel-sign/ },
  { name: "with the extension and no host", extension: true, registered: false, expected: "no-host",
    text: /ovrel-sign-host --register.*/ },
  { name: "with the extension and its host", extension: true, registered: true, expected: "ready", text: /1\.0\.0\.2 \(rozszerzenie\)/ },
];
for (const c of cases) {
  await check(`${c.name}: the page says "${c.expected}" within a few seconds`, async () => {
    const { browser, page } = await pageIn(c);
    try {
      expect(await settledState(page), c.expected, "state");
      const text = await componentText(page);
      if (!c.text.test(text)) throw new Error(`the line says "${text}"`);
      const ready = c.expected === "ready";
      expect(JSON.stringify(await disabled(page)), JSON.stringify([!ready, !ready, !ready, true]), "buttons disabled");
      if (c.expected === "no-host" && !/\(Ovrel Sign.s host ended: [^)]*not found[^)]*\)/.test(text)) {
        throw new Error(`no reason in "${text}"`);
      }
      await page.waitForFunction(() => document.getElementById("template").value.includes("Signature"), { timeout: 5000 });
    } finally {
      await browser.close();
    }
  });
}

server.close();
fs.rmSync(work, { recursive: true, force: true });
process.exit(summary());
