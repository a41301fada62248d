#!/usr/bin/env bash
# ovrel-verify over signatures the product made and ovrel-extend extended, against the local
# time-stamping authority and OCSP responders of the long-term tests: each result's indication,
# sub-indication, level and exit status, in the text report and in JSON.
# Usage: verify_signatures.sh NPAPI_HOST PLUGIN OVREL_STORE OVREL_EXTEND OVREL_VERIFY SOURCE_DIR
set -euo pipefail
host=$1 plugin=$2 store_tool=$3 extend=$4 verify=$5 source=$6
templates=$source/samples/templates
work=$(mktemp -d)
responder=
trap '[[ -n $responder ]] && kill "$responder"; rm -rf "$work"' EXIT
export OVREL_SIGN_STORE=$work/store
pki=$work/pki
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

node "$source/tests/support/local_responders.mjs" "$pki" >"$work/port" &
responder=$!
for _ in $(seq 50); do [[ -s $work/port ]] && break; sleep 0.1; done
base=http://127.0.0.1:$(head -n 1 "$work/port")
. "$source/tests/support/local_pki.sh"
make_local_pki "$pki" "$base"
for signer in "signer-rsa rsa ocsp" "signer-ec ec ocsp" "signer-revoked rsa ocsp" "signer-qualified rsa qualified" \
  "signer-stale rsa stale"; do
  read -r name algorithm revocation <<<"$signer"
  make_pki_signer "$pki" "$name" "$algorithm" "$revocation"
  "$store_tool" import "$pki/$name.pem" "$pki/$name.key" >/dev/null
done
sign() {  # name template signer
  "$host" sign-approval "$plugin" "$pki/$3.pem" "$templates/$2" "$work/$1.xml" >/dev/null || { echo "FAIL: $2 not signed"; exit 1; }
}
sign b faktura-rsa-sha256.xml signer-rsa
sign ecdsa faktura-ecdsa-sha384.xml signer-ec
sign revoked faktura-rsa-sha256.xml signer-revoked
sign qualified faktura-rsa-sha256.xml signer-qualified
# A responder's answer made in advance: good enough for a signature without a time-stamp, not
# for one time-stamped after it was made.
make_stale_ocsp "$pki" signer-stale
sign stale faktura-rsa-sha256.xml signer-stale
sleep 1
"$extend" --level T --tsa "$base/tsa" --tsa-ca "$pki/root.pem" "$work/stale.xml" "$work/stale-t.xml" >/dev/null
revoke_in_pki "$pki" signer-revoked
"$extend" --level LT --tsa "$base/tsa" --ca "$pki/root.pem" "$work/b.xml" "$work/lt.xml" >/dev/null
"$extend" --level LTA --tsa "$base/tsa" --ca "$pki/root.pem" "$work/lt.xml" "$work/lta.xml" >/dev/null
edited() {  # in out python-expression-of-text
  python3 -c "import sys; text = open(sys.argv[1], encoding='utf-8').read(); open(sys.argv[2], 'w', encoding='utf-8').write($3)" "$1" "$2"
}
edited "$work/b.xml" "$work/changed.xml" 'text.replace("1230.00", "9230.00")'
edited "$work/b.xml" "$work/bad-value.xml" \
  'text.replace(text[text.index("SignatureValue") : text.index("</ds:SignatureValue>")][-8:], "AAAAAAA=", 1)'
# A signer's clock an hour ahead of the time-stamping authority's (signed again by xmlsec1 with
# the later SigningTime; extended with a tolerance that lets it through): the time-stamp proves
# nothing about a signature it predates, so the signature stays at B-B.
edited "$work/b.xml" "$work/ahead-unsigned.xml" '__import__("re").sub(r"<xades:SigningTime>([^<]*)</",
  lambda m: "<xades:SigningTime>" + (__import__("datetime").datetime.strptime(m[1], "%Y-%m-%dT%H:%M:%SZ")
  + __import__("datetime").timedelta(hours=1)).strftime("%Y-%m-%dT%H:%M:%SZ") + "</", text)'
xmlsec1 --sign --privkey-pem "$pki/signer-rsa.key,$pki/signer-rsa.pem" --id-attr:Id SignedProperties \
  --output "$work/ahead.xml" "$work/ahead-unsigned.xml"
"$extend" --level T --tsa "$base/tsa" --tsa-ca "$pki/root.pem" --signing-time-tolerance 7200 "$work/ahead.xml" \
  "$work/ahead-t.xml" >/dev/null
without_declaration() { sed 's/<?xml[^>]*?>//' "$1"; }
printf '<podpisy>%s%s</podpisy>' "$(without_declaration "$work/b.xml")" "$(without_declaration "$work/ecdsa.xml")" >"$work/two.xml"

# A row: "exit|indication|sub-indication|level|arguments" (the arguments split at spaces); each
# signature of the file gets the same result, checked in the JSON, and the text report names it.
expect() {
  local row status indication sub level arguments code
  for row in "$@"; do
    IFS='|' read -r status indication sub level arguments <<<"$row"
    # shellcheck disable=SC2086
    "$verify" --json $arguments >"$work/report.json" 2>"$work/stderr" && code=0 || code=$?
    if [[ $code -eq $status ]] && python3 - "$work/report.json" "$indication" "$sub" "$level" <<'PY'
import json, sys
report, indication, sub, level = json.load(open(sys.argv[1])), *sys.argv[2:]
results = report["signatures"]
assert results and all(r["indication"] == indication and (r["subIndication"] or "") == sub and (r["level"] or "") == level
                       for r in results), results
PY
    then
      echo "ok: exit $code: $indication ${sub:+$sub }${level:+at $level }($arguments)"
    else
      fail "'$arguments': exit $code, $(cat "$work/report.json" "$work/stderr")"
    fi
  done
}
ca="--ca $pki/root.pem"
expect \
  "0|TOTAL-PASSED||B-B|$ca $work/b.xml" \
  "3|INDETERMINATE|NO_CERTIFICATE_CHAIN_FOUND|B-B|--offline $ca $work/b.xml" \
  "3|INDETERMINATE|TRY_LATER|B-B|--offline $ca --ca $pki/sub.pem $work/b.xml" \
  "0|TOTAL-PASSED||B-LT|--offline $ca $work/lt.xml" \
  "0|TOTAL-PASSED||B-LTA|--offline $ca $work/lta.xml" \
  "0|TOTAL-PASSED||B-LTA|$ca $work/lta.xml" \
  "1|TOTAL-FAILED|HASH_FAILURE||$ca $work/changed.xml" \
  "1|TOTAL-FAILED|SIG_CRYPTO_FAILURE||$ca $work/bad-value.xml" \
  "3|INDETERMINATE|NO_CERTIFICATE_CHAIN_FOUND|B-B|$work/b.xml" \
  "1|TOTAL-FAILED|REVOKED|B-B|$ca $work/revoked.xml" \
  "0|TOTAL-PASSED||B-B|$ca $work/stale.xml" \
  "3|INDETERMINATE|TRY_LATER|B-T|$ca $work/stale-t.xml" \
  "0|TOTAL-PASSED||B-B|$ca $work/ahead-t.xml"

# Two signatures side by side: two results (the enveloped references of documents put side
# by side no longer match, so both fail alike).
if "$verify" --json $ca "$work/two.xml" >"$work/two.json"; [[ $(python3 -c 'import json,sys; print(len(json.load(open(sys.argv[1]))["signatures"]))' "$work/two.json") == 2 ]]; then
  echo "ok: two signatures, two results"
else
  fail "two signatures: $(cat "$work/two.json")"
fi
"$verify" $ca "$work/ahead-t.xml" | grep -q "problem: the time-stamp's time .* lies before the signature's SigningTime" ||
  fail "the time-stamp before SigningTime is not named"
"$verify" $ca "$work/lta.xml" >"$work/report.txt" || fail "the text report's exit status"
grep -q "TOTAL-PASSED, level B-LTA" "$work/report.txt" && grep -q "signer: CN=Zofia Żółkiewska (signer-rsa),O=Urząd Gminy Żółkiewka" "$work/report.txt" ||
  fail "the text report: $(cat "$work/report.txt")"
printf 'not xml' >"$work/not.xml"
for arguments in "$work/not.xml" "$work/missing.xml" "--signature other $ca $work/b.xml" ""; do
  # shellcheck disable=SC2086
  "$verify" $arguments >/dev/null 2>&1 && code=0 || code=$?
  [[ $code -eq 2 ]] || fail "'$arguments': exit $code, not 2"
done
"$verify" --help | grep -q "^Usage: ovrel-verify" || fail "--help"

before_list=$failures
# A trusted list the test makes and signs, naming the sub CA a granted qualified CA service:
# its certificates are trusted without --ca, and the signer whose certificate says QcCompliance
# and QcSSCD signs qualified; a list whose signature breaks is refused and trusts nothing.
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/C=PL/CN=Test Trusted List Operator" \
  -keyout "$work/list.key" -out "$work/list.pem" 2>/dev/null
cat >"$work/list-template.xml" <<XML
<tsl:TrustServiceStatusList xmlns:tsl="http://uri.etsi.org/02231/v2#" TSLTag="http://uri.etsi.org/19612/TSLTag">
<tsl:SchemeInformation><tsl:TSLVersionIdentifier>5</tsl:TSLVersionIdentifier></tsl:SchemeInformation>
<tsl:TrustServiceProviderList><tsl:TrustServiceProvider><tsl:TSPServices><tsl:TSPService><tsl:ServiceInformation>
<tsl:ServiceTypeIdentifier>http://uri.etsi.org/TrstSvc/Svctype/CA/QC</tsl:ServiceTypeIdentifier>
<tsl:ServiceDigitalIdentity><tsl:DigitalId><tsl:X509Certificate>$(sed '1d;$d' "$pki/sub.pem" | tr -d '\n')</tsl:X509Certificate></tsl:DigitalId></tsl:ServiceDigitalIdentity>
<tsl:ServiceStatus>http://uri.etsi.org/TrstSvc/TrustedList/Svcstatus/granted</tsl:ServiceStatus>
</tsl:ServiceInformation></tsl:TSPService></tsl:TSPServices></tsl:TrustServiceProvider></tsl:TrustServiceProviderList>
<ds:Signature xmlns:ds="http://www.w3.org/2000/09/xmldsig#"><ds:SignedInfo>
<ds:CanonicalizationMethod Algorithm="http://www.w3.org/2001/10/xml-exc-c14n#"/>
<ds:SignatureMethod Algorithm="http://www.w3.org/2001/04/xmldsig-more#rsa-sha256"/>
<ds:Reference URI=""><ds:Transforms><ds:Transform Algorithm="http://www.w3.org/2000/09/xmldsig#enveloped-signature"/>
<ds:Transform Algorithm="http://www.w3.org/2001/10/xml-exc-c14n#"/></ds:Transforms>
<ds:DigestMethod Algorithm="http://www.w3.org/2001/04/xmlenc#sha256"/><ds:DigestValue/></ds:Reference>
</ds:SignedInfo><ds:SignatureValue/></ds:Signature>
</tsl:TrustServiceStatusList>
XML
xmlsec1 --sign --privkey-pem "$work/list.key" --output "$work/list.xml" "$work/list-template.xml" >/dev/null 2>&1 ||
  fail "the trusted list could not be signed"
edited "$work/list.xml" "$work/list-broken.xml" 'text.replace("Svcstatus/granted", "Svcstatus/granteD")'
listed="--trusted-list $work/list.xml --trusted-list-signer $work/list.pem"
qualified_is() {  # expected signed.xml
  "$verify" --json $listed "$2" >"$work/listed.json" &&
    python3 -c 'import json, sys; r = json.load(open(sys.argv[1]))["signatures"][0]; sys.exit(r["qualified"] is not (sys.argv[2] == "true"))' \
      "$work/listed.json" "$1"
}
qualified_is true "$work/qualified.xml" || fail "the qualified signer is not found qualified: $(cat "$work/listed.json")"
qualified_is false "$work/b.xml" || fail "a signer without QcCompliance is found qualified: $(cat "$work/listed.json")"
for arguments in "--trusted-list $work/list-broken.xml --trusted-list-signer $work/list.pem" \
  "--trusted-list $work/list.xml --trusted-list-signer $pki/root.pem" "--trusted-list $work/list.xml"; do
  # shellcheck disable=SC2086
  "$verify" $arguments "$work/qualified.xml" >"$work/refused.txt" 2>&1 && code=0 || code=$?
  [[ $code -eq 2 ]] || fail "'$arguments': exit $code, not 2: $(cat "$work/refused.txt")"
done
((failures == before_list)) && echo "ok: a trusted list: qualified and not, a broken list refused"

# Independent agreement: on every sample template, signed, and again with its SignatureValue
# spoiled, ovrel-verify's verdict on the references and the value is xmlsec1's.
xmlsec_verdict() {  # signed.xml signer.pem
  xmlsec1 --verify --pubkey-cert-pem "$2" --id-attr:nr dokument \
    --url-map:http://example.com/dokumenty/umowa.txt "$templates/umowa.txt" "$1" >/dev/null 2>&1 && echo holds || echo fails
}
own_verdict() {  # signed.xml
  "$verify" --json --offline --url-map http://example.com/dokumenty/umowa.txt "$templates/umowa.txt" "$1" \
    >"$work/verdict.json" 2>/dev/null || true
  python3 -c 'import json, sys
broken = {"HASH_FAILURE", "SIG_CRYPTO_FAILURE", "FORMAT_FAILURE", "SIGNED_DATA_NOT_FOUND"}
print("fails" if any(r["subIndication"] in broken for r in json.load(open(sys.argv[1]))["signatures"]) else "holds")' \
    "$work/verdict.json" 2>/dev/null || echo "no verdict"
}
compared=0
for template in "$templates"/*.xml; do
  name=$(basename "$template" .xml)
  grep -q '<!DOCTYPE' "$template" && continue  # ovrel-verify refuses document type declarations
  signer=signer-rsa
  grep -q 'SignatureMethod Algorithm="[^"]*#ecdsa-' "$template" && signer=signer-ec
  "$host" sign-approval "$plugin" "$pki/$signer.pem" "$template" "$work/sample-$name.xml" >/dev/null 2>&1 || continue
  edited "$work/sample-$name.xml" "$work/sample-$name-spoiled.xml" \
    '__import__("re").sub(r"[^>]{8}(</(\w+:)?SignatureValue>)", r"AAAAAAA=\1", text, count=1)'
  for signed in "$work/sample-$name.xml" "$work/sample-$name-spoiled.xml"; do
    theirs=$(xmlsec_verdict "$signed" "$pki/$signer.pem") ours=$(own_verdict "$signed")
    [[ $theirs == "$ours" ]] || fail "$(basename "$signed"): xmlsec1 says the signature $theirs, ovrel-verify $ours"
    compared=$((compared + 1))
  done
done
((compared >= 20)) && echo "ok: ovrel-verify agrees with xmlsec1 on $compared signed samples" || fail "only $compared samples compared"
((failures == 0)) && echo "every check passed" || { echo "$failures check(s) failed"; exit 1; }
