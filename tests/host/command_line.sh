#!/usr/bin/env bash
# The host's command line: a table of arguments, each with the exit status and a line of
# output it must give. Standard input is empty, so serving the browser ends at once.
# Usage: command_line.sh OVREL_SIGN_HOST
set -uo pipefail
host=$1
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
# arguments (one string, split on spaces)|exit status|a line the output holds
cases=(
  "--help|0|^Usage: ovrel-sign-host"
  "-h|0|^Usage: ovrel-sign-host"
  "--version|0|^ovrel-sign-host [0-9]+\.[0-9]+\.[0-9]+\.[0-9]+$"
  "--regster|2|^Usage: ovrel-sign-host"
  "-x|2|^Usage: ovrel-sign-host"
  "chrome-extension://abcdefghijklmnopabcdefghijklmnop/ --verbose|2|^Usage: ovrel-sign-host"
  "--register --bogus|2|^Usage: ovrel-sign-host"
  "chrome-extension://abcdefghijklmnopabcdefghijklmnop/|0|"
  "chrome-extension://abcdefghijklmnopabcdefghijklmnop/ --parent-window=0|0|"
  "/usr/lib/mozilla/native-messaging-hosts/ovrel_sign_host.json ovrel-sign@example.org|0|"
  "|0|"
)
failed=0
for case in "${cases[@]}"; do
  IFS='|' read -r arguments expected pattern <<<"$case"
  read -ra words <<<"$arguments"
  output=$(HOME=$home "$host" "${words[@]}" </dev/null 2>&1)
  status=$?
  if [[ $status -ne $expected ]] || { [[ -n $pattern ]] && ! grep -Eq "$pattern" <<<"$output"; }; then
    echo "FAIL: '$arguments': exit $status (expected $expected), output:"
    echo "$output" | head -5
    failed=$((failed + 1))
  fi
done
echo "$((${#cases[@]} - failed)) passed, $failed failed"
((failed == 0))
