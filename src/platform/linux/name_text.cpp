/*
 * Turns an X509_NAME into text. Each attribute value is converted to UTF-8 by OpenSSL, and then
 * every byte that XML 1.0 cannot carry is escaped as a backslash and two hex digits. x500NameText
 * adds keys, separators and quoting for each entry, while simpleDisplayName returns one bare
 * value. Both go through utf8Of, so their escaping is identical.
 */
#include "platform/linux/name_text.h"

#include <openssl/objects.h>

#include <string_view>

#include "encoding/utf8.h"

namespace {

struct AttributeKey {
  int nid;
  const char* key;
};

// Short keys for the common attributes; any attribute not listed here is written by keyOf as
// "OID." and its dotted number.
constexpr AttributeKey kAttributeKeys[] = {
    {NID_commonName, "CN"},       {NID_localityName, "L"},        {NID_organizationName, "O"},
    {NID_organizationalUnitName, "OU"}, {NID_countryName, "C"},   {NID_stateOrProvinceName, "S"},
    {NID_surname, "SN"},          {NID_pkcs9_emailAddress, "E"},  {NID_streetAddress, "STREET"},
    {NID_title, "T"},             {NID_givenName, "G"},           {NID_initials, "I"},
    {NID_domainComponent, "DC"},
};

std::string keyOf(const ASN1_OBJECT* object) {
  const int nid = OBJ_obj2nid(object);
  for (const AttributeKey& attribute : kAttributeKeys) {
    if (attribute.nid == nid) return attribute.key;
  }
  char dotted[128];
  const int length = OBJ_obj2txt(dotted, sizeof dotted, object, 1);
  // OBJ_obj2txt reports the full length it needed, so a dotted form of 128 bytes or more, or one
  // that fails to print, becomes "OID.?" rather than a cut-off number.
  if (length <= 0 || static_cast<std::size_t>(length) >= sizeof dotted) return "OID.?";
  return std::string("OID.") + dotted;
}

// The length of the UTF-8 sequence at the start of `text` when it is a character XML 1.0
// can carry; 0 when it is not (a control character, U+FFFE, U+FFFF, a surrogate, or not UTF-8).
std::size_t carriableLength(std::string_view text) {
  char32_t code = 0;
  const std::size_t length = decodeUtf8(text, code);
  // Below U+0020 only tab, line feed and carriage return pass; from U+0020 up everything passes
  // except U+FFFE and U+FFFF, and a zero length from decodeUtf8 rejects the sequence regardless.
  const bool carriable = code >= 0x20 ? code != 0xFFFE && code != 0xFFFF : code == '\t' || code == '\n' || code == '\r';
  return length > 0 && carriable ? length : 0;
}

// Every byte of what XML 1.0 cannot carry is written RFC 4514-style as a backslash and two
// hex digits, so that a name always fits into a well-formed document.
std::string carriableText(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  // A byte that does not begin a carriable character is escaped alone and the scan resumes at the
  // next byte: "a\x01b" becomes a\01b, while valid multi-byte characters are copied whole.
  while (!text.empty()) {
    const std::size_t length = carriableLength(text);
    if (length > 0) {
      result.append(text.substr(0, length));
      text.remove_prefix(length);
      continue;
    }
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const auto byte = static_cast<unsigned char>(text[0]);
    result += '\\';
    result += kDigits[byte >> 4];
    result += kDigits[byte & 0x0F];
    text.remove_prefix(1);
  }
  return result;
}

std::string utf8Of(const ASN1_STRING* value) {
  unsigned char* text = nullptr;
  const int length = ASN1_STRING_to_UTF8(&text, value);
  // A value OpenSSL cannot convert to UTF-8 yields an empty string, not an error.
  if (length < 0) return {};
  std::string result = carriableText({reinterpret_cast<const char*>(text), static_cast<std::size_t>(length)});
  OPENSSL_free(text);
  return result;
}

bool needsQuotes(std::string_view value) {
  if (value.empty()) return false;
  if (value.front() == ' ' || value.back() == ' ') return true;
  return value.find_first_of(",+=\"<>#;\n\r") != std::string_view::npos;
}

// Quotes inside are doubled: a"b becomes "a""b".
std::string quoted(std::string_view value) {
  std::string text = "\"";
  for (char c : value) {
    if (c == '"') text += '"';
    text += c;
  }
  return text + '"';
}

}  // namespace

std::string x500NameText(const X509_NAME* name) {
  std::string text;
  int previousSet = -1;
  for (int i = 0; i < X509_NAME_entry_count(name); ++i) {
    const X509_NAME_ENTRY* entry = X509_NAME_get_entry(name, i);
    const int set = X509_NAME_ENTRY_set(entry);
    // Entries with the same set index form one multi-valued component: for sets 0, 1, 1 the text
    // reads "C=PL, O=Org + OU=Unit".
    if (i > 0) text += set == previousSet ? " + " : ", ";
    previousSet = set;
    const std::string value = utf8Of(X509_NAME_ENTRY_get_data(entry));
    text += keyOf(X509_NAME_ENTRY_get_object(entry));
    text += '=';
    text += needsQuotes(value) ? quoted(value) : value;
  }
  return text;
}

std::string simpleDisplayName(const X509_NAME* name) {
  // The NIDs are tried in this order and only the first entry of the first present one is used;
  // its value is escaped like x500NameText's but never quoted.
  for (int nid : {NID_commonName, NID_organizationalUnitName, NID_organizationName, NID_pkcs9_emailAddress}) {
    const int index = X509_NAME_get_index_by_NID(name, nid, -1);
    if (index >= 0) return utf8Of(X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, index)));
  }
  return {};
}
