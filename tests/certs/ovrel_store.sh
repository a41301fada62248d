#!/usr/bin/env bash
# ovrel-store as a user runs it: imports of every kind, the errors a user can make, list, remove.
# Usage: ovrel_store.sh OVREL_STORE
set -uo pipefail
tool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
store=$work/store
cd "$work"
openssl req -utf8 -x509 -newkey rsa:2048 -nodes -days 2 -keyout plain.key -out plain.pem -subj "/C=PL/CN=Jan Kowalski" 2>/dev/null
openssl req -x509 -newkey rsa:2048 -days 2 -passout pass:tajne -keyout secret.key -out secret.pem -subj "/CN=Anna Nowak" 2>/dev/null
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -keyout p12.key -out p12.pem -subj "/CN=Z pliku P12" 2>/dev/null
openssl pkcs12 -export -in p12.pem -inkey p12.key -passout pass:p12haslo -out identity.p12
openssl x509 -in plain.pem -outform DER -out plain.der

failures=0
expect() {  # expected-status description command...
  local expected=$1 description=$2
  shift 2
  "$@" >out.txt 2>err.txt
  local status=$?
  if [[ $status -ne $expected ]]; then
    echo "FAIL: $description: status $status, expected $expected"; cat out.txt err.txt
    failures=$((failures + 1))
  fi
}

expect 0 "list of a store that does not exist yet" "$tool" --store "$store" list
grep -q "is empty" out.txt || { echo "FAIL: empty store not said"; failures=$((failures + 1)); }
expect 0 "plain key" "$tool" --store "$store" import plain.der plain.key
expect 1 "the same certificate again" "$tool" --store "$store" import plain.pem plain.key
grep -q "already in the store" err.txt || { echo "FAIL: duplicate not explained"; failures=$((failures + 1)); }
expect 1 "a key of another certificate" "$tool" --store "$store" import secret.pem plain.key
grep -q "does not belong" err.txt || { echo "FAIL: mismatch not explained"; failures=$((failures + 1)); }
printf 'zle\n' >wrong.txt
expect 1 "wrong password" "$tool" --store "$store" --password-stdin import secret.pem secret.key <wrong.txt
grep -q "wrong password" err.txt || { echo "FAIL: wrong password not explained"; failures=$((failures + 1)); }
printf 'tajne\n' >right.txt
expect 0 "encrypted key" "$tool" --store "$store" --password-stdin import secret.pem secret.key <right.txt
printf 'p12haslo\n' >p12.txt
expect 0 "PKCS #12" "$tool" --store "$store" --password-stdin import identity.p12 <p12.txt
expect 1 "unreadable file" "$tool" --store "$store" import missing.pem plain.key
expect 2 "unknown command" "$tool" --store "$store" frobnicate
expect 0 "list" "$tool" --store "$store" list
for name in "Jan Kowalski" "Anna Nowak" "Z pliku P12"; do
  grep -q "$name" out.txt || { echo "FAIL: $name not listed"; failures=$((failures + 1)); }
done
[[ $(cat "$store"/*.key | grep -c "BEGIN ENCRYPTED PRIVATE KEY") -eq 2 ]] || { echo "FAIL: keys not kept encrypted"; failures=$((failures + 1)); }
[[ $(stat -c %a "$store"/0001-*.key) == 600 ]] || { echo "FAIL: key file readable by others"; failures=$((failures + 1)); }
expect 0 "remove" "$tool" --store "$store" remove 2
expect 1 "remove beyond the list" "$tool" --store "$store" remove 9
expect 0 "list after remove" "$tool" --store "$store" list
grep -q "Anna Nowak" out.txt && { echo "FAIL: removed entry still listed"; failures=$((failures + 1)); }
[[ $(ls "$store" | wc -l) -eq 4 ]] || { echo "FAIL: removal left files: $(ls "$store")"; failures=$((failures + 1)); }

echo "$(( 1 - (failures > 0) )) passed, $(( failures > 0 )) failed"
exit $(( failures > 0 ))
