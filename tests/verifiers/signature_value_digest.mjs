// Prints the hex digest of a signature's ds:SignatureValue in Canonical XML 1.0, where it
// stands in its document (the ancestors' namespaces on it), as xml-crypto canonicalizes it:
// what a time-stamp over the value must carry.
// Usage: node signature_value_digest.mjs SIGNED.xml [sha256|sha384|sha512]
import { readFileSync } from "node:fs";
import { createHash } from "node:crypto";
import { DOMParser } from "@xmldom/xmldom";
import { C14nCanonicalization } from "xml-crypto";
import utils from "xml-crypto/lib/utils.js";

const [file, digest = "sha256"] = process.argv.slice(2);
const document = new DOMParser().parseFromString(readFileSync(file, "utf8"), "application/xml");
const value = document.getElementsByTagNameNS("http://www.w3.org/2000/09/xmldsig#", "SignatureValue")[0];
const canonical = new C14nCanonicalization().process(value, { ancestorNamespaces: utils.findAncestorNsForElement(value) });
console.log(createHash(digest).update(canonical, "utf8").digest("hex"));
