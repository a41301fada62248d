// The namespaces, algorithms and commitment types the engine writes and accepts.
#pragma once

// Namespace URI of the core XML Signature elements, such as Signature, SignedInfo, KeyInfo and
// SignatureValue.
inline constexpr char kDsigNamespace[] = "http://www.w3.org/2000/09/xmldsig#";
inline constexpr char kXadesNamespace[] = "http://uri.etsi.org/01903/v1.3.2#";
inline constexpr char kXadesPrefix[] = "xades";
// Archive time-stamps and their validation data.
inline constexpr char kXades141Namespace[] = "http://uri.etsi.org/01903/v1.4.1#";
inline constexpr char kXades141Prefix[] = "xades141";

// Digest method URIs, each under the namespace of the specification that defined it: SHA-1 and
// SHA-256 come from XML Signature and XML Encryption, SHA-384 from the additional-algorithms
// namespace.
inline constexpr char kSha1DigestUri[] = "http://www.w3.org/2000/09/xmldsig#sha1";
inline constexpr char kSha256DigestUri[] = "http://www.w3.org/2001/04/xmlenc#sha256";
inline constexpr char kSha384DigestUri[] = "http://www.w3.org/2001/04/xmldsig-more#sha384";
inline constexpr char kSha512DigestUri[] = "http://www.w3.org/2001/04/xmlenc#sha512";

// RSA signature method URIs paired with a hash; only RSA with SHA-1 lives in the core signature
// namespace.
inline constexpr char kRsaSha1SignatureUri[] = "http://www.w3.org/2000/09/xmldsig#rsa-sha1";
inline constexpr char kRsaSha256SignatureUri[] = "http://www.w3.org/2001/04/xmldsig-more#rsa-sha256";
inline constexpr char kRsaSha384SignatureUri[] = "http://www.w3.org/2001/04/xmldsig-more#rsa-sha384";
inline constexpr char kRsaSha512SignatureUri[] = "http://www.w3.org/2001/04/xmldsig-more#rsa-sha512";
// ECDSA signature method URIs, all in the additional-algorithms namespace.
inline constexpr char kEcdsaSha256SignatureUri[] = "http://www.w3.org/2001/04/xmldsig-more#ecdsa-sha256";
inline constexpr char kEcdsaSha384SignatureUri[] = "http://www.w3.org/2001/04/xmldsig-more#ecdsa-sha384";
inline constexpr char kEcdsaSha512SignatureUri[] = "http://www.w3.org/2001/04/xmldsig-more#ecdsa-sha512";

// The base64 transform decodes the referenced content before it is digested.
inline constexpr char kBase64TransformUri[] = "http://www.w3.org/2000/09/xmldsig#base64";
inline constexpr char kMd5DigestUri[] = "http://www.w3.org/2001/04/xmldsig-more#md5";

// Inclusive canonicalization, versions 1.0 and 1.1; the WithComments variants keep comments in the
// canonical text, and the others drop them.
inline constexpr char kCanonicalXmlUri[] = "http://www.w3.org/TR/2001/REC-xml-c14n-20010315";
inline constexpr char kCanonicalXmlWithCommentsUri[] = "http://www.w3.org/TR/2001/REC-xml-c14n-20010315#WithComments";
inline constexpr char kCanonicalXml11Uri[] = "http://www.w3.org/2006/12/xml-c14n11";
inline constexpr char kCanonicalXml11WithCommentsUri[] = "http://www.w3.org/2006/12/xml-c14n11#WithComments";
// Also the namespace of its InclusiveNamespaces element.
inline constexpr char kExclusiveCanonicalXmlUri[] = "http://www.w3.org/2001/10/xml-exc-c14n#";
inline constexpr char kExclusiveCanonicalXmlWithCommentsUri[] = "http://www.w3.org/2001/10/xml-exc-c14n#WithComments";

// Commitment type identifiers from the XAdES URI space.
inline constexpr char kProofOfApprovalUri[] = "http://uri.etsi.org/01903#ProofOfApproval";
inline constexpr char kProofOfReceiptUri[] = "http://uri.etsi.org/01903#ProofOfReceipt";
// The Type a Reference carries when it points at the XAdES SignedProperties element.
inline constexpr char kSignedPropertiesTypeUri[] = "http://uri.etsi.org/01903#SignedProperties";

// MIME types a reference's content may be described with.
inline constexpr char kXmlMimeType[] = "text/xml";
inline constexpr char kOctetStreamMimeType[] = "application/octet-stream";
