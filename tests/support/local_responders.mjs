// A time-stamping authority and OCSP responders on 127.0.0.1 over a folder made by
// local_pki.sh: OpenSSL's `ts -reply` and `ocsp` answer behind a small HTTP server, and the
// folder's certificates and CRL are served for the certificates' caIssuers and CRL URLs.
// Prints its port on the first line, then serves until it is stopped. With OVREL_TLS_CERT and
// OVREL_TLS_KEY (PEM files) it serves the same over https too, on the port of the second line.
//   POST /tsa                 a time-stamp from the PKI's time-stamping unit
//   POST /tsa/<fault>         a hostile answer: garbage, http-500, other-imprint, wrong-nonce,
//                             not-a-tsa (signed without the time-stamping usage), silent (never
//                             answers), oversized (6 MiB), redirect-file (to a file: URL),
//                             redirect-loop (to itself, without end)
//   POST /ocsp/<signer>       `openssl ocsp` signing with <signer>.pem/.key of the folder
//   POST /ocsp-file/<name>    the folder's file <name>: a response made in advance
//   GET  /files/<name>        a file of the folder
// Usage: node local_responders.mjs PKI_DIR
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import https from "node:https";
import os from "node:os";
import path from "node:path";

const pki = path.resolve(process.argv[2]);
const OVERSIZED_BYTES = 6 << 20;

function openssl(...args) {
  execFileSync("openssl", args, { stdio: ["ignore", "ignore", "pipe"] });
}

// The offset and length of the content of the DER element at `offset`.
function element(der, offset) {
  let length = der[offset + 1];
  let header = 2;
  if (length & 0x80) {
    const count = length & 0x7f;
    length = 0;
    for (let i = 0; i < count; i++) length = length * 256 + der[offset + 2 + i];
    header += count;
  }
  return { content: offset + header, end: offset + header + length };
}

// TimeStampReq ::= SEQUENCE { version, messageImprint SEQUENCE { algorithm, hashedMessage }, reqPolicy?, nonce?, ... }
function alteredQuery(query, what) {
  const der = Buffer.from(query);
  const version = element(der, element(der, 0).content);
  const imprint = element(der, version.end);
  if (what === "imprint") {
    const hashed = element(der, element(der, imprint.content).end);
    der[hashed.end - 1] ^= 0xff;
  } else {
    let next = imprint.end;
    while (der[next] !== 0x02) next = element(der, next).end;  // the nonce, after any policy
    der[element(der, next).end - 1] ^= 0x01;
  }
  return der;
}

function timeStampReply(work, query, signer) {
  fs.writeFileSync(path.join(work, "query.tsq"), query);
  const reply = path.join(work, "reply.tsr");
  openssl("ts", "-reply", "-config", path.join(pki, "tsa.cnf"), "-queryfile", path.join(work, "query.tsq"), "-out", reply);
  if (!signer) return fs.readFileSync(reply);
  // The same TSTInfo signed again by a certificate that is no time-stamping unit (OpenSSL's
  // own time-stamping refuses such a signer), wrapped in a granted TimeStampResp.
  openssl("ts", "-reply", "-in", reply, "-token_out", "-out", path.join(work, "token.der"));
  openssl("cms", "-verify", "-noverify", "-inform", "DER", "-in", path.join(work, "token.der"), "-out", path.join(work, "tstinfo.der"));
  openssl("cms", "-sign", "-binary", "-nodetach", "-nosmimecap", "-md", "sha256", "-econtent_type", "id-smime-ct-TSTInfo",
    "-in", path.join(work, "tstinfo.der"), "-signer", path.join(pki, `${signer}.pem`), "-inkey", path.join(pki, `${signer}.key`),
    "-outform", "DER", "-out", path.join(work, "resigned.der"));
  const token = fs.readFileSync(path.join(work, "resigned.der"));
  const status = Buffer.from([0x30, 0x03, 0x02, 0x01, 0x00]);
  return Buffer.concat([derHeader(0x30, status.length + token.length), status, token]);
}

function derHeader(tag, length) {
  if (length < 0x80) return Buffer.from([tag, length]);
  const bytes = [];
  for (let rest = length; rest > 0; rest = Math.floor(rest / 256)) bytes.unshift(rest % 256);
  return Buffer.from([tag, 0x80 | bytes.length, ...bytes]);
}

function timeStampAnswer(fault, query, response) {
  if (fault === "silent") return;  // the connection stays open and unanswered
  if (fault === "http-500") return response.writeHead(500).end("internal error");
  if (fault === "redirect-file") return response.writeHead(307, { Location: "file:///etc/hostname" }).end();
  if (fault === "redirect-loop") return response.writeHead(307, { Location: "/tsa/redirect-loop" }).end();
  if (fault === "garbage") return reply(response, "application/timestamp-reply", Buffer.from("not a time-stamp response"));
  if (fault === "oversized") return reply(response, "application/timestamp-reply", Buffer.alloc(OVERSIZED_BYTES));
  const work = fs.mkdtempSync(path.join(os.tmpdir(), "tsa-"));
  try {
    const altered = { "other-imprint": "imprint", "wrong-nonce": "nonce" }[fault];
    const asked = altered ? alteredQuery(query, altered) : query;
    reply(response, "application/timestamp-reply", timeStampReply(work, asked, fault === "not-a-tsa" ? "not-tsa" : null));
  } finally {
    fs.rmSync(work, { recursive: true, force: true });
  }
}

function ocspAnswer(signer, query, response) {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), "ocsp-"));
  try {
    fs.writeFileSync(path.join(work, "request.der"), query);
    openssl("ocsp", "-index", path.join(pki, "index.txt"), "-CA", path.join(pki, "sub.pem"),
      "-rsigner", path.join(pki, `${signer}.pem`), "-rkey", path.join(pki, `${signer}.key`),
      "-reqin", path.join(work, "request.der"), "-respout", path.join(work, "response.der"), "-ndays", "1");
    reply(response, "application/ocsp-response", fs.readFileSync(path.join(work, "response.der")));
  } finally {
    fs.rmSync(work, { recursive: true, force: true });
  }
}

function reply(response, type, body) {
  response.writeHead(200, { "Content-Type": type, "Content-Length": body.length }).end(body);
}

function serveFile(name, response) {
  const file = path.join(pki, path.basename(name));
  if (!fs.existsSync(file)) return response.writeHead(404).end();
  reply(response, "application/octet-stream", fs.readFileSync(file));
}

function serve(request, response) {
  const chunks = [];
  request.on("data", (chunk) => chunks.push(chunk));
  request.on("end", () => {
    const [, kind, name = ""] = new URL(request.url, "http://x").pathname.split("/");
    try {
      if (kind === "tsa" && request.method === "POST") return timeStampAnswer(name, Buffer.concat(chunks), response);
      if (kind === "ocsp" && request.method === "POST") return ocspAnswer(name, Buffer.concat(chunks), response);
      if (kind === "files" && request.method === "GET") return serveFile(name, response);
      if (kind === "ocsp-file" && request.method === "POST") return serveFile(name, response);
      response.writeHead(404).end();
    } catch (error) {
      response.writeHead(500).end(String(error.stderr ?? error));
    }
  });
}

const server = http.createServer(serve);
server.listen(0, "127.0.0.1", () => {
  console.log(server.address().port);
  const { OVREL_TLS_CERT: cert, OVREL_TLS_KEY: key } = process.env;
  if (!cert || !key) return;
  const secure = https.createServer({ cert: fs.readFileSync(cert), key: fs.readFileSync(key) }, serve);
  secure.listen(0, "127.0.0.1", () => console.log(secure.address().port));
});
