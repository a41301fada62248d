# Sourced by the shell tests and scripts: a throw-away signer in a store of its own.
# make_signer DIR SUBJECT OVREL_STORE [NAME [NEWKEY...]]: writes DIR/NAME.key and DIR/NAME.pem
# (NAME "signer" and an RSA 2048 key unless given; NEWKEY as openssl req -newkey takes it,
# e.g. ec -pkeyopt ec_paramgen_curve:P-256), self-signed, and imports them into DIR/store,
# which it exports as OVREL_SIGN_STORE.
make_signer() {
  local dir=$1 subject=$2 store_tool=$3 name=${4:-signer}
  local newkey=("${@:5}")
  ((${#newkey[@]} > 0)) || newkey=(rsa:2048)
  openssl req -utf8 -x509 -newkey "${newkey[@]}" -nodes -days 2 -keyout "$dir/$name.key" -out "$dir/$name.pem" \
    -subj "$subject" 2>/dev/null
  export OVREL_SIGN_STORE=$dir/store
  "$store_tool" import "$dir/$name.pem" "$dir/$name.key" >/dev/null
}
