# Sourced by the benchmark scripts. make_base64_object_template BYTES FOR: an enveloped
# signature template whose signed content is one base64 Object of about BYTES. FOR=plugin
# carries the references' digests (the page computes them); FOR=xmlsec1 has a SignatureValue
# to fill and leaves the digests to xmlsec1.
make_base64_object_template() {
  local digest="" placeholder=""
  [[ $2 == xmlsec1 ]] && placeholder='<ds:SignatureValue/>' || digest="AAAAAAAAAAAAAAAAAAAAAAAAAAA="
  printf '%s' "<ds:Signature xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\"><ds:SignedInfo>\
<ds:CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/>\
<ds:SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\"/>\
<ds:Reference URI=\"\"><ds:Transforms>\
<ds:Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/></ds:Transforms>\
<ds:DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"/><ds:DigestValue>$digest</ds:DigestValue></ds:Reference>\
<ds:Reference URI=\"#dane\"><ds:DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"/>\
<ds:DigestValue>$digest</ds:DigestValue></ds:Reference></ds:SignedInfo>$placeholder\
<ds:Object Id=\"dane\" MimeType=\"application/pdf\" Encoding=\"http://www.w3.org/2000/09/xmldsig#base64\">"
  head -c $(($1 * 3 / 4)) /dev/urandom | base64 -w 76
  printf '%s' "</ds:Object></ds:Signature>"
}
