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

check() {  # description condition...
  local description=$1
  shift
  "$@" || { echo "FAIL: $description"; failures=$((failures + 1)); }
}

# Ten imports at once keep ten entries: every key and every certificate.
parallel=$work/parallel
for i in $(seq 1 10); do
  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -keyout "p$i.key" -out "p$i.pem" -subj "/CN=Rownolegly $i" 2>/dev/null
done
for i in $(seq 1 10); do "$tool" --store "$parallel" import "p$i.pem" "p$i.key" >/dev/null 2>"err$i.txt" & done
wait
check "ten parallel imports keep ten keys" [ "$(ls "$parallel"/*.key | wc -l)" -eq 10 ]
check "ten parallel imports keep ten certificates" [ "$(ls "$parallel"/*.crt | wc -l)" -eq 10 ]
check "no temporary files left" [ -z "$(ls -A "$parallel" | grep -v -e '\.key$' -e '\.crt$' -e '^\.lock$')" ]

# Past entry 9999 imports go on with the next numbers, never over each other.
numbered=$work/numbered
mkdir -p "$numbered"
cp p1.pem "$numbered/9999-last.crt"
cp p1.key "$numbered/9999-last.key"
"$tool" --store "$numbered" import p2.pem p2.key >/dev/null &
"$tool" --store "$numbered" import p3.pem p3.key >/dev/null &
wait
check "two imports after 9999 keep both" [ "$(ls "$numbered"/*.key | wc -l)" -eq 3 ]

# PKCS #12 files with the legacy algorithms, and passwords of any length.
long=$(head -c 300 /dev/zero | tr '\0' 'x')
openssl pkcs12 -export -legacy -in p4.pem -inkey p4.key -passout pass:stare -out legacy.p12 2>/dev/null
printf 'stare\n' >legacy.txt
expect 0 "legacy PKCS #12" "$tool" --store "$work/legacy" --password-stdin import legacy.p12 <legacy.txt
check "legacy import said" grep -q "re-encrypted with AES-256" out.txt
check "legacy key stored with PBES2" sh -c "openssl asn1parse -in $work/legacy/0001-*.key | grep -q PBES2"
openssl pkcs12 -export -in p5.pem -inkey p5.key -passout "pass:$long" -out long.p12
printf '%s\n' "$long" >long.txt
expect 0 "PKCS #12 with a 300-character password" "$tool" --store "$work/long" --password-stdin import long.p12 <long.txt
check "key readable with the whole password" openssl pkey -in "$work/long/0001-Rownolegly_5.key" -passin "file:long.txt" -noout

# Names that would steer the terminal are shown escaped; columns line up by display width.
openssl req -utf8 -x509 -newkey rsa:2048 -nodes -days 2 -keyout evil.key -out evil.pem \
  -subj "/CN=Zły$(printf '\u202e')txt.exe$(printf '\xc2\x9b')31m" 2>/dev/null
expect 0 "import of a name with control characters" "$tool" --store "$work/evil" import evil.pem evil.key
check "import output escaped" grep -q 'Zły\\u202etxt.exe\\u009b31m' out.txt
expect 0 "list of a name with control characters" "$tool" --store "$work/evil" list
check "list escaped" grep -q 'Zły\\u202etxt.exe\\u009b31m' out.txt
check "no raw control characters" sh -c "! LC_ALL=C grep -q -P '\xe2\x80\xae|\xc2\x9b' out.txt"
export LC_ALL=C.UTF-8  # ${#text} counts characters, which are columns for these names
header=$(head -1 out.txt)
row=$(grep 'Zły' out.txt)
issuerPrefix=${row%Zły*}
headerPrefix=${header%%Wystawiony przez:*}
check "issuer column starts where its header does" [ "${#issuerPrefix}" -eq "${#headerPrefix}" ]

echo "$(( 1 - (failures > 0) )) passed, $(( failures > 0 )) failed"
exit $(( failures > 0 ))
