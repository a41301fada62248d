/*
 * Decides qualified status from the first two certificates of a chain and the trusted list's
 * services. isQualified looks for a service that grants qualified CA status and whose certificate
 * equals the issuer. It then reads the signer's QCStatements extension as nested ASN.1 sequences
 * and collects each statement's OID in dotted form. The signer passes with QcCompliance, plus
 * either QcSSCD in its own certificate or the QSCD qualifier on the matched service.
 */
#include "validation/qualified_status.h"

#include <algorithm>
#include <string>

namespace {

constexpr char kQcCompliance[] = "0.4.0.1862.1.1";
constexpr char kQcSscd[] = "0.4.0.1862.1.4";

struct SequenceFree {
  // Frees the stack together with every ASN1_TYPE it holds.
  void operator()(ASN1_SEQUENCE_ANY* sequence) const { sk_ASN1_TYPE_pop_free(sequence, ASN1_TYPE_free); }
};
using SequencePtr = std::unique_ptr<ASN1_SEQUENCE_ANY, SequenceFree>;

SequencePtr sequenceOf(const unsigned char* der, long length) {
  return SequencePtr(d2i_ASN1_SEQUENCE_ANY(nullptr, &der, length));
}

// The statement identifiers of the certificate's QCStatements extension (RFC 3739): each
// statement a SEQUENCE whose first element is its OID.
std::vector<std::string> qcStatementsOf(X509* certificate) {
  std::vector<std::string> identifiers;
  const int index = X509_get_ext_by_NID(certificate, NID_qcStatements, -1);
  // No extension means no statements, so the signer is then not qualified.
  if (index < 0) return identifiers;
  const ASN1_OCTET_STRING* value = X509_EXTENSION_get_data(X509_get_ext(certificate, index));
  const SequencePtr statements = sequenceOf(ASN1_STRING_get0_data(value), ASN1_STRING_length(value));
  for (int i = 0; statements && i < sk_ASN1_TYPE_num(statements.get()); ++i) {
    const ASN1_TYPE* statement = sk_ASN1_TYPE_value(statements.get(), i);
    // Statements that are not sequences, or whose first element is no OID, are skipped rather than
    // failing the whole extension.
    if (statement->type != V_ASN1_SEQUENCE) continue;
    const ASN1_STRING* content = statement->value.sequence;
    const SequencePtr parts = sequenceOf(ASN1_STRING_get0_data(content), ASN1_STRING_length(content));
    if (!parts || sk_ASN1_TYPE_num(parts.get()) < 1 || sk_ASN1_TYPE_value(parts.get(), 0)->type != V_ASN1_OBJECT) continue;
    // A final argument of 1 makes OBJ_obj2txt write the OID in dotted digits, the same form as the
    // constants above.
    char text[80];
    if (OBJ_obj2txt(text, sizeof text, sk_ASN1_TYPE_value(parts.get(), 0)->value.object, 1) > 0) identifiers.emplace_back(text);
  }
  return identifiers;
}

bool has(const std::vector<std::string>& values, const std::string& value) {
  return std::find(values.begin(), values.end(), value) != values.end();
}

}  // namespace

bool isQualified(const std::vector<X509Ptr>& chain, const std::vector<TrustedService>& services) {
  // The issuer is the second entry, so a chain holding only the signer cannot be qualified.
  if (chain.size() < 2) return false;
  X509* signer = chain[0].get();
  X509* issuer = chain[1].get();
  const auto service = std::find_if(services.begin(), services.end(), [&](const TrustedService& candidate) {
    return isGrantedQualifiedCa(candidate) && X509_cmp(candidate.certificate.get(), issuer) == 0;
  });
  // Only the first matching service is used, so its qualifiers alone decide the SSCD case.
  if (service == services.end()) return false;
  const std::vector<std::string> statements = qcStatementsOf(signer);
  return has(statements, kQcCompliance) && (has(statements, kQcSscd) || has(service->qualifiers, kWithQscdQualifier));
}
