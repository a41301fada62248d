#!/usr/bin/env bash
# The SHA-2 and ECDSA samples whose Signature is enveloped in a business document, signed
# through the real plugin and verified by xadesjs and xml-crypto wherever they support the
# methods; a signed document changed after signing fails with both.
# The samples with the Signature as the document element stay out: for their enveloped URI=""
# reference (an empty node set) both compute another digest than every C and C++ verifier,
# which are right there.
# Usage: js_verifiers.sh NPAPI_HOST PLUGIN OVREL_STORE SOURCE_DIR
set -euo pipefail
host=$1 plugin=$2 store_tool=$3 source=$4
verifiers=$source/tests/verifiers
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$source/tests/support/temporary_signer.sh"
make_signer "$work" "/C=PL/CN=Podpis RSA" "$store_tool" rsa
make_signer "$work" "/C=PL/CN=Podpis EC" "$store_tool" ec ec -pkeyopt ec_paramgen_curve:P-256

fail() { echo "FAIL: $*"; exit 1; }
[[ -d $verifiers/node_modules/xadesjs ]] || fail "no npm packages in $verifiers: run scripts/setup"
for template in "$source"/samples/templates/faktura-*.xml; do
  signer=rsa
  grep -q '#ecdsa-' "$template" && signer=ec
  out=$work/$signer-$(basename "$template")
  "$host" sign-approval "$plugin" "$work/$signer.pem" "$template" "$out" >/dev/null || fail "$template not signed"
done

node "$verifiers/verify.mjs" "$work/rsa.pem" "$work"/rsa-*.xml | tee "$work/rsa.log" || fail "RSA signatures"
node "$verifiers/verify.mjs" "$work/ec.pem" "$work"/ec-*.xml | tee "$work/ec.log" || fail "ECDSA signatures"
grep -q '^xadesjs: .*: verified' "$work/rsa.log" || fail "xadesjs verified no RSA signature"
grep -q '^xml-crypto: .*: verified' "$work/rsa.log" || fail "xml-crypto verified no RSA signature"
grep -q '^xadesjs: .*: verified' "$work/ec.log" || fail "xadesjs verified no ECDSA signature"

changed=$work/changed.xml
sed 's/1230\.00/1239.00/' "$work/rsa-faktura-rsa-sha256.xml" >"$changed"
cmp -s "$changed" "$work/rsa-faktura-rsa-sha256.xml" && fail "the amount to change is not in the signed document"
if node "$verifiers/verify.mjs" "$work/rsa.pem" "$changed" >"$work/changed.log"; then
  cat "$work/changed.log"
  fail "a changed document verified"
fi
[[ $(grep -c ': FAILED' "$work/changed.log") -eq 2 ]] || fail "not both verifiers refused the changed document"
echo "1 passed, 0 failed"
