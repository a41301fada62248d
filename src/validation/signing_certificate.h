// The signed property that names the signing certificate: SigningCertificateV2 (or the older
// SigningCertificate), each Cert a digest of a certificate's DER bytes.
#pragma once

#include <libxml/tree.h>
#include <openssl/x509.h>

// Whether the signature's SigningCertificate(V2) names the certificate by its digest; a
// ValidationProblem (Format) when the signature has no such property or it names a digest
// method this tool does not know.
bool namedAsSigningCertificate(const xmlNode* signature, X509* certificate);
