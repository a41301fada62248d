#!/usr/bin/env bash
# The Debian packages as users get them: their control fields and file lists, then installed
# for real (dpkg, as root), the desktop's extension and host signing in Chromium and Firefox
# ESR with fresh profiles, the server's tools running, and both removed again with nothing of
# them left behind. The server's package pulls in no Qt. Run under an X server (xvfb-run):
# the host's windows show there.
# Usage: debian_package.sh DESKTOP.deb SERVER.deb SOURCE_DIR OVREL_VERIFY NPAPI_HOST
set -uo pipefail
package=$(realpath "$1") server_package=$(realpath "$2") source=$(realpath "$3") verifier=$(realpath "$4")
npapi_host=$(realpath "$5")
failed=0
fail() { echo "FAIL: $*"; failed=$((failed + 1)); }
field() { dpkg-deb -f "$package" "$1"; }

version=$(sed -n 's/^project(OvrelSignPlugin VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt")
[[ $(field Package) == ovrel-sign ]] || fail "package name $(field Package)"
[[ $(field Version) == "$version" ]] || fail "version $(field Version), expected $version"
[[ $(field Section) == utils ]] || fail "section $(field Section)"
[[ $(field Maintainer) =~ \<[^@]+@[^@]+\>$ ]] || fail "maintainer without an address: $(field Maintainer)"
[[ $(field Depends) == *libxml2* && $(field Depends) == *libssl3* ]] || fail "dependencies: $(field Depends)"

[[ $(dpkg-deb -f "$server_package" Package) == ovrel-sign-server ]] || fail "server package name"
[[ $(dpkg-deb -f "$server_package" Version) == "$version" ]] || fail "server package version"
server_depends=$(dpkg-deb -f "$server_package" Depends)
[[ $server_depends == *libxml2* && $server_depends == *libcurl* ]] || fail "server dependencies: $server_depends"
[[ $server_depends == *[Qq]t* ]] && fail "the server package pulls in Qt: $server_depends"
mapfile -t server_files < <(dpkg-deb -c "$server_package" | awk '$1 !~ /^d/ {print substr($6, 2)}')
[[ $(printf '%s\n' "${server_files[@]}" | sort | tr '\n' ' ') == "/usr/bin/ovrel-extend /usr/bin/ovrel-verify " ]] ||
  fail "the server package holds ${server_files[*]}"

mapfile -t files < <(dpkg-deb -c "$package" | awk '$1 !~ /^d/ {print substr($6, 2)}')
printf '%s\n' "${files[@]}" | grep -q '^/usr/bin/ovrel-\(extend\|verify\)$' && fail "the desktop package holds the server's tools"
expected=(/usr/bin/ovrel-sign-host /usr/bin/ovrel-store /usr/lib/mozilla/plugins/libovrel-sign-plugin.so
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

if dpkg -s ovrel-sign >/dev/null 2>&1 || dpkg -s ovrel-sign-server >/dev/null 2>&1; then
  fail "ovrel-sign or ovrel-sign-server is installed already; remove it first"
  exit 1
fi
dpkg -i "$server_package" >/dev/null || { fail "dpkg -i (server)"; exit 1; }
/usr/bin/ovrel-extend --help | grep -q '^Usage: ovrel-extend' || fail "the installed ovrel-extend does not run"
/usr/bin/ovrel-verify --help | grep -q '^Usage: ovrel-verify' || fail "the installed ovrel-verify does not run"
ldd /usr/bin/ovrel-verify /usr/bin/ovrel-extend | grep -q libQt5 && fail "the server's tools map Qt"
dpkg -r ovrel-sign-server >/dev/null || fail "dpkg -r ovrel-sign-server"
for file in "${server_files[@]}"; do
  [[ -e $file ]] && fail "$file is left after removal"
done

dpkg -i "$package" >/dev/null || { fail "dpkg -i"; exit 1; }
[[ $(/usr/bin/ovrel-sign-host --version) == "ovrel-sign-host $version" ]] || fail "the installed host's version"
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
  (cd "$source/tests/extension" && node installed_flow.mjs "$browser" "$verifier" "$source") || fail "the installed flow in $browser"
done

dpkg -r ovrel-sign >/dev/null || fail "dpkg -r"
for file in "${files[@]}"; do
  [[ -e $file ]] && fail "$file is left after removal"
done
echo "package: $((failed == 0 ? 1 : 0)) passed, $failed failed"
((failed == 0))
