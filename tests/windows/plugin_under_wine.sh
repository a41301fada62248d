#!/usr/bin/env bash
# The Windows plugin as a user meets it, under Wine: certificates in the user's "MY" store,
# npapi-host.exe loading the DLL, the Win32 dialog answered with the keyboard (under Xvfb),
# signatures of the sample templates verified on Linux by xmlsec1 and ovrel-verify. Runs under
# an X display (xvfb-run) for the dialog.
# Usage: plugin_under_wine.sh NPAPI_HOST.exe PLUGIN.dll IMPORT_INTO_MY.exe SOURCE_DIR LINUX_BUILD_DIR
set -euo pipefail
host=$1 plugin=$2 importer=$3 source=$4 linux_build=$5
verifier=$linux_build/tools/ovrel-verify/ovrel-verify
[[ -x $verifier ]] || { echo "build the Linux preset first: $verifier is missing" >&2; exit 1; }

work=$(mktemp -d)
trap 'wineserver -k 2>/dev/null; rm -rf "$work"' EXIT
export WINEPREFIX=$work/wine-prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LANG=pl_PL.UTF-8
windows_path() { printf 'Z:%s' "${1//\//\\}"; }
. "$source/tests/windows/checks.sh"

. "$source/tests/windows/wine_signer.sh"
make_wine_signer "$work" signer "/C=PL/O=Urząd Testowy/CN=Zażółć Gęślą Jaźń"
make_wine_signer "$work" second "/C=PL/O=Kancelaria Nowak/CN=Anna Nowak"
for name in signer second; do
  wine "$importer" "$(windows_path "$work/$name.p12")" test
done

plugin_path=$(windows_path "$plugin")
check "version" test "$(wine "$host" version "$plugin_path" | tr -d '\r')" = "1.0.0.2"

# The dialog: two rows, none selected, OK focused; shift+Tab reaches the list, Down selects
# the first row, Return is OK.
choose_first_row() {
  wine "$host" certificate "$plugin_path" "$(windows_path "$work/chosen.pem")" &
  local pid=$! window
  window=$(timeout 60 xdotool search --sync --name "Wybór certyfikatu" | head -n 1)
  xdotool windowfocus --sync "$window"
  xdotool key --window "$window" shift+Tab Down Return
  wait "$pid"
}
check "certificate chosen in the Win32 dialog" choose_first_row

# Return at once is OK without a row: the message box "CU", owned by the dialog, says
# "Wybierz certyfikat"; Escape closes it, Escape again cancels the choice (8).
ok_without_a_row_then_cancel() {
  wine "$host" certificate "$plugin_path" "$(windows_path "$work/none.pem")" >"$work/answer" &
  local pid=$! window message status=0
  window=$(timeout 60 xdotool search --sync --name "Wybór certyfikatu" | head -n 1)
  xdotool windowfocus --sync "$window"
  xdotool key --window "$window" Return
  message=$(timeout 30 xdotool search --sync --name "^CU$" | head -n 1)
  xdotool windowfocus --sync "$message"
  xdotool key --window "$message" Escape
  sleep 0.5
  xdotool windowfocus --sync "$window"
  xdotool key --window "$window" Escape
  wait "$pid" || status=$?
  [[ $status == 8 && $(tr -d '\r' <"$work/answer") == 8 && ! -e $work/none.pem ]]
}
check "OK without a row shows the message box; Escape cancels with 8" ok_without_a_row_then_cancel
same_certificate() { cmp -s <(openssl x509 -in "$1" -outform DER) <(openssl x509 -in "$2" -outform DER); }
chosen_is_in_the_store() {
  same_certificate "$work/chosen.pem" "$work/signer.pem" || same_certificate "$work/chosen.pem" "$work/second.pem"
}
check "the chosen certificate is a certificate of the store" chosen_is_in_the_store

# SHA-1 and SHA-2 templates, both commitments where the template allows; the Latin-2 sample
# also as windows-1250, which the Windows build converts through the system's code pages
# (the canonical text, and so every digest, stays the same).
sed 's/encoding="ISO-8859-2"/encoding="windows-1250"/' "$source/samples/templates/latin2-encoding.xml" |
  iconv -f ISO-8859-2 -t WINDOWS-1250 >"$work/windows-1250.xml"
sign_and_verify() {  # COMMAND TEMPLATE
  local command=$1 template=$source/samples/templates/$2 output=$work/signed-$2
  [[ -f $template ]] || template=$work/$2
  wine "$host" "$command" "$plugin_path" "$(windows_path "$work/signer.pem")" "$(windows_path "$template")" \
    "$(windows_path "$output")" &&
    xmlsec1 --verify --pubkey-cert-pem "$work/signer.pem" --id-attr:Id Object --id-attr:Id SignedProperties \
      "$output" &&
    python3 "$source/tests/support/validated.py" "$verifier" "$output" "$work/signer.pem" "${command#sign-}"
}
for template in enveloped.xml default-namespace.xml polish-text.xml latin2-encoding.xml object-by-id.xml \
  placeholders.xml sha256-rsa.xml windows-1250.xml; do
  check "sign-approval $template" sign_and_verify sign-approval "$template"
done
check "sign-receipt enveloped.xml" sign_and_verify sign-receipt enveloped.xml

# A certificate whose key usage names no signatures: 34 before any window (a window would
# never be answered here: the timeout ends the wait), nothing written.
make_wine_signer "$work" encrypting "/CN=Tylko szyfrowanie" "keyUsage=critical,keyEncipherment"
wine "$importer" "$(windows_path "$work/encrypting.p12")" test
encrypting_certificate_answers_34() {
  local status=0
  timeout 120 wine "$host" sign-approval "$plugin_path" "$(windows_path "$work/encrypting.pem")" \
    "$(windows_path "$source/samples/templates/enveloped.xml")" "$(windows_path "$work/encrypting.xml")" || status=$?
  [[ $status == 34 && ! -e $work/encrypting.xml ]]
}
check "a certificate whose key usage names no signatures answers 34" encrypting_certificate_answers_34

((failures == 0)) || { echo "$failures failed"; exit 1; }
