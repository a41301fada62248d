// The namespaces, algorithms and commitment types the engine writes and accepts.
#pragma once

inline constexpr char kDsigNamespace[] = "http://www.w3.org/2000/09/xmldsig#";
inline constexpr char kXadesNamespace[] = "http://uri.etsi.org/01903/v1.3.2#";
inline constexpr char kXadesPrefix[] = "xades";

inline constexpr char kSha1DigestUri[] = "http://www.w3.org/2000/09/xmldsig#sha1";
inline constexpr char kRsaSha1SignatureUri[] = "http://www.w3.org/2000/09/xmldsig#rsa-sha1";
inline constexpr char kCanonicalXmlUri[] = "http://www.w3.org/TR/2001/REC-xml-c14n-20010315";

inline constexpr char kProofOfApprovalUri[] = "http://uri.etsi.org/01903#ProofOfApproval";
inline constexpr char kProofOfReceiptUri[] = "http://uri.etsi.org/01903#ProofOfReceipt";
inline constexpr char kSignedPropertiesTypeUri[] = "http://uri.etsi.org/01903#SignedProperties";
