#!/usr/bin/env bash
# ovrel-verify's XAdES and baseline rules over real signatures and copies of them that each
# break one rule, signed again by xmlsec1 with the signer's key where the change lies under the
# signature (so that the rule fails and not a digest): the signatures as made are TOTAL-PASSED;
# a broken XAdES rule is TOTAL-FAILED, a departure from the baseline profile reaches no level,
# each with the rule's own problem.
# Usage: structure_rules.sh NPAPI_HOST PLUGIN OVREL_STORE OVREL_VERIFY SOURCE_DIR
set -euo pipefail
host=$1 plugin=$2 store_tool=$3 verifier=$4 source=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$source/tests/support/temporary_signer.sh"
make_signer "$work" "/C=PL/CN=Podpis" "$store_tool"
make_signer "$work" "/C=PL/CN=Ktos Inny" "$store_tool" other
for template in sha256-rsa enveloped; do
  "$host" sign-approval "$plugin" "$work/signer.pem" "$source/samples/templates/$template.xml" "$work/$template.xml" >/dev/null
done

other_certificate=$(sed '1d;$d' "$work/other.pem" | tr -d '\n')
sha256='http://www.w3.org/2001/04/xmlenc#sha256'
digits=$(printf '%0100000d' 0) blanks=$(printf '%100000s' '')
# name|signed|change (a sed expression)|sign again|indication|sub-indication|level|a problem it names
# (or, after "!", what no problem may name)
cases=(
  "as made|sha256-rsa|||TOTAL-PASSED||B-B|"
  "another certificate first in KeyInfo|sha256-rsa|s,<ds:X509Data>,<ds:X509Data><ds:X509Certificate>$other_certificate</ds:X509Certificate>,||TOTAL-PASSED||B-B|"
  "SigningTime with blanks around it|sha256-rsa|s/<xades:SigningTime>\([^<]*\)</<xades:SigningTime> \1\n </|yes|TOTAL-PASSED||B-B|"
  "SigningTime with 100,000 digits of a second|sha256-rsa|s/\(<xades:SigningTime>[^<]*\)Z</\1.${digits}Z</|yes|TOTAL-PASSED||B-B|"
  "SigningTime in local time|sha256-rsa|s/\(<xades:SigningTime>[^<]*\)Z</\1+01:00</|yes|TOTAL-PASSED|||is not in UTC"
  "MimeType unlike its Object's|sha256-rsa|s,MimeType=\"text/xml\",MimeType=\"text/plain\",|yes|TOTAL-PASSED|||its ds:Object text/plain"
  "no DataObjectFormat|sha256-rsa|s,<xades:DataObjectFormat .*</xades:DataObjectFormat>,,|yes|TOTAL-PASSED|||has no DataObjectFormat with a MimeType"
  "a SHA-1 digest|sha256-rsa|0,/${sha256//\//\\/}/s//http:\/\/www.w3.org\/2000\/09\/xmldsig#sha1/|yes|TOTAL-PASSED|||xmldsig#sha1 is too weak"
  "an Id that is no NCName|sha256-rsa|s/\"\(#\{0,1\}\)podpis-sha256\"/\"\12-podpis\"/g||TOTAL-PASSED|||the Id \"2-podpis\" is not an NCName"
  "Target naming another signature|sha256-rsa|s/Target=\"#podpis-sha256\"/Target=\"#inny\"/||TOTAL-FAILED|FORMAT_FAILURE||does not name this signature"
  "SignedProperties unsigned|sha256-rsa|s/ Type=\"http:\/\/uri.etsi.org\/01903#SignedProperties\"//|yes|TOTAL-FAILED|FORMAT_FAILURE||SignedInfo has no Reference of Type"
  "a changed signature value|sha256-rsa|s,<ds:SignatureValue\([^>]*\)>,<ds:SignatureValue\1>AAAA,||TOTAL-FAILED|SIG_CRYPTO_FAILURE||"
  "RSA-SHA1 with SigningCertificate|enveloped|||TOTAL-PASSED|||SigningCertificate stands in place of SigningCertificateV2"
  "X509IssuerName in the other order, spaced|enveloped|s/<ds:X509IssuerName>CN=Podpis, C=PL</<ds:X509IssuerName>C = PL,cn=Podpis </|yes|TOTAL-PASSED|||!X509IssuerName"
  "X509IssuerName of 100,000 blanks|enveloped|s/<ds:X509IssuerName>[^<]*</<ds:X509IssuerName>${blanks}</|yes|TOTAL-PASSED|||reads otherwise than the signer's issuer"
  "another serial number in IssuerSerial|enveloped|s,<ds:X509SerialNumber>,<ds:X509SerialNumber>9,|yes|TOTAL-FAILED|FORMAT_FAILURE||X509SerialNumber 9"
)

failed=0
for case in "${cases[@]}"; do
  IFS='|' read -r name signed change again indication sub level problem <<<"$case"
  sed "$change" "$work/$signed.xml" >"$work/changed.xml"
  if [[ -n $change ]] && cmp -s "$work/$signed.xml" "$work/changed.xml"; then
    echo "FAIL: $name: the change found nothing to change"
    failed=$((failed + 1))
    continue
  fi
  if [[ -n $again ]] && ! xmlsec1 --sign --privkey-pem "$work/signer.key,$work/signer.pem" --id-attr:Id SignedProperties \
    --id-attr:Id Object --output "$work/checked.xml" "$work/changed.xml" 2>"$work/xmlsec"; then
    echo "FAIL: $name: xmlsec1 could not sign it again: $(cat "$work/xmlsec")"
    failed=$((failed + 1))
    continue
  fi
  [[ -n $again ]] || cp "$work/changed.xml" "$work/checked.xml"
  "$verifier" --json --offline --ca "$work/signer.pem" "$work/checked.xml" >"$work/report.json" || true
  if python3 - "$work/report.json" "$indication" "$sub" "$level" "$problem" <<'PY'
import json, sys
path, indication, sub, level, problem = sys.argv[1:]
[result] = json.load(open(path))["signatures"]
assert result["indication"] == indication and (result["subIndication"] or "") == sub, result
assert (result["level"] or "") == level, result
if problem.startswith("!"):
    assert not any(problem[1:] in found for found in result["problems"]), result
else:
    assert not problem or any(problem in found for found in result["problems"]), result
PY
  then
    echo "ok: $name ($signed): $indication${sub:+ ($sub)} at ${level:-no level}"
  else
    echo "FAIL: $name ($signed): $(cat "$work/report.json")"
    failed=$((failed + 1))
  fi
done
echo "$((${#cases[@]} - failed)) passed, $failed failed"
((failed == 0))
