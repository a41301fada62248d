#!/usr/bin/env bash
# ovrel-extend against a time-stamping authority and OCSP responders on 127.0.0.1 (OpenSSL's
# own, behind local_responders.mjs) over a throw-away PKI whose certificates point at them:
# B-T and B-LT on an RSA-SHA1, an RSA-SHA256 and an ECDSA signature made by the product, each
# result checked by OpenSSL (the token against the digest of the canonical SignatureValue as
# xml-crypto computes it, the OCSP responses, the CRL), by xmlsec1 and xml-security-c, and
# byte for byte outside what was added; then the hostile answers, each a clear failure with no
# output.
# Usage: extend_signatures.sh NPAPI_HOST PLUGIN OVREL_STORE OVREL_EXTEND SOURCE_DIR
set -euo pipefail
host=$1 plugin=$2 store_tool=$3 extend=$4 source=$5
templates=$source/samples/templates
work=$(mktemp -d)
responder=
trap '[[ -n $responder ]] && kill "$responder"; rm -rf "$work"' EXIT
export OVREL_SIGN_STORE=$work/store
pki=$work/pki
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

[[ -d $source/tests/verifiers/node_modules/xml-crypto ]] || { echo "no npm packages in tests/verifiers: run scripts/setup"; exit 1; }
# The https side has a CA of its own, trusted only through --tls-ca.
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Test TLS CA" -keyout "$work/tls-ca.key" -out "$work/tls-ca.pem" \
  -addext "basicConstraints=critical,CA:true" -addext "keyUsage=critical,keyCertSign" 2>/dev/null
openssl req -new -newkey rsa:2048 -nodes -subj "/CN=127.0.0.1" -keyout "$work/tls.key" -out "$work/tls.csr" 2>/dev/null
openssl x509 -req -in "$work/tls.csr" -CA "$work/tls-ca.pem" -CAkey "$work/tls-ca.key" -set_serial 7 -days 2 \
  -extfile <(printf 'subjectAltName=IP:127.0.0.1\nextendedKeyUsage=serverAuth\n') -out "$work/tls.pem" 2>/dev/null
OVREL_TLS_CERT=$work/tls.pem OVREL_TLS_KEY=$work/tls.key node "$source/tests/support/local_responders.mjs" "$pki" >"$work/port" &
responder=$!
for _ in $(seq 50); do [[ $(wc -l <"$work/port") -ge 2 ]] && break; sleep 0.1; done
base=http://127.0.0.1:$(sed -n 1p "$work/port")
https_base=https://127.0.0.1:$(sed -n 2p "$work/port")
. "$source/tests/support/local_pki.sh"
make_local_pki "$pki" "$base"
for signer in "signer-rsa rsa ocsp" "signer-ec ec ocsp" "signer-crl rsa crl" "signer-revoked rsa ocsp" \
  "signer-unauthorised rsa unauthorised" "signer-stale rsa stale" "signer-expired-responder rsa expired-ocsp"; do
  read -r name algorithm revocation <<<"$signer"
  make_pki_signer "$pki" "$name" "$algorithm" "$revocation"
  "$store_tool" import "$pki/$name.pem" "$pki/$name.key" >/dev/null
done
revoke_in_pki "$pki" signer-revoked

sign() {  # name template signer
  "$host" sign-approval "$plugin" "$pki/$3.pem" "$templates/$2" "$work/$1.xml" >/dev/null || { echo "FAIL: $2 not signed"; exit 1; }
}
sign legacy-rsa-sha1 enveloped.xml signer-rsa
sign rsa-sha256 faktura-rsa-sha256.xml signer-rsa
sign ecdsa faktura-ecdsa-sha384.xml signer-ec
sign with-crl faktura-rsa-sha256.xml signer-crl
sign revoked faktura-rsa-sha256.xml signer-revoked
sign unauthorised faktura-rsa-sha256.xml signer-unauthorised
sign expired-responder faktura-rsa-sha256.xml signer-expired-responder
sign detached detached.xml signer-rsa
# An OCSP response made now, served later: produced before any time-stamp the run gets.
make_stale_ocsp "$pki" signer-stale
sign stale faktura-rsa-sha256.xml signer-stale
sleep 1

run_extend() {  # log-name arguments...
  local log=$work/$1.log
  shift
  "$extend" "$@" >"$log" 2>&1
}

verifies() {  # signed.xml signer
  xmlsec1 --verify --pubkey-cert-pem "$pki/$2.pem" --id-attr:nr dokument "$1" >/dev/null 2>&1 &&
    xsec-checksig --id Id --id nr "$1" >/dev/null 2>&1
}

# AFTER is BEFORE with one piece inserted: every byte of BEFORE is there, in order.
only_added() {  # before after
  local first inserted
  first=$(cmp "$1" "$2" | sed -n 's/.* byte \([0-9]*\),.*/\1/p')
  [[ -n $first ]] || return 1
  inserted=$(($(stat -c %s "$2") - $(stat -c %s "$1")))
  cmp -s <(tail -c +"$first" "$1") <(tail -c +$((first + inserted)) "$2")
}

values() {  # signed.xml element-local-name: each value's bytes into $work/value-N.der, prints N
  local count i
  count=$(xmllint --xpath "count(//*[local-name()='$2'])" "$1")
  for ((i = 1; i <= count; i++)); do
    xmllint --xpath "string((//*[local-name()='$2'])[$i])" "$1" | base64 -d >"$work/value-$i.der"
  done
  echo "$count"
}

check_time_stamp() {  # signed.xml [digest]
  local digest stamps
  stamps=$(xmllint --xpath "count(//*[local-name()='SignatureTimeStamp'])" "$1")
  [[ $stamps -eq 1 ]] || { fail "$1: not one signature time-stamp"; return; }
  xmllint --xpath "string(//*[local-name()='SignatureTimeStamp']/*[local-name()='EncapsulatedTimeStamp'])" "$1" |
    base64 -d >"$work/signature-token.der"
  digest=$(node "$source/tests/verifiers/signature_value_digest.mjs" "$1" "${2:-sha256}")
  openssl ts -verify -digest "$digest" -in "$work/signature-token.der" -token_in -CAfile "$pki/root.pem" \
    -untrusted "$pki/sub.pem" >/dev/null 2>&1 || fail "$1: the token does not verify over the canonical SignatureValue"
}

check_ocsp_values() {  # signed.xml expected-count
  local count i
  count=$(values "$1" EncapsulatedOCSPValue)
  [[ $count -eq $2 ]] || fail "$1: $count OCSP values, expected $2"
  for ((i = 1; i <= count; i++)); do
    openssl ocsp -respin "$work/value-$i.der" -CAfile "$pki/root.pem" -verify_other "$pki/sub.pem" -resp_text \
      >"$work/ocsp.txt" 2>&1
    grep -q "Response verify OK" "$work/ocsp.txt" && grep -q "Cert Status: good" "$work/ocsp.txt" ||
      fail "$1: OCSP value $i does not verify as good"
  done
}

# Each CRL verifies against the PKI's CAs: the root's for the sub CA, the sub CA's for a signer.
check_crl_values() {  # signed.xml expected-count
  local count i
  count=$(values "$1" EncapsulatedCRLValue)
  [[ $count -eq $2 ]] || fail "$1: $count CRL values, expected $2"
  for ((i = 1; i <= count; i++)); do
    openssl crl -inform DER -in "$work/value-$i.der" -CAfile <(cat "$pki/root.pem" "$pki/sub.pem") -noout 2>&1 |
      grep -q "verify OK" || fail "$1: CRL value $i does not verify"
  done
}

check_certificate_values() {  # signed.xml expected-count
  local count authority found i
  count=$(values "$1" EncapsulatedX509Certificate)
  [[ $count -eq $2 ]] || fail "$1: $count certificates in CertificateValues, expected $2"
  # The signer's chain: sub CA and root; the time-stamping unit's adds itself.
  for authority in root sub tsa; do
    found=no
    for ((i = 1; i <= count; i++)); do
      cmp -s "$work/value-$i.der" <(openssl x509 -in "$pki/$authority.pem" -outform DER) && found=yes
    done
    [[ $found == yes ]] || fail "$1: CertificateValues lacks $authority"
  done
}

# The N-th archive time-stamp's token verifies over its input as xml-crypto forms it.
check_archive_time_stamp() {  # signed.xml N
  local id
  id=$(xmllint --xpath "string(//*[local-name()='Signature']/@Id)" "$1")
  xmllint --xpath "string((//*[local-name()='ArchiveTimeStamp'])[$2]/*[local-name()='EncapsulatedTimeStamp'])" "$1" |
    base64 -d >"$work/archive-token.der"
  node "$source/tests/verifiers/archive_input.mjs" "$1" "$id" "$2" "$work/archive-input.bin"
  openssl ts -verify -data "$work/archive-input.bin" -in "$work/archive-token.der" -token_in -CAfile "$pki/root.pem" \
    -untrusted "$pki/sub.pem" >/dev/null 2>&1 || fail "$1: archive time-stamp $2 does not verify over its input"
}

count_of() { xmllint --xpath "count(//*[local-name()='$2'])" "$1"; }  # signed.xml element-local-name

# B-T, then B-LT over it, then B-LTA and its renewal, on each kind of signature.
for case in "legacy-rsa-sha1 signer-rsa" "rsa-sha256 signer-rsa" "ecdsa signer-ec"; do
  read -r name signer <<<"$case"
  signed=$work/$name.xml
  before=$failures
  run_extend "$name-t" --level T --tsa "$base/tsa" --tsa-ca "$pki/root.pem" "$signed" "$work/$name-t.xml" ||
    { fail "$name: T: $(cat "$work/$name-t.log")"; continue; }
  check_time_stamp "$work/$name-t.xml"
  only_added "$signed" "$work/$name-t.xml" || fail "$name: T changed bytes outside what it added"
  verifies "$work/$name-t.xml" "$signer" || fail "$name: T no longer verifies"
  run_extend "$name-lt" --level LT --ca "$pki/root.pem" "$work/$name-t.xml" "$work/$name-lt.xml" ||
    { fail "$name: LT: $(cat "$work/$name-lt.log")"; continue; }
  check_certificate_values "$work/$name-lt.xml" 3
  check_ocsp_values "$work/$name-lt.xml" 2
  check_crl_values "$work/$name-lt.xml" 1
  only_added "$work/$name-t.xml" "$work/$name-lt.xml" || fail "$name: LT changed bytes outside what it added"
  verifies "$work/$name-lt.xml" "$signer" || fail "$name: LT no longer verifies"
  run_extend "$name-lta" --level LTA --tsa "$base/tsa" --ca "$pki/root.pem" "$work/$name-lt.xml" "$work/$name-lta.xml" ||
    { fail "$name: LTA: $(cat "$work/$name-lta.log")"; continue; }
  check_archive_time_stamp "$work/$name-lta.xml" 1
  only_added "$work/$name-lt.xml" "$work/$name-lta.xml" || fail "$name: LTA changed bytes outside what it added"
  verifies "$work/$name-lta.xml" "$signer" || fail "$name: LTA no longer verifies"
  # Renewal: validation data for the first archive time-stamp, then a second over it all.
  run_extend "$name-renewed" --level LTA --tsa "$base/tsa" --ca "$pki/root.pem" "$work/$name-lta.xml" "$work/$name-renewed.xml" ||
    { fail "$name: LTA renewal: $(cat "$work/$name-renewed.log")"; continue; }
  [[ $(count_of "$work/$name-renewed.xml" ArchiveTimeStamp) == 2 && $(count_of "$work/$name-renewed.xml" TimeStampValidationData) == 1 ]] ||
    fail "$name: the renewal does not hold two archive time-stamps and one TimeStampValidationData"
  # The renewal's validation data: fresh revocation data for the unit's chain, whose certificates
  # the signature carries already.
  [[ $(xmllint --xpath "count(//*[local-name()='TimeStampValidationData']//*[local-name()='EncapsulatedOCSPValue'])" "$work/$name-renewed.xml") == 1 &&
    $(xmllint --xpath "count(//*[local-name()='TimeStampValidationData']//*[local-name()='EncapsulatedCRLValue'])" "$work/$name-renewed.xml") == 1 &&
    $(xmllint --xpath "count(//*[local-name()='TimeStampValidationData']//*[local-name()='EncapsulatedX509Certificate'])" "$work/$name-renewed.xml") == 0 ]] ||
    fail "$name: the renewal's TimeStampValidationData does not hold one OCSP response and one CRL alone"
  check_archive_time_stamp "$work/$name-renewed.xml" 1
  check_archive_time_stamp "$work/$name-renewed.xml" 2
  only_added "$work/$name-lta.xml" "$work/$name-renewed.xml" || fail "$name: the renewal changed bytes outside what it added"
  verifies "$work/$name-renewed.xml" "$signer" || fail "$name: the renewal no longer verifies"
  ((failures == before)) && echo "ok: $name: T, LT, LTA and its renewal"
done

# LTA straight from B-B (the time-stamp, the validation data and the archive time-stamp in one
# run), and a signer without OCSP: its CRL, the root's CRL for the sub CA, the time-stamping
# unit's OCSP response.
before=$failures
if run_extend with-crl --level LTA --tsa "$base/tsa" --ca "$pki/root.pem" --digest sha512 "$work/with-crl.xml" "$work/with-crl-lta.xml"; then
  check_time_stamp "$work/with-crl-lta.xml" sha512
  check_ocsp_values "$work/with-crl-lta.xml" 1
  check_crl_values "$work/with-crl-lta.xml" 2
  check_archive_time_stamp "$work/with-crl-lta.xml" 1
  verifies "$work/with-crl-lta.xml" signer-crl || fail "with-crl: LTA no longer verifies"
  ((failures == before)) && echo "ok: with-crl: LTA from B-B, CRL and OCSP"
else
  fail "with-crl: $(cat "$work/with-crl.log")"
fi

# A contract signed by two side by side (each reference leaves out every signature, through
# XPath Filter 2.0): each extended when named, and only it; unnamed, refused naming both. The
# other signature still verifies after it.
co_signing=$source/samples/co-signing
cp "$co_signing/umowa.xml" "$work/umowa-template.xml"
"$source/scripts/fill-template-digests" "$work/umowa-template.xml" >/dev/null
"$host" sign-approval "$plugin" "$pki/signer-rsa.pem" "$work/umowa-template.xml" "$work/umowa-1.xml" >/dev/null
document=$(<"$work/umowa-1.xml")
printf '%s%s</umowa>' "${document%</umowa>*}" "$(<"$co_signing/second-signer.xml")" >"$work/umowa-template-2.xml"
"$source/scripts/fill-template-digests" "$work/umowa-template-2.xml" >/dev/null
"$host" sign-approval "$plugin" "$pki/signer-crl.pem" "$work/umowa-template-2.xml" "$work/two.xml" >/dev/null
first_id=podpis-1 second_id=podpis-2
before=$failures
for pair in "podpis-1 signer-rsa podpis-2 signer-crl" "podpis-2 signer-crl podpis-1 signer-rsa"; do
  read -r id signer other other_signer <<<"$pair"
  if run_extend "two-$id" --level T --tsa "$base/tsa" --tsa-ca "$pki/root.pem" --signature "$id" "$work/two.xml" "$work/two-$id.xml"; then
    stamps=$(xmllint --xpath "count(//*[local-name()='SignatureTimeStamp'])" "$work/two-$id.xml")
    own=$(xmllint --xpath "count(//*[@Id='$id']//*[local-name()='SignatureTimeStamp'])" "$work/two-$id.xml")
    [[ $stamps == 1 && $own == 1 ]] || fail "--signature $id: time-stamps $stamps, in the named signature $own"
    only_added "$work/two.xml" "$work/two-$id.xml" || fail "--signature $id changed bytes outside what it added"
    for check in "$id $signer" "$other $other_signer"; do
      read -r checked checked_signer <<<"$check"
      xmlsec1 --verify --pubkey-cert-pem "$pki/$checked_signer.pem" --node-id "$checked" \
        --id-attr:Id "http://www.w3.org/2000/09/xmldsig#:Signature" "$work/two-$id.xml" >/dev/null 2>&1 ||
        fail "after --signature $id, $checked no longer verifies"
    done
  else
    fail "--signature $id: $(cat "$work/two-$id.log")"
  fi
done
((failures == before)) && echo "ok: --signature extends the signature named, of two side by side"

# A KeyInfo that lists the sub CA before the signer: the signer is the certificate whose key
# verifies, and its chain is the one extended.
base64_of_certificate() { sed '1d;$d' "$1" | tr -d '\n'; }  # certificate.pem
edited() {  # in out python-expression-of-text (argument 3 on is sys.argv[3:])
  local in=$1 out=$2 expression=$3
  shift 3
  python3 -c "import sys; text = open(sys.argv[1], encoding='utf-8').read(); open(sys.argv[2], 'w', encoding='utf-8').write($expression)" \
    "$in" "$out" "$@"
}
edited "$work/rsa-sha256-t.xml" "$work/cas-first.xml" \
  'text.replace("<ds:X509Certificate>", "<ds:X509Certificate>" + sys.argv[3] + "</ds:X509Certificate><ds:X509Certificate>", 1)' \
  "$(base64_of_certificate "$pki/sub.pem")"
before=$failures
if run_extend cas-first --level LT --ca "$pki/root.pem" "$work/cas-first.xml" "$work/cas-first-lt.xml"; then
  check_ocsp_values "$work/cas-first-lt.xml" 2
  check_crl_values "$work/cas-first-lt.xml" 1
else
  fail "cas-first: $(cat "$work/cas-first.log")"
fi
# A reference outside the document: followed through --url-map, refused without it.
run_extend detached --level T --tsa "$base/tsa" --tsa-ca "$pki/root.pem" \
  --url-map http://example.com/dokumenty/umowa.txt "$templates/umowa.txt" "$work/detached.xml" "$work/detached-t.xml" ||
  fail "detached with --url-map: $(cat "$work/detached.log")"
run_extend https --level T --tsa "$https_base/tsa" --tls-ca "$work/tls-ca.pem" --tsa-ca "$pki/root.pem" \
  "$work/rsa-sha256.xml" "$work/https-t.xml" || fail "an https authority with --tls-ca: $(cat "$work/https.log")"
((failures == before)) && echo "ok: KeyInfo listing a CA first, an external reference mapped to its file, an https authority"

# Hostile inputs, each made from a good signature: the signed text changed, another
# certificate in KeyInfo, another signature's time-stamp token.
token_of() { xmllint --xpath "string(//*[local-name()='EncapsulatedTimeStamp'])" "$1"; }
edited "$work/rsa-sha256.xml" "$work/changed.xml" 'text.replace("1230.00", "9230.00")'
edited "$work/rsa-sha256.xml" "$work/other-key-info.xml" \
  'text.replace(text[text.index("<ds:X509Certificate>"):text.index("</ds:X509Certificate>")], "<ds:X509Certificate>" + sys.argv[3])' \
  "$(base64_of_certificate "$pki/signer-ec.pem")"
edited "$work/ecdsa-t.xml" "$work/other-token.xml" 'text.replace(sys.argv[3], sys.argv[4])' \
  "$(token_of "$work/ecdsa-t.xml")" "$(token_of "$work/rsa-sha256-t.xml")"

# Failures: exit status, a message naming the cause, and no output at all. A row is
# "status|message|arguments before OUT.xml" (the arguments split at spaces).
expect_refusals() {
  local row status message arguments code
  for row in "$@"; do
    IFS='|' read -r status message arguments <<<"$row"
    rm -f "$work"/out.xml*
    # shellcheck disable=SC2086
    "$extend" $arguments "$work/out.xml" >"$work/refused.log" 2>&1 && code=0 || code=$?
    if [[ $code -eq $status ]] && grep -q -- "$message" "$work/refused.log" && ! ls "$work"/out.xml* >/dev/null 2>&1; then
      echo "ok: exit $code: $(head -n 1 "$work/refused.log")"
    else
      fail "'$arguments': status $code, $(head -n 1 "$work/refused.log")"
    fi
  done
}

signed=(--tsa-ca "$pki/root.pem" "$work/rsa-sha256.xml")
expect_refusals \
  "1|answer is not a time-stamp response|--level T --tsa $base/tsa/garbage ${signed[*]}" \
  "1|answered HTTP 500|--level T --tsa $base/tsa/http-500 ${signed[*]}" \
  "1|over another digest|--level T --tsa $base/tsa/other-imprint ${signed[*]}" \
  "1|another nonce|--level T --tsa $base/tsa/wrong-nonce ${signed[*]}" \
  "1|no time-stamping unit|--level T --tsa $base/tsa/not-a-tsa ${signed[*]}" \
  "1|did not answer within 2 s|--level T --timeout 2 --tsa $base/tsa/silent ${signed[*]}" \
  "1|answered more than 4 MiB|--level T --tsa $base/tsa/oversized ${signed[*]}" \
  "1|could not be reached|--level T --tsa $base/tsa/redirect-file ${signed[*]}" \
  "1|could not be reached|--level T --tsa $base/tsa/redirect-loop ${signed[*]}" \
  "1|could not be reached|--level T --timeout 2 --tsa http://127.0.0.1:1/tsa ${signed[*]}" \
  "1|could not be reached: SSL certificate problem: unable to get local issuer certificate|--level T --tsa $https_base/tsa ${signed[*]}" \
  "1|signer-revoked),O=Urząd Gminy Żółkiewka,C=PL is revoked|--level LT --tsa $base/tsa --ca $pki/root.pem $work/revoked.xml" \
  "1|signer-unauthorised),O=Urząd Gminy Żółkiewka,C=PL is signed by CN=Not an OCSP signer|--level LT --tsa $base/tsa --ca $pki/root.pem $work/unauthorised.xml" \
  "1|signer-stale),O=Urząd Gminy Żółkiewka,C=PL was produced before the signature's time-stamp|--level LT --tsa $base/tsa --ca $pki/root.pem $work/stale.xml" \
  "1|signed by CN=Expired OCSP does not verify: .*expired|--level LT --tsa $base/tsa --ca $pki/root.pem $work/expired-responder.xml" \
  "1|the signed content has changed|--level T --tsa $base/tsa --tsa-ca $pki/root.pem $work/changed.xml" \
  "1|does not verify with any certificate of KeyInfo|--level T --tsa $base/tsa --tsa-ca $pki/root.pem $work/other-key-info.xml" \
  "1|SignatureTimeStamp's token is a time-stamp over other data than this signature's|--level LT --ca $pki/root.pem $work/other-token.xml" \
  "1|the certificate chain of CN=Zofia Żółkiewska (signer-rsa),O=Urząd Gminy Żółkiewka,C=PL does not verify: unable to get local issuer certificate|--level LT --no-aia --ca $pki/root.pem $work/rsa-sha256-t.xml" \
  "1|is outside the document: map it to a file with --url-map|--level T --tsa $base/tsa --tsa-ca $pki/root.pem $work/detached.xml"

# Inputs it cannot extend (3) and bad usage (2).
printf '<!DOCTYPE a [<!ENTITY e "x">]><a>&e;</a>' >"$work/doctype.xml"
printf '<faktura><kwota>1.00</kwota></faktura>' >"$work/unsigned.xml"
expect_refusals \
  "3|no ds:Signature|--level T --tsa $base/tsa $work/unsigned.xml" \
  "3|Ids \"$first_id\", \"$second_id\"); name one with --signature|--level T --tsa $base/tsa $work/two.xml" \
  "3|no ds:Signature with Id \"elsewhere\"|--level T --tsa $base/tsa --signature elsewhere $work/two.xml" \
  "3|not well-formed|--level T --tsa $base/tsa $source/README.md" \
  "3|document type declaration|--level T --tsa $base/tsa $work/doctype.xml" \
  "3|already has a SignatureTimeStamp|--level T --tsa $base/tsa $work/rsa-sha256-t.xml" \
  "3|already has CertificateValues|--level LT --tsa $base/tsa $work/rsa-sha256-lt.xml" \
  "2|--level T needs --tsa|--level T $work/rsa-sha256.xml" \
  "2|a time-stamp is needed|--level LT $work/rsa-sha256.xml" \
  "2|IN.xml and OUT.xml|--level T --tsa $base/tsa" \
  "2|not http or https|--level T --tsa ftp://127.0.0.1/tsa $work/rsa-sha256.xml" \
  "2|cannot read|--level T --tsa $base/tsa $work/missing.xml"
"$extend" --help | grep -q "^Usage: ovrel-extend" || fail "--help"

# Last, as it spoils the PKI for everything else: the sub CA revoked in its root's CRL.
revoke_sub_ca_in_pki "$pki"
expect_refusals \
  "1|the CRL of CN=Test Root CA,O=Testowe Centrum,C=PL lists CN=Test Sub CA,O=Testowe Centrum,C=PL as revoked|--level LT --ca $pki/root.pem $work/rsa-sha256-t.xml"

((failures == 0)) && echo "every check passed" || { echo "$failures check(s) failed"; exit 1; }
