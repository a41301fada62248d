#!/usr/bin/env bash
# The plugin beside a windows' module of another version: a certificate choice answers 8 and
# the support log says which module is of which version; its entry points are never called
# (they abort). Skipped where an installed module of the product's own would be found next.
# Usage: stale_ui_module.sh NPAPI_HOST PLUGIN STALE_MODULE INSTALLED_MODULE_DIR
set -euo pipefail
host=$1 plugin=$2 stale=$3 installed=$4
[[ -e $installed/libovrel-sign-ui.so ]] && { echo "an installed module would be used: skipped"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$plugin" "$work/libovrel-sign-plugin.so"
cp "$stale" "$work/libovrel-sign-ui.so"
status=0
OVREL_SIGN_LOG=$work/log "$host" certificate "$work/libovrel-sign-plugin.so" "$work/chosen.pem" >"$work/out" 2>&1 || status=$?
cat "$work/out" "$work/log"
[[ $status == 8 ]] || { echo "FAIL: answered $status, not 8"; exit 1; }
grep -q "method=getCertificate .*answer=8 .*libovrel-sign-ui.so is version 0.9.0.1, not " "$work/log" ||
  { echo "FAIL: the log does not name the module's version"; exit 1; }
echo "ok: a module of another version is refused and named in the log"
