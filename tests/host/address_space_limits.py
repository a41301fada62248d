#!/usr/bin/env python3
"""Both front ends under address-space limits (ulimit -v), as a 32-bit browser or a loaded
machine imposes them, from well below to above what the work needs:
- the plugin's path (npapi-host, the plugin loaded as a browser loads it) signing a 40 MB
  template: every run answers 0 with the signed document written, or 7, 33 or 34 (or, where
  npapi-host itself, the browser's side, had no memory for the template, says so);
- the host taking a 100 MiB signing request (its page chose no certificate: 8 before anything
  is decoded, or 7), then a getVersion, which it answers; the request in parts as the
  extension sends it, and in one frame (the host's reader then has no memory for it: 7).
Never a signal, never an abort. Prints the table of limits and answers.
Usage: address_space_limits.py NPAPI_HOST PLUGIN OVREL_STORE HOST"""
import json
import os
import resource
import struct
import subprocess
import sys
import tempfile

PLUGIN_LIMITS_KB = [100_000, 150_000, 180_000, 190_000, 200_000, 210_000, 300_000, 500_000, 1_000_000]
HOST_LIMITS_KB = [100_000, 200_000, 300_000, 400_000, 550_000, 800_000, 1_500_000]
PLUGIN_ANSWERS = {0, 7, 33, 34}
PART_CHARS = 8 * 1024 * 1024  # as the extension cuts long arguments
SIGNATURE = """<ds:Signature xmlns:ds="http://www.w3.org/2000/09/xmldsig#"><ds:SignedInfo>
<ds:CanonicalizationMethod Algorithm="http://www.w3.org/TR/2001/REC-xml-c14n-20010315"/>
<ds:SignatureMethod Algorithm="http://www.w3.org/2000/09/xmldsig#rsa-sha1"/>
<ds:Reference URI=""><ds:Transforms>
<ds:Transform Algorithm="http://www.w3.org/2000/09/xmldsig#enveloped-signature"/></ds:Transforms>
<ds:DigestMethod Algorithm="http://www.w3.org/2000/09/xmldsig#sha1"/>
<ds:DigestValue>2jmj7l5rSw0yVb/vlWAYkK/YBwk=</ds:DigestValue></ds:Reference></ds:SignedInfo></ds:Signature>"""


def limited(kilobytes):
    def apply():
        resource.setrlimit(resource.RLIMIT_AS, (kilobytes * 1024, kilobytes * 1024))
    return apply


def make_signer(work, store_tool):
    key, certificate = os.path.join(work, "signer.key"), os.path.join(work, "signer.pem")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-keyout", key,
                    "-out", certificate, "-subj", "/CN=Limits"], check=True, capture_output=True)
    subprocess.run([store_tool, "import", certificate, key], check=True, capture_output=True)
    return certificate


def plugin_run(npapi_host, plugin, certificate, template, output, kilobytes):
    if os.path.exists(output):
        os.remove(output)
    run = subprocess.run([npapi_host, "sign-approval", plugin, certificate, template, output],
                         preexec_fn=limited(kilobytes), capture_output=True, text=True)
    if run.returncode < 0:
        return f"signal {-run.returncode}", False
    if run.returncode == 0:
        return "0", os.path.getsize(output) > 40_000_000
    if "npapi-host: out of memory" in run.stderr:  # the browser's side had none before the plugin was called
        return "npapi-host: out of memory", run.returncode == 1 and not os.path.exists(output)
    last = run.stdout.strip().splitlines()[-1:] or ["?"]
    return last[0], last[0].isdigit() and int(last[0]) in PLUGIN_ANSWERS and not os.path.exists(output)


def frame(message):
    text = json.dumps(message, separators=(",", ":")).encode()  # as browsers write it
    return struct.pack("<I", len(text)) + text


def read_answers(stream):
    answers = {}
    while True:
        length = stream.read(4)
        if len(length) < 4:
            return answers
        message = json.loads(stream.read(struct.unpack("<I", length)[0]))
        if "hello" in message:
            continue
        answers.setdefault(message.get("id"), message.get("answer", message.get("error", message.get("data", "")[:2])))


def request_frames(document_hex, in_parts, page):
    if not in_parts:
        return frame({"id": 1, "method": "signApproval", "args": ["CERT", document_hex], **page})
    parts = [document_hex[i:i + PART_CHARS] for i in range(0, len(document_hex), PART_CHARS)]
    return frame({"id": 1, "method": "signApproval", "args": ["CERT", {"parts": len(parts)}], **page}) + b"".join(
        frame({"id": 1, "part": index, "parts": len(parts), "data": data}) for index, data in enumerate(parts))


def host_run(host, document_hex, kilobytes, in_parts):
    page = {"origin": "https://urzad.example", "tab": 1, "document": "d"}
    process = subprocess.Popen([host, "chrome-extension://bknhkijndcdbfllmdolacagncoppgjei/"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL, preexec_fn=limited(kilobytes))
    try:
        process.stdin.write(request_frames(document_hex, in_parts, page))
        process.stdin.write(frame({"id": 2, "method": "getVersion", "args": [], **page}))
        process.stdin.close()
    except BrokenPipeError:
        pass
    answers = read_answers(process.stdout)
    status = process.wait(timeout=120)
    signing, version = str(answers.get(1)), str(answers.get(2))
    fine = status == 0 and signing in ("8", "7") and version.count(".") == 3
    return f"{signing!r}, then {version!r}, exit {status}", fine


def main(npapi_host, plugin, store_tool, host):
    failures = 0
    with tempfile.TemporaryDirectory() as work:
        os.environ["OVREL_SIGN_STORE"] = os.path.join(work, "store")
        certificate = make_signer(work, store_tool)
        template = os.path.join(work, "large.xml")
        with open(template, "w") as out:
            out.write("<dokument><dane>" + "Zażółć gęślą jaźń. " * 1_430_000 + "</dane>" + SIGNATURE + "</dokument>")
        print(f"the plugin's path: a {os.path.getsize(template) // 1_000_000} MB template")
        for kilobytes in PLUGIN_LIMITS_KB:
            answer, fine = plugin_run(npapi_host, plugin, certificate, template, os.path.join(work, "out.xml"), kilobytes)
            print(f"  ulimit -v {kilobytes:>9}: {answer}{'' if fine else '   <- FAIL'}")
            failures += not fine
        with open(template, "rb") as source:
            document_hex = (source.read() * 2)[:50 * 1024 * 1024].hex().upper()
        for in_parts in (True, False):
            shape = "in 8 MiB parts" if in_parts else "in one frame"
            print(f"the host: a {len(document_hex) // (1024 * 1024)} MiB signing request {shape}, then getVersion")
            for kilobytes in HOST_LIMITS_KB:
                answer, fine = host_run(host, document_hex, kilobytes, in_parts)
                print(f"  ulimit -v {kilobytes:>9}: {answer}{'' if fine else '   <- FAIL'}")
                failures += not fine
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    sys.exit(main(*sys.argv[1:]))
