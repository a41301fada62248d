#!/usr/bin/env bash
# The sample page in a real QtWebKit browser with the real plugin: the version shows, the
# user picks a certificate in the plugin's dialog, each sample template is signed as
# approval (and as receipt where it has one reference), and every result verifies with
# xmlsec1 and matches the signer's certificate. Cancel in the dialog gives 8 on the page.
# Usage: page_flow.sh TEST_BROWSER PLUGIN_DIR OVREL_STORE OVREL_VERIFY SOURCE_DIR (under X)
set -euo pipefail
browser=$1 plugin_dir=$2 store_tool=$3 verifier=$4 source=$5
samples=$source/samples/templates

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QTWEBKIT_PLUGIN_PATH=$plugin_dir
. "$(dirname "$0")/../support/temporary_signer.sh"
make_signer "$work" "/C=PL/O=Urząd Testowy/CN=Tester Przeglądarki" "$store_tool"

expected=()
{
  echo "wait 500"
  echo "dialog-pick 0"
  echo "click choose"
  for template in "$samples"/*.xml; do
    name=$(basename "$template" .xml)
    # The page carries text; a template in another encoding than UTF-8 is no page's text.
    grep -q 'encoding="ISO-8859-2"' "$template" && continue
    # The page's signer holds an RSA key; ECDSA templates are signed in the plugin's own tests.
    grep -q '#ecdsa-' "$template" && continue
    echo "set-value template $template"
    echo "click approve"
    echo "save-value result $work/$name-approval.xml"
    expected+=("$name-approval")
    if [[ $(grep -o 'Reference URI' "$template" | wc -l) -eq 1 ]]; then
      echo "click receipt"
      echo "save-value result $work/$name-receipt.xml"
      expected+=("$name-receipt")
    fi
  done
  # Sloppy arguments answer as on the component path: 6 for a missing or non-text one,
  # extra ones ignored.
  for call in 'signApproval()' 'signReceipt(null, null)' 'signApproval(undefined, "3C612F3E")' \
              'signReceipt("x", 42)' 'signApproval({}, "3C612F3E")'; do
    echo "eval document.getElementById('signer').$call"
  done
  echo "eval document.getElementById('signer').signApproval(\"MIIB\", \"3C612F3E\", 1, null)"
  echo "eval document.getElementById('signer').getVersion(\"extra\")"
  echo "dialog-cancel"
  echo "click choose"
} >"$work/actions"

# The page named by its path, as the README's command names it.
(cd "$source" && "$browser" --script "$work/actions" samples/page/index.html) >"$work/console" 2>"$work/errors" || {
  cat "$work/console" "$work/errors"; echo "FAIL: the browser ended with an error"; exit 1; }
cat "$work/console"

fail() { echo "FAIL: $*"; exit 1; }
grep -qx "console: version: 1.0.0.2" "$work/console" || fail "the page found no plugin (QTWEBKIT_PLUGIN_PATH=$plugin_dir)"
grep -qx "console: certificate: 0" "$work/console" || fail "no certificate was chosen"
[[ $(tail -n 1 "$work/console") == "console: certificate: 8" ]] || fail "Cancel in the dialog did not give 8"
[[ $(grep '^eval: ' "$work/console" | tr '\n' ' ') == "eval: 6 eval: 6 eval: 6 eval: 6 eval: 6 eval: 90 eval: 1.0.0.2 " ]] ||
  fail "script arguments: $(grep '^eval: ' "$work/console" | tr '\n' ' ')"

for result in "${expected[@]}"; do
  file=$work/$result.xml
  [[ -s $file ]] || fail "$result: the page shows no signed document"
  xmlsec1 --verify --insecure --pubkey-cert-pem "$work/signer.pem" --id-attr:nr dokument \
    --url-map:http://example.com/dokumenty/umowa.txt "$samples/umowa.txt" "$file" >/dev/null 2>&1 ||
    fail "$result: xmlsec1 does not verify it"
  # The DTD sample's reference names an Id that only its template's DTD declares: xmlsec1 is
  # told the attribute, ovrel-verify reads no DTD.
  [[ $result == dtd-id-* ]] || python3 "$source/tests/support/validated.py" "$verifier" "$file" "$work/signer.pem" \
    "${result##*-}" || fail "$result: ovrel-verify does not validate it"
  echo "verified: $result"
done
echo "${#expected[@]} passed, 0 failed"
