// An ETSI TS 119 612 trusted list: the trust services it lists, each with its certificate,
// type, status and qualifiers, read only once the list's own signature has verified with the
// certificate the caller trusts for it.
#pragma once

#include <string>
#include <vector>

#include "validation/pki_handles.h"

struct TrustedService {
  X509Ptr certificate;
  std::string type;                     // ServiceTypeIdentifier
  std::string status;                   // ServiceStatus
  std::vector<std::string> qualifiers;  // the Qualifier URIs of its extensions
};

inline constexpr char kQualifiedCaServiceType[] = "http://uri.etsi.org/TrstSvc/Svctype/CA/QC";
inline constexpr char kGrantedStatus[] = "http://uri.etsi.org/TrstSvc/TrustedList/Svcstatus/granted";
inline constexpr char kWithQscdQualifier[] = "http://uri.etsi.org/TrstSvc/TrustedList/SvcInfoExt/QCWithSSCD";

// The services of the list at `path`, whose enveloped signature must verify with `signer`'s
// key (every reference and the value); a usage failure naming what is wrong otherwise.
std::vector<TrustedService> readTrustedList(const std::string& path, X509* signer);

// Whether the service is a qualified CA service with status granted.
bool isGrantedQualifiedCa(const TrustedService& service);
