# A throw-away PKI for extending signatures, served by local_responders.mjs at BASE_URL:
# a root CA publishing a CRL for its sub CA (which names it as its distribution point, as
# almost every real PKI does), a sub CA that issues everything else, an OCSP signer it authorises, a
# certificate it does not authorise, a time-stamping unit, a certificate without the
# time-stamping usage, and signers whose authority information access points at the
# responders. Sourced by the tests and the demo.
#   make_local_pki DIR BASE_URL
#   make_pki_signer DIR NAME rsa|ec ocsp|unauthorised|crl|expired-ocsp|stale|qualified
#                                  (DIR/NAME.pem and .key; expired-ocsp: answered by a responder
#                                  whose certificate has expired; stale: by DIR/NAME.ocsp, a
#                                  response the test makes in advance with make_stale_ocsp;
#                                  qualified: OCSP, and QCStatements saying QcCompliance and QcSSCD)
#   make_stale_ocsp DIR NAME                                  (DIR/NAME.ocsp, produced now)
#   revoke_in_pki DIR NAME                                    (OCSP and CRL say revoked)
#   revoke_sub_ca_in_pki DIR                                  (the root's CRL lists the sub CA)

# make_pki_certificate DIR NAME SUBJECT KEY-OPTIONS EXTENSIONS: issued by the sub CA.
make_pki_certificate() {
  local dir=$1 name=$2 subject=$3 key_options=$4 extensions=$5
  # shellcheck disable=SC2086
  openssl req -utf8 -new -newkey $key_options -nodes -keyout "$dir/$name.key" -out "$dir/$name.csr" -subj "$subject" 2>/dev/null
  printf '%b\n' "$extensions" >"$dir/$name.ext"
  local serial=$(($(cat "$dir/serial") + 1))
  echo "$serial" >"$dir/serial"
  openssl x509 -req -in "$dir/$name.csr" -CA "$dir/sub.pem" -CAkey "$dir/sub.key" -set_serial "$serial" -days 30 \
    -sha256 -extfile "$dir/$name.ext" -out "$dir/$name.pem" 2>/dev/null
  rm -f "$dir/$name.csr" "$dir/$name.ext"
  pki_index_entry "$dir" "$name" V >>"$dir/index.txt"
}

# One line of `openssl ocsp`'s and `openssl ca`'s index for DIR/NAME.pem.
pki_index_entry() {
  local dir=$1 name=$2 state=$3 revoked=${4:-}
  local end serial
  end=$(date -u -d "$(openssl x509 -in "$dir/$name.pem" -noout -enddate | cut -d= -f2)" +%y%m%d%H%M%SZ)
  serial=$(openssl x509 -in "$dir/$name.pem" -noout -serial | cut -d= -f2)
  printf '%s\t%s\t%s\t%s\tunknown\t/CN=%s\n' "$state" "$end" "$revoked" "$serial" "$name"
}

pki_make_crl() {
  local dir=$1 issuer=${2:-sub}
  openssl ca -batch -config "$dir/$issuer-ca.cnf" -gencrl -out "$dir/$issuer.crl.pem" 2>/dev/null
  openssl crl -in "$dir/$issuer.crl.pem" -outform DER -out "$dir/$issuer.crl"
}

# openssl ca's configuration for ISSUER (root or sub): its database INDEX (the OCSP responder
# reads the sub CA's), and CRLs current for DAYS.
pki_ca_config() {
  local dir=$1 issuer=$2 days=$3 index=$4
  printf '[ca]\ndefault_ca=%s\n[%s]\ndatabase=%s/%s\ncrlnumber=%s/%s-crlnumber\ncertificate=%s/%s.pem\nprivate_key=%s/%s.key\ndefault_md=sha256\ndefault_crl_days=%s\n' \
    "$issuer" "$issuer" "$dir" "$index" "$dir" "$issuer" "$dir" "$issuer" "$dir" "$issuer" "$days" >"$dir/$issuer-ca.cnf"
  : >"$dir/$index"
  echo 1000 >"$dir/$issuer-crlnumber"
}

make_local_pki() {
  local dir=$1 base=$2
  mkdir -p "$dir"
  echo "$base" >"$dir/base_url"
  echo 4096 >"$dir/serial"
  openssl req -utf8 -x509 -newkey rsa:2048 -nodes -days 60 -sha256 -keyout "$dir/root.key" -out "$dir/root.pem" \
    -subj "/C=PL/O=Testowe Centrum/CN=Test Root CA" -addext "basicConstraints=critical,CA:true" \
    -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
  openssl req -utf8 -new -newkey rsa:2048 -nodes -keyout "$dir/sub.key" -out "$dir/sub.csr" \
    -subj "/C=PL/O=Testowe Centrum/CN=Test Sub CA" 2>/dev/null
  printf 'basicConstraints=critical,CA:true\nkeyUsage=critical,keyCertSign,cRLSign\nauthorityInfoAccess=caIssuers;URI:%s/files/root.der\ncrlDistributionPoints=URI:%s/files/root.crl\n' \
    "$base" "$base" >"$dir/sub.ext"
  openssl x509 -req -in "$dir/sub.csr" -CA "$dir/root.pem" -CAkey "$dir/root.key" -set_serial 2 -days 60 -sha256 \
    -extfile "$dir/sub.ext" -out "$dir/sub.pem" 2>/dev/null
  rm -f "$dir/sub.csr" "$dir/sub.ext"
  openssl x509 -in "$dir/root.pem" -outform DER -out "$dir/root.der"
  openssl x509 -in "$dir/sub.pem" -outform DER -out "$dir/sub.der"
  pki_ca_config "$dir" sub 1 index.txt
  pki_ca_config "$dir" root 30 root-index.txt  # a root's CRL for its sub CAs: monthly, as is usual
  pki_index_entry "$dir" sub V >>"$dir/root-index.txt"
  pki_make_crl "$dir" root

  local issuer="authorityInfoAccess=caIssuers;URI:$base/files/sub.der"
  make_pki_certificate "$dir" ocsp "/C=PL/O=Testowe Centrum/CN=Test OCSP" rsa:2048 \
    "keyUsage=critical,digitalSignature\nextendedKeyUsage=OCSPSigning\nnoCheck=ignored"
  make_expired_ocsp_signer "$dir"
  make_pki_certificate "$dir" unauthorised "/C=PL/O=Testowe Centrum/CN=Not an OCSP signer" rsa:2048 \
    "keyUsage=critical,digitalSignature"
  make_pki_certificate "$dir" tsa "/C=PL/O=Testowe Centrum/CN=Test TSA" rsa:2048 \
    "keyUsage=critical,digitalSignature\nextendedKeyUsage=critical,timeStamping\n$issuer,OCSP;URI:$base/ocsp/ocsp"
  make_pki_certificate "$dir" not-tsa "/C=PL/O=Testowe Centrum/CN=Not a TSA" rsa:2048 \
    "keyUsage=critical,digitalSignature\n$issuer,OCSP;URI:$base/ocsp/ocsp"
  printf '[tsa]\ndefault_tsa=unit\n[unit]\nserial=%s/tsaserial\nsigner_cert=%s/tsa.pem\nsigner_key=%s/tsa.key\ncerts=%s/sub.pem\nsigner_digest=sha256\ndefault_policy=1.2.3.4.1\ndigests=sha1,sha256,sha384,sha512\naccuracy=secs:1\ness_cert_id_alg=sha256\n' \
    "$dir" "$dir" "$dir" "$dir" >"$dir/tsa.cnf"
  echo 01 >"$dir/tsaserial"
  pki_make_crl "$dir"
}

# An OCSP signer of the sub CA whose certificate was valid for January 2025 only.
make_expired_ocsp_signer() {
  local dir=$1
  printf '[ca]\ndefault_ca=expired\n[expired]\ndatabase=%s/expired-index.txt\nnew_certs_dir=%s\ncertificate=%s/sub.pem\nprivate_key=%s/sub.key\nserial=%s/expired-serial\ndefault_md=sha256\npolicy=any\n[any]\ncommonName=supplied\n' \
    "$dir" "$dir" "$dir" "$dir" "$dir" >"$dir/expired-ca.cnf"
  : >"$dir/expired-index.txt"
  echo 3000 >"$dir/expired-serial"
  openssl req -new -newkey rsa:2048 -nodes -keyout "$dir/expired-ocsp.key" -out "$dir/expired-ocsp.csr" \
    -subj "/CN=Expired OCSP" 2>/dev/null
  printf 'keyUsage=critical,digitalSignature\nextendedKeyUsage=OCSPSigning\n' >"$dir/expired-ocsp.ext"
  openssl ca -batch -config "$dir/expired-ca.cnf" -in "$dir/expired-ocsp.csr" -out "$dir/expired-ocsp.pem" -notext \
    -startdate 20250101000000Z -enddate 20250201000000Z -extfile "$dir/expired-ocsp.ext" 2>/dev/null
  rm -f "$dir/expired-ocsp.csr" "$dir/expired-ocsp.ext"
}

make_stale_ocsp() {
  local dir=$1 name=$2
  openssl ocsp -issuer "$dir/sub.pem" -cert "$dir/$name.pem" -no_nonce -reqout "$dir/$name.req" 2>/dev/null
  openssl ocsp -index "$dir/index.txt" -CA "$dir/sub.pem" -rsigner "$dir/ocsp.pem" -rkey "$dir/ocsp.key" \
    -reqin "$dir/$name.req" -respout "$dir/$name.ocsp" -ndays 1 2>/dev/null
}

make_pki_signer() {
  local dir=$1 name=$2 algorithm=$3 revocation=$4 base key_options access
  base=$(cat "$dir/base_url")
  key_options=rsa:2048
  [[ $algorithm == ec ]] && key_options="ec -pkeyopt ec_paramgen_curve:P-256"
  access="authorityInfoAccess=caIssuers;URI:$base/files/sub.der"
  case $revocation in
    ocsp | unauthorised | expired-ocsp) access+=",OCSP;URI:$base/ocsp/$revocation" ;;
    stale) access+=",OCSP;URI:$base/ocsp-file/$name.ocsp" ;;
    # QCStatements (RFC 3739): SEQUENCE { SEQUENCE { QcCompliance }, SEQUENCE { QcSSCD } }.
    qualified) access+=",OCSP;URI:$base/ocsp/ocsp\n1.3.6.1.5.5.7.1.3=DER:30:14:30:08:06:06:04:00:8E:46:01:01:30:08:06:06:04:00:8E:46:01:04" ;;
    crl) access+="\ncrlDistributionPoints=URI:$base/files/sub.crl" ;;
  esac
  make_pki_certificate "$dir" "$name" "/C=PL/O=Urząd Gminy Żółkiewka/CN=Zofia Żółkiewska ($name)" "$key_options" \
    "keyUsage=critical,digitalSignature,nonRepudiation\n$access"
  pki_make_crl "$dir"
}

revoke_in_pki() {
  local dir=$1 name=$2 serial
  serial=$(openssl x509 -in "$dir/$name.pem" -noout -serial | cut -d= -f2)
  grep -v "	$serial	" "$dir/index.txt" >"$dir/index.next" || true
  pki_index_entry "$dir" "$name" R "$(date -u -d '-1 hour' +%y%m%d%H%M%SZ)" >>"$dir/index.next"
  mv "$dir/index.next" "$dir/index.txt"
  pki_make_crl "$dir"
}

revoke_sub_ca_in_pki() {
  local dir=$1
  pki_index_entry "$dir" sub R "$(date -u -d '-1 hour' +%y%m%d%H%M%SZ)" >"$dir/root-index.txt"
  pki_make_crl "$dir" root
}
