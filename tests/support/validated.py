#!/usr/bin/env python3
"""ovrel-verify's verdict on a document the product signed, for the tests that sign through a
page, a browser, the host or Wine: no signature fails (a chain or revocation left undecided
offline is not what these tests are about), each says the commitment the user chose, and one
made with SHA-2 reaches a baseline level (RSA-SHA1, the older profile, reaches none).

Usage: validated.py OVREL_VERIFY SIGNED.xml SIGNER.pem [approval|receipt]
SIGNER.pem is a trust anchor when self-issued. Exit status 0 when all holds, 1 saying why."""
import json
import subprocess
import sys

tool, signed, signer = sys.argv[1:4]
commitment = "http://uri.etsi.org/01903#ProofOf" + (sys.argv[4] if len(sys.argv) > 4 else "approval").capitalize()
run = subprocess.run([tool, "--offline", "--json", "--ca", signer, signed], capture_output=True, text=True)
if run.returncode not in (0, 3):
    sys.exit(f"ovrel-verify: exit {run.returncode}: {run.stdout}{run.stderr}")
legacy = "xmldsig#rsa-sha1" in open(signed, encoding="utf-8", errors="replace").read()
for result in json.loads(run.stdout)["signatures"]:
    if result["commitment"] != commitment:
        sys.exit(f"{result['id']}: commitment {result['commitment']}, not {commitment}")
    if not legacy and result["level"] is None:
        sys.exit(f"{result['id']}: no baseline level: {result['problems']}")
