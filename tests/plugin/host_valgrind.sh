#!/usr/bin/env bash
# The harness flow (load, sign through the scripting object, tear down, unload) under
# valgrind: no memory errors and nothing definitely or indirectly lost.
# Usage: host_valgrind.sh NPAPI_HOST PLUGIN OVREL_STORE SOURCE_DIR
set -euo pipefail
host=$1 plugin=$2 store_tool=$3 samples=$4/samples/templates
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/../support/temporary_signer.sh"
make_signer "$work" "/C=PL/CN=Valgrind Signer" "$store_tool"
valgrind --quiet --leak-check=full --errors-for-leak-kinds=definite,indirect --error-exitcode=99 \
  "$host" sign-approval "$plugin" "$work/signer.pem" "$samples/object-by-id.xml" "$work/signed.xml"
[[ -s $work/signed.xml ]] || { echo "FAIL: nothing signed"; exit 1; }
echo "1 passed, 0 failed"
