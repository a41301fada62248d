#!/usr/bin/env bash
# xades-check over a real signature and copies of it that each break one rule a strict
# validator applies: the untouched one passes, each copy fails with the rule's own line.
# Usage: xades_check_rules.sh NPAPI_HOST PLUGIN OVREL_STORE XADES_CHECK SOURCE_DIR
set -euo pipefail
host=$1 plugin=$2 store_tool=$3 xades_check=$4 source=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$source/tests/support/temporary_signer.sh"
make_signer "$work" "/C=PL/CN=Podpis" "$store_tool"
make_signer "$work" "/C=PL/CN=Ktos Inny" "$store_tool" other
signed=$work/signed.xml
"$host" sign-approval "$plugin" "$work/signer.pem" "$source/samples/templates/sha256-rsa.xml" "$signed" >/dev/null

other_certificate=$(sed '1d;$d' "$work/other.pem" | tr -d '\n')
sha256='http://www.w3.org/2001/04/xmlenc#sha256'
# name|sed expression|the line xades-check must print
cases=(
  "local time|s/\(<xades:SigningTime>[^<]*\)Z</\1+01:00</|SigningTime:"
  "second X509Data|s,</ds:KeyInfo>,<ds:X509Data><ds:X509SubjectName>CN=x</ds:X509SubjectName></ds:X509Data></ds:KeyInfo>,|X509Data count:"
  "another certificate first|s,<ds:X509Data>,<ds:X509Data><ds:X509Certificate>$other_certificate</ds:X509Certificate>,|digest of KeyInfo's first certificate:"
  "MimeType unlike its Object's|s,MimeType=\"text/xml\",MimeType=\"text/plain\",|against its Object:"
  "SHA-1 digest|0,/${sha256//\//\\/}/s//http:\/\/www.w3.org\/2000\/09\/xmldsig#sha1/|SHA-1 digests:"
  "MD5 digest|0,/${sha256//\//\\/}/s//http:\/\/www.w3.org\/2001\/04\/xmldsig-more#md5/|MD5 digests:"
  "Id not an NCName|s/Id=\"podpis-sha256\"/Id=\"2-podpis\"/|Id is an NCName:"
  "unknown canonicalization|s,REC-xml-c14n-20010315\"></ds:CanonicalizationMethod>,REC-xpath-19991116\"></ds:CanonicalizationMethod>,|CanonicalizationMethod:"
  "changed signature value|s,<ds:SignatureValue\([^>]*\)>,<ds:SignatureValue\1>AAAA,|SignatureValue over libxml2's canonical SignedInfo:"
)

failed=0
"$xades_check" "$work/signer.pem" "$signed" >"$work/out" || { echo "FAIL: the signature as made"; cat "$work/out"; failed=1; }
for case in "${cases[@]}"; do
  IFS='|' read -r name expression expected <<<"$case"
  sed "$expression" "$signed" >"$work/broken.xml"
  if cmp -s "$signed" "$work/broken.xml"; then
    echo "FAIL: $name: the change found nothing to change"
    failed=$((failed + 1))
  elif "$xades_check" "$work/signer.pem" "$work/broken.xml" >"$work/out" || ! grep -qF "$expected" "$work/out"; then
    echo "FAIL: $name: expected a line with \"$expected\""
    cat "$work/out"
    failed=$((failed + 1))
  fi
done
echo "$((${#cases[@]} + 1 - failed)) passed, $failed failed"
((failed == 0))
