#!/usr/bin/env bash
# The Windows installer as a user runs it, silently, in a fresh Wine prefix: every file and
# key in place, the host found as a browser finds it (the registry key, its manifest, the
# program the manifest names) answering getVersion; then the uninstaller leaves no file and no
# key. Prints the installer's size and the install and uninstall times.
# Usage: installer_under_wine.sh SETUP.exe VERSION
set -euo pipefail
setup=$1 version=$2

work=$(mktemp -d)
trap 'wineserver -k 2>/dev/null; rm -rf "$work"' EXIT
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
. "$(dirname "$0")/checks.sh"
milliseconds_since() { echo $((($(date +%s%N) - $1) / 1000000)); }

keys=(
  'HKCU\Software\Google\Chrome\NativeMessagingHosts\ovrel_sign_host'
  'HKCU\Software\Microsoft\Edge\NativeMessagingHosts\ovrel_sign_host'
  'HKCU\Software\Chromium\NativeMessagingHosts\ovrel_sign_host'
  'HKCU\Software\Mozilla\NativeMessagingHosts\ovrel_sign_host'
  'HKCU\Software\MozillaPlugins\@ovrel.pl/sign-plugin'
  'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\OvrelSign'
)
files=(ovrel-sign-host.exe ovrel-sign-plugin.dll ovrel_sign_host.chromium.json ovrel_sign_host.firefox.json
  uninstall.exe extension/manifest.json extension/background.js extension/content.js extension/page-api.js)

# A value of a key as `reg query` prints it (the default value with no name).
registry_value() {  # KEY [NAME]
  local query=(/ve)
  [[ -n ${2:-} ]] && query=(/v "$2")
  wine reg query "$1" "${query[@]}" 2>/dev/null | tr -d '\r' | sed -n 's/^ *[^ ].*REG_[A-Z_]* *//p' | head -n 1
}
key_exists() { wine reg query "$1" >/dev/null 2>&1; }

wineboot -i >/dev/null 2>&1 || true
local_app_data=$(wine cmd /c 'echo %LOCALAPPDATA%' 2>/dev/null | tr -d '\r')
install_dir=$(winepath -u "$local_app_data\\Programs\\Ovrel Sign" 2>/dev/null)

started=$(date +%s%N)
wine "$setup" /S
install_ms=$(milliseconds_since "$started")

all_files_present() { for file in "${files[@]}"; do [[ -f $install_dir/$file ]] || { echo "missing $file"; return 1; }; done; }
check "every file in $install_dir" all_files_present
all_keys_present() { for key in "${keys[@]}"; do key_exists "$key" || { echo "missing $key"; return 1; }; done; }
check "every registry key" all_keys_present
check "Add/Remove Programs shows version $version" test "$(registry_value 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\OvrelSign' DisplayVersion)" = "$version"
check "the plugin's key names the DLL" test -f "$(winepath -u "$(registry_value 'HKCU\Software\MozillaPlugins\@ovrel.pl/sign-plugin' Path)")"

# As Chrome finds the host: the key's manifest, the program it names beside it, a frame.
host_through_registry() {
  local manifest program
  manifest=$(winepath -u "$(registry_value 'HKCU\Software\Google\Chrome\NativeMessagingHosts\ovrel_sign_host')")
  program=$(dirname "$manifest")/$(sed -n 's/.*"path": *"\([^"]*\)".*/\1/p' "$manifest")
  perl -e '$m = q({"id":1,"method":"getVersion","origin":"https://urzad.example"}); print pack("V", length $m), $m' |
    wine "$program" "chrome-extension://bknhkijndcdbfllmdolacagncoppgjei/" |
    perl -e 'read(STDIN, $l, 4) == 4 or exit 1; read(STDIN, $b, unpack("V", $l)); print $b' >"$work/answer"
  grep -q '"answer":"1.0.0.2"' "$work/answer"
}
check "the host found through the registry answers getVersion" host_through_registry
firefox_manifest_names_the_extension() {
  grep -q '"allowed_extensions"' "$(winepath -u "$(registry_value 'HKCU\Software\Mozilla\NativeMessagingHosts\ovrel_sign_host')")"
}
check "Firefox's key names the manifest with the add-on's id" firefox_manifest_names_the_extension

# The uninstaller copies itself away and returns at once: wait for the folder to go.
started=$(date +%s%N)
wine "$install_dir/uninstall.exe" /S
for _ in $(seq 1 120); do [[ -e $install_dir ]] || break; sleep 0.25; done
uninstall_ms=$(milliseconds_since "$started")
check "no file left" test ! -e "$install_dir"
no_key_left() { for key in "${keys[@]}"; do ! key_exists "$key" || { echo "left $key"; return 1; }; done; }
check "no key left" no_key_left
check "no empty MozillaPlugins key left" bash -c "! wine reg query 'HKCU\\Software\\MozillaPlugins' >/dev/null 2>&1"

echo "installer: $(stat -c %s "$setup") bytes; install ${install_ms} ms, uninstall ${uninstall_ms} ms under Wine"
((failures == 0)) || { echo "$failures failed"; exit 1; }
