#!/usr/bin/env bash
# npapi-host as a batch tool: every good template signed into the output directory, one
# error line for each bad one, and no output file at all for a template that failed. A batch
# that names a certificate of the store's directory loads no PKCS #11 module (on a desktop, the
# keyring's starts threads of its own): the loader's record names none that p11-kit registers.
# Usage: host_batch.sh NPAPI_HOST PLUGIN OVREL_STORE SOURCE_DIR
set -euo pipefail
host=$1 plugin=$2 store_tool=$3 samples=$4/samples/templates
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/../support/temporary_signer.sh"
make_signer "$work" "/C=PL/CN=Batch Signer" "$store_tool"
printf '<ds:Signature xmlns:ds="http://www.w3.org/2000/09/xmldsig#"/>' >"$work/no-signed-info.xml"
printf '<broken' >"$work/broken.xml"
mkdir "$work/out"

status=0
LD_DEBUG=files LD_DEBUG_OUTPUT=$work/loaded "$host" sign-receipt "$plugin" "$work/signer.pem" --out-dir "$work/out" \
  "$samples/enveloped.xml" "$work/no-signed-info.xml" "$samples/extra-namespace.xml" "$work/broken.xml" \
  "$work/missing.xml" 2>"$work/errors" || status=$?

fail() { echo "FAIL: $*"; cat "$work/errors"; exit 1; }
[[ $status -eq 1 ]] || fail "exit status $status, expected 1 for a batch with failures"
[[ -s $work/out/enveloped.xml && -s $work/out/extra-namespace.xml ]] || fail "good templates not signed"
[[ $(ls "$work/out" | wc -l) -eq 2 ]] || fail "output for failed templates: $(ls "$work/out")"
grep -q "no-signed-info.xml: the plugin answered 90" "$work/errors" || fail "no line for the template without SignedInfo"
grep -q "broken.xml: the plugin answered 33" "$work/errors" || fail "no line for the broken template"
grep -q "missing.xml: cannot read" "$work/errors" || fail "no line for the missing file"
grep -q "2 signed, 3 failed" "$work/errors" || fail "no summary"
for module in $(sed -n 's/^module: *//p' /usr/share/p11-kit/modules/*.module 2>/dev/null); do
  ! cat "$work"/loaded.* | grep -q "file=.*$(basename "$module") " || fail "the batch loaded the token module $module"
done
echo "1 passed, 0 failed"
