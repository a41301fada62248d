// Verifies signed documents with two JavaScript verifiers, xadesjs and xml-crypto, each over
// the methods it supports (the rest are named, not failed): node verify.mjs CERT.pem SIGNED.xml...
// Exit status: 0 every supported check verified, 1 one did not, 2 bad usage.
import { readFileSync } from "node:fs";
import { webcrypto } from "node:crypto";
import { DOMParser, XMLSerializer } from "@xmldom/xmldom";
import xpath from "xpath";
import * as xadesjs from "xadesjs";
import { SignedXml } from "xml-crypto";

const DSIG = "http://www.w3.org/2000/09/xmldsig#";
const C14N10 = "http://www.w3.org/TR/2001/REC-xml-c14n-20010315";
const C14N11 = "http://www.w3.org/2006/12/xml-c14n11";
const EXC_C14N = "http://www.w3.org/2001/10/xml-exc-c14n#";
const MORE = "http://www.w3.org/2001/04/xmldsig-more#";

// What each verifier implements, from its own algorithm tables: neither has Canonical XML
// 1.1, xml-crypto has no ECDSA, and xadesjs canonicalizes SignedInfo by its method's name
// alone, without the method's InclusiveNamespaces prefix list.
const verifiers = {
  xadesjs: {
    methods: ["rsa-sha256", "rsa-sha384", "rsa-sha512", "ecdsa-sha256", "ecdsa-sha384", "ecdsa-sha512"].map((m) => MORE + m),
    canonicalizations: [C14N10, C14N10 + "#WithComments", EXC_C14N, EXC_C14N + "WithComments"],
    prefixList: false,
    verify: verifyWithXadesjs,
  },
  "xml-crypto": {
    methods: ["rsa-sha256", "rsa-sha512"].map((m) => MORE + m),
    canonicalizations: [C14N10, C14N10 + "#WithComments", EXC_C14N, EXC_C14N + "WithComments"],
    prefixList: true,
    verify: verifyWithXmlCrypto,
  },
};

xadesjs.Application.setEngine("NodeJS", webcrypto);
xadesjs.setNodeDependencies({ DOMParser, XMLSerializer, xpath });

async function verifyWithXadesjs(xml) {
  const document = xadesjs.Parse(xml);
  const signature = new xadesjs.SignedXml(document);
  signature.LoadXml(document.getElementsByTagNameNS(DSIG, "Signature")[0]);
  return signature.Verify();
}

async function verifyWithXmlCrypto(xml, certificatePem) {
  const document = new DOMParser().parseFromString(xml, "text/xml");
  const signature = new SignedXml({ publicCert: certificatePem });
  signature.loadSignature(document.getElementsByTagNameNS(DSIG, "Signature")[0]);
  return signature.checkSignature(xml);
}

function methodsOf(xml) {
  const document = new DOMParser().parseFromString(xml, "text/xml");
  const signedInfo = document.getElementsByTagNameNS(DSIG, "SignedInfo")[0];
  const element = (name) => signedInfo.getElementsByTagNameNS(DSIG, name)[0];
  return {
    method: element("SignatureMethod").getAttribute("Algorithm"),
    canonicalization: element("CanonicalizationMethod").getAttribute("Algorithm"),
    prefixList: element("CanonicalizationMethod").getElementsByTagNameNS(EXC_C14N, "InclusiveNamespaces").length > 0,
  };
}

const [certificateFile, ...signedFiles] = process.argv.slice(2);
if (!certificateFile || signedFiles.length === 0) {
  console.error("Usage: node verify.mjs CERT.pem SIGNED.xml...");
  process.exit(2);
}
const certificatePem = readFileSync(certificateFile, "utf8");
let failed = 0;
for (const file of signedFiles) {
  const xml = readFileSync(file, "utf8");
  const { method, canonicalization, prefixList } = methodsOf(xml);
  for (const [name, verifier] of Object.entries(verifiers)) {
    if (!verifier.methods.includes(method) || !verifier.canonicalizations.includes(canonicalization) ||
        (prefixList && !verifier.prefixList)) {
      console.log(`${name}: ${file}: not supported (${method}, ${canonicalization}${prefixList ? " with a prefix list" : ""})`);
      continue;
    }
    let verdict;
    try {
      verdict = (await verifier.verify(xml, certificatePem)) ? "verified" : "FAILED";
    } catch (error) {
      verdict = `FAILED (${error.message})`;
    }
    if (verdict !== "verified") failed++;
    console.log(`${name}: ${file}: ${verdict}`);
  }
}
process.exit(failed === 0 ? 0 : 1);
