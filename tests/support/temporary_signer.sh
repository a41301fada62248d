# Sourced by the shell tests and scripts: a throw-away signer in a store of its own.
# make_signer DIR SUBJECT OVREL_STORE: writes DIR/signer.key and DIR/signer.pem (RSA 2048,
# self-signed) and imports them into DIR/store, which it exports as OVREL_SIGN_STORE.
make_signer() {
  local dir=$1 subject=$2 store_tool=$3
  openssl req -utf8 -x509 -newkey rsa:2048 -nodes -days 2 -keyout "$dir/signer.key" -out "$dir/signer.pem" \
    -subj "$subject" 2>/dev/null
  export OVREL_SIGN_STORE=$dir/store
  "$store_tool" import "$dir/signer.pem" "$dir/signer.key" >/dev/null
}
