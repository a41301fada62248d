# Sourced by the Windows flow test. make_wine_signer DIR NAME SUBJECT [EXTENSION]: an RSA-2048
# key and a self-signed certificate (with EXTENSION, as openssl req -addext takes it) in
# DIR/NAME.key, DIR/NAME.pem and DIR/NAME.p12 (password "test").
# Wine's PKCS #12 import corrupts keys whose CRT parts are shorter than half the modulus (a
# leading zero byte), so such keys are made again.
full_length_crt_parts() {  # KEY
  openssl rsa -in "$1" -noout -text 2>/dev/null | awk '
    /^(prime1|prime2|exponent1|exponent2|coefficient):/ { if (name != "") check(); name = $1; hex = ""; next }
    /^[a-zA-Z]/ { if (name != "") check(); name = ""; next }
    name != "" { gsub(/[ :]/, ""); hex = hex $0 }
    function check() { sub(/^00/, "", hex); if (length(hex) != 256) bad = 1 }
    END { if (name != "") check(); exit bad }'
}

make_wine_signer() {
  local dir=$1 name=$2 subject=$3 extension=${4:-}
  until openssl genrsa -out "$dir/$name.key" 2048 2>/dev/null && full_length_crt_parts "$dir/$name.key"; do :; done
  openssl req -utf8 -new -x509 -key "$dir/$name.key" -days 2 -subj "$subject" ${extension:+-addext "$extension"} \
    -out "$dir/$name.pem" 2>/dev/null
  openssl pkcs12 -export -legacy -inkey "$dir/$name.key" -in "$dir/$name.pem" -passout pass:test \
    -out "$dir/$name.p12" 2>/dev/null
}
