#!/usr/bin/env bash
# A contract signed by two people side by side, then the first signature countersigned, as a
# server and its signing pages do it: the server's templates (digests filled by
# scripts/fill-template-digests), the plugin's answers (npapi-host), every signature verified
# by xmlsec1 by its Id after each step (xml-security-c's checksig, as Debian builds it, has no
# XPath transforms, which a document open to a second signer needs). The first signature's
# bytes stay as they were; every Id is unique; each Target names its own Signature.
# ovrel-verify validates all three, the counter-signature among them, each by its own Id.
# Usage: co_signing.sh NPAPI_HOST PLUGIN OVREL_STORE SOURCE_DIR OVREL_VERIFY
set -euo pipefail
host=$1 plugin=$2 store_tool=$3 source=$4 verifier=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/../support/temporary_signer.sh"
make_signer "$work" "/C=PL/CN=Anna Nowak" "$store_tool" first
make_signer "$work" "/C=PL/CN=Jan Kowalski" "$store_tool" second
make_signer "$work" "/C=PL/CN=Notariusz Zofia Wiśniewska" "$store_tool" notary
passes=0 failures=0
check() {  # WHAT COMMAND...
  local what=$1
  shift
  if "$@" >"$work/log" 2>&1; then
    echo "ok: $what"
    passes=$((passes + 1))
  else
    echo "FAIL: $what"
    cat "$work/log"
    failures=$((failures + 1))
  fi
}

samples=$source/samples/co-signing
# The server's step: digests filled, then the signer's page signs (the plugin's answer is the document).
sign_as() {  # SIGNER TEMPLATE OUT
  "$source/scripts/fill-template-digests" "$2" >/dev/null && "$host" sign-approval "$plugin" "$work/$1.pem" "$2" "$3"
}
verified() {  # FILE SIGNATURE_ID SIGNER
  xmlsec1 --verify --pubkey-cert-pem "$work/$3.pem" --node-id "$2" \
    --id-attr:Id "http://www.w3.org/2000/09/xmldsig#:Signature" \
    --id-attr:Id "http://www.w3.org/2000/09/xmldsig#:SignatureValue" \
    --id-attr:Id "http://uri.etsi.org/01903/v1.3.2#:SignedProperties" "$1"
}
xpath() { xmllint --xpath "$2" "$1"; }  # FILE EXPRESSION

# 1. The first signer.
cp "$samples/umowa.xml" "$work/template-1.xml"
check "the first signer signs the contract" sign_as first "$work/template-1.xml" "$work/signed-1.xml"
check "the first signature verifies" verified "$work/signed-1.xml" podpis-1 first

# 2. A second signer beside the first.
document=$(<"$work/signed-1.xml")
printf '%s%s</umowa>' "${document%</umowa>*}" "$(<"$samples/second-signer.xml")" >"$work/template-2.xml"
check "the second signer signs beside the first" sign_as second "$work/template-2.xml" "$work/signed-2.xml"
for pair in "podpis-1 first" "podpis-2 second"; do
  set -- $pair
  check "after the second signature, $1 verifies" verified "$work/signed-2.xml" "$1" "$2"
done

# 3. A notary countersigns the first signature, inside its unsigned properties.
value_id=$(xpath "$work/signed-2.xml" "string(//*[@Id='podpis-1']/*[local-name()='SignatureValue']/@Id)")
python3 - "$work/signed-2.xml" "$work/template-3.xml" "$samples/countersignature.xml" "$value_id" <<'EOF'
import sys
document, template = open(sys.argv[1]).read(), sys.argv[2]
unsigned = open(sys.argv[3]).read().replace("ID-OF-THE-SIGNATUREVALUE", sys.argv[4])
end = document.index("</xades:SignedProperties>") + len("</xades:SignedProperties>")  # the first signature's
open(template, "w").write(document[:end] + unsigned + document[end:])
EOF
check "the notary countersigns the first signature" sign_as notary "$work/template-3.xml" "$work/signed-3.xml"
for pair in "podpis-1 first" "podpis-2 second" "kontrasygnata notary"; do
  set -- $pair
  check "after the counter-signature, $1 verifies" verified "$work/signed-3.xml" "$1" "$2"
done
cat "$work/first.pem" "$work/second.pem" "$work/notary.pem" >"$work/signers.pem"
counter_signature_alone() {
  "$verifier" --offline --ca "$work/notary.pem" --signature kontrasygnata "$work/signed-3.xml" >"$work/alone" &&
    [[ $(grep -c "^Signature " "$work/alone") == 1 ]] && grep -q '^Signature "kontrasygnata": TOTAL-PASSED, level B-B' "$work/alone"
}
check "ovrel-verify --signature validates the counter-signature alone" counter_signature_alone
one_signer_trusted() {  # the others' chains end at no anchor, and each result says whose
  "$verifier" --offline --ca "$work/first.pem" "$work/signed-3.xml" >"$work/one" && return 1
  grep -q '^Signature "podpis-1": TOTAL-PASSED' "$work/one" &&
    grep -q '^Signature "podpis-2": INDETERMINATE (NO_CERTIFICATE_CHAIN_FOUND)' "$work/one" &&
    grep -q '^Signature "kontrasygnata": INDETERMINATE (NO_CERTIFICATE_CHAIN_FOUND)' "$work/one"
}
check "with one signer trusted, ovrel-verify names the two it cannot trust" one_signer_trusted

# The first signature is the same bytes after each step, but for the counter-signature added
# to its unsigned properties, which its signature does not cover.
first_signature() {  # FILE
  python3 - "$1" <<'EOF'
import re, sys
document = open(sys.argv[1]).read()
document = re.sub(r"<xades:UnsignedProperties>.*</xades:UnsignedProperties>\s*", "", document, flags=re.S)
start = document.index('<ds:Signature xmlns:ds="http://www.w3.org/2000/09/xmldsig#" Id="podpis-1"')
print(document[start:document.index("</ds:Signature>", start)])
EOF
}
check "the first signature's bytes are the same after the second" cmp <(first_signature "$work/signed-1.xml") \
  <(first_signature "$work/signed-2.xml")
check "and after the counter-signature" cmp <(first_signature "$work/signed-1.xml") <(first_signature "$work/signed-3.xml")
ids_unique() {
  local ids
  ids=$(xpath "$1" "//@Id" | tr ' ' '\n' | grep -c .)
  [[ $ids -gt 10 && $(xpath "$1" "//@Id" | tr ' ' '\n' | grep . | sort -u | wc -l) -eq $ids ]]
}
check "every Id is unique" ids_unique "$work/signed-3.xml"
targets_their_own() {
  local name="local-name()='QualifyingProperties'"
  [[ $(xpath "$1" "count(//*[$name])") == 3 &&
    $(xpath "$1" "count(//*[$name][@Target = concat('#', ancestor::*[local-name()='Signature'][1]/@Id)])") == 3 ]]
}
check "each Target names its own Signature" targets_their_own "$work/signed-3.xml"
all_three_hold() {  # the signers' certificates, self-issued, are the trust anchors
  "$verifier" --json --offline --ca "$work/signers.pem" "$1" >"$work/report.json" &&
    python3 - "$work/report.json" <<'EOF'
import json, sys
results = json.load(open(sys.argv[1]))["signatures"]
assert sorted(r["id"] for r in results) == ["kontrasygnata", "podpis-1", "podpis-2"], results
assert all(r["indication"] == "TOTAL-PASSED" and r["level"] == "B-B" for r in results), results
EOF
}
check "ovrel-verify finds all three TOTAL-PASSED, the counter-signature included" all_three_hold "$work/signed-3.xml"

echo "$passes passed, $failures failed"
((failures == 0))
