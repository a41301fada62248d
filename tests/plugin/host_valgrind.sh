#!/usr/bin/env bash
# The harness flow (load, sign through the scripting object, tear down, unload) under
# valgrind: no memory errors and nothing definitely or indirectly lost.
# Usage: host_valgrind.sh NPAPI_HOST PLUGIN OVREL_STORE SOURCE_DIR
set -euo pipefail
host=$1 plugin=$2 store_tool=$3 samples=$4/samples/templates
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export OVREL_SIGN_STORE=$work/store
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -keyout "$work/key.pem" -out "$work/cert.pem" \
  -subj "/C=PL/CN=Valgrind Signer" 2>/dev/null
"$store_tool" import "$work/cert.pem" "$work/key.pem" >/dev/null
valgrind --quiet --leak-check=full --errors-for-leak-kinds=definite,indirect --error-exitcode=99 \
  "$host" sign-approval "$plugin" "$work/cert.pem" "$samples/object-by-id.xml" "$work/signed.xml"
[[ -s $work/signed.xml ]] || { echo "FAIL: nothing signed"; exit 1; }
echo "1 passed, 0 failed"
