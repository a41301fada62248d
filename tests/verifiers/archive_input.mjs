// Writes the input of a signature's N-th archive time-stamp (ETSI EN 319 132-1, 5.5.2.2) as
// xml-crypto computes each part, apart from the product's code: each reference's processed
// octets in SignedInfo's order; SignedInfo, SignatureValue and KeyInfo; the unsigned
// signature properties before that time-stamp; the ds:Object elements but the one with
// QualifyingProperties; every element in Canonical XML 1.0 where it stands in the document.
// N beyond the time-stamps there gives the input of one added after them all.
// Usage: node archive_input.mjs SIGNED.xml SIGNATURE_ID N OUT.bin
import { readFileSync, writeFileSync } from "node:fs";
import { DOMParser } from "@xmldom/xmldom";
import xpath from "xpath";
import { C14nCanonicalization, SignedXml } from "xml-crypto";
import utils from "xml-crypto/lib/utils.js";

const DSIG = "http://www.w3.org/2000/09/xmldsig#";
const XADES = "http://uri.etsi.org/01903/v1.3.2#";
const XADES141 = "http://uri.etsi.org/01903/v1.4.1#";
const [file, signatureId, n, out] = process.argv.slice(2);
const xml = readFileSync(file, "utf8");
const document = new DOMParser().parseFromString(xml, "application/xml");
const signature = xpath.select1(`//*[local-name()='Signature' and @Id='${signatureId}']`, document);
const children = (parent, namespace, name) =>
  Array.from(parent?.childNodes ?? []).filter((c) => c.nodeType === 1 && c.namespaceURI === namespace && c.localName === name);
const canonical = (node) =>
  new C14nCanonicalization().process(node, { ancestorNamespaces: utils.findAncestorNsForElement(node) });

const parts = [];
const signed = new SignedXml();
signed.loadSignature(signature);
for (const reference of signed.getReferences()) {
  const uri = reference.uri.startsWith("#") ? reference.uri.substring(1) : reference.uri;
  let element = xpath.select1("//*", document);
  if (uri !== "") {
    reference.xpath = `//*[@*[local-name(.)='Id']='${uri}']`;
    element = xpath.select1(reference.xpath, document);
  }
  // A signature that is its own document leaves nothing once enveloped-signature takes it out;
  // xml-crypto keeps the element then.
  const envelopedItself = element === signature && reference.transforms.some((t) => t.endsWith("#enveloped-signature"));
  parts.push(envelopedItself ? "" : signed.getCanonReferenceXml(document, reference, element));
}
for (const name of ["SignedInfo", "SignatureValue", "KeyInfo"]) children(signature, DSIG, name).forEach((e) => parts.push(canonical(e)));
const objects = children(signature, DSIG, "Object");
const qualifying = objects.find((o) => children(o, XADES, "QualifyingProperties").length > 0);
const properties = children(children(children(qualifying, XADES, "QualifyingProperties")[0], XADES, "UnsignedProperties")[0],
  XADES, "UnsignedSignatureProperties")[0];
let archives = 0;
for (const property of Array.from(properties?.childNodes ?? []).filter((c) => c.nodeType === 1)) {
  if (property.namespaceURI === XADES141 && property.localName === "ArchiveTimeStamp" && ++archives === Number(n)) break;
  parts.push(canonical(property));
}
objects.filter((o) => o !== qualifying).forEach((o) => parts.push(canonical(o)));
writeFileSync(out, Buffer.concat(parts.map((part) => Buffer.from(part, "utf8"))));
