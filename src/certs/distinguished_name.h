// Distinguished names in the platform's X.500 text form ("C=PL, O=Org, CN=Name": KEY=value
// components joined by ", ", most general first, a value holding separators written in
// double quotes with inner quotes doubled), and the two other forms the system needs.
#pragma once

#include <string>

// Reverses the order of the components in place, joining them with ", ", so that the most
// specific component comes first. Empty components are dropped. Result 0; 6 when the text
// holds no component (it is then left as it was).
int reverseNameOrder(std::string& text);

// The slash form: "/KEY=value" per component, with E, OID.2.5.4.5, S and SN written as
// Email, SN, ST and S. Result 0; 6 for an absent or empty text or a component without a key,
// an equals sign or a value (result untouched then).
int toSlashName(const char* text, std::string& result);
