// ovrel-verify's verdict on a document the product signed, as validated.py gives it; throws
// with its reason.
import { spawnSync } from "node:child_process";
import { fileURLToPath } from "node:url";

const script = fileURLToPath(new URL("./validated.py", import.meta.url));

export function expectValidated(verifier, file, signer, commitment = "approval") {
  const run = spawnSync("python3", [script, verifier, file, signer, commitment], { encoding: "utf8" });
  if (run.status !== 0) throw new Error(`ovrel-verify: ${(run.stderr || run.stdout).trim()}`);
}
