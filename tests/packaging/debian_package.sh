#!/usr/bin/env bash
# The Debian package as a user gets it: its control fields and file list, then installed for
# real (dpkg, as root), the installed extension and host signing in Chromium and Firefox ESR
# with fresh profiles, and removed again with nothing of it left behind. Run under an X
# server (xvfb-run): the host's windows show there.
# Usage: debian_package.sh PACKAGE.deb SOURCE_DIR XADES_CHECK NPAPI_HOST
set -uo pipefail
package=$(realpath "$1") source=$(realpath "$2") xades_check=$(realpath "$3") npapi_host=$(realpath "$4")
failed=0
fail() { echo "FAIL: $*"; failed=$((failed + 1)); }
field() { dpkg-deb -f "$package" "$1"; }

version=$(sed -n 's/^project(OvrelSignPlugin VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt")
[[ $(field Package) == ovrel-sign ]] || fail "package name $(field Package)"
[[ $(field Version) == "$version" ]] || fail "version $(field Version), expected $version"
[[ $(field Section) == utils ]] || fail "section $(field Section)"
[[ $(field Maintainer) =~ \<[^@]+@[^@]+\>$ ]] || fail "maintainer without an address: $(field Maintainer)"
[[ $(field Depends) == *libxml2* && $(field Depends) == *libssl3* ]] || fail "dependencies: $(field Depends)"

mapfile -t files < <(dpkg-deb -c "$package" | awk '$1 !~ /^d/ {print substr($6, 2)}')
expected=(/usr/bin/ovrel-sign-host /usr/bin/ovrel-store /usr/bin/ovrel-extend /usr/lib/mozilla/plugins/libovrel-sign-plugin.so
  /etc/chromium/native-messaging-hosts/ovrel_sign_host.json /etc/opt/chrome/native-messaging-hosts/ovrel_sign_host.json
  /usr/lib/mozilla/native-messaging-hosts/ovrel_sign_host.json /usr/share/ovrel-sign/ovrel-sign.crx
  "/usr/share/mozilla/extensions/{ec8030f7-c20a-464f-9b0e-13a3a9e97384}/ovrel-sign@extensions.ovrel.xpi")
for file in "${expected[@]}"; do
  printf '%s\n' "${files[@]}" | grep -qxF "$file" || fail "$file is not in the package"
done
printf '%s\n' "${files[@]}" | grep -q '^/usr/local' && fail "files under /usr/local"
printf '%s\n' "${files[@]}" | grep -q '^/usr/lib/[^/]*/ovrel-sign/libovrel-sign-ui\.so$' || fail "no windows' module"
external=$(printf '%s\n' "${files[@]}" | grep '^/usr/lib/chromium/extensions/[a-p]\{32\}\.json$')
[[ -n $external ]] || fail "no external-extension file for Chromium"
id=$(basename "$external" .json)

if dpkg -s ovrel-sign >/dev/null 2>&1; then
  fail "ovrel-sign is installed already; remove it first"
  exit 1
fi
dpkg -i "$package" >/dev/null || { fail "dpkg -i"; exit 1; }
[[ $(/usr/bin/ovrel-sign-host --version) == "ovrel-sign-host $version" ]] || fail "the installed host's version"
/usr/bin/ovrel-extend --help | grep -q '^Usage: ovrel-extend' || fail "the installed ovrel-extend does not run"
for manifest in /etc/chromium/native-messaging-hosts/ovrel_sign_host.json /usr/lib/mozilla/native-messaging-hosts/ovrel_sign_host.json; do
  grep -q '"path": "/usr/bin/ovrel-sign-host"' "$manifest" || fail "$manifest does not name the installed host"
done
grep -q "chrome-extension://$id/" /etc/chromium/native-messaging-hosts/ovrel_sign_host.json ||
  fail "the host does not allow the extension the package installs ($id)"
# The installed plugin maps no Qt library until it shows a window, then finds its windows'
# module where the package put it: a certificate chosen in its dialog.
plugin=/usr/lib/mozilla/plugins/libovrel-sign-plugin.so
ldd "$plugin" | grep -q libQt5 && fail "the plugin maps Qt before any window"
work=$(mktemp -d)
. "$source/tests/support/temporary_signer.sh"
make_signer "$work" "/C=PL/CN=Tester Wtyczki" /usr/bin/ovrel-store
"$source/tests/support/answer-window" 'Wybór certyfikatu' Tab Tab space Return &
timeout 60 "$npapi_host" certificate "$plugin" "$work/chosen.pem" >/dev/null 2>&1 || fail "the installed plugin's dialog"
wait
cmp -s "$work/chosen.pem" "$work/signer.pem" || fail "the installed plugin's dialog gave no certificate"
rm -rf "$work"
unset OVREL_SIGN_STORE

for browser in chromium firefox; do
  (cd "$source/tests/extension" && node installed_flow.mjs "$browser" "$xades_check" "$source") || fail "the installed flow in $browser"
done

dpkg -r ovrel-sign >/dev/null || fail "dpkg -r"
for file in "${files[@]}"; do
  [[ -e $file ]] && fail "$file is left after removal"
done
echo "package: $((failed == 0 ? 1 : 0)) passed, $failed failed"
((failed == 0))
