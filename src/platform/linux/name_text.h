// Texts of a certificate's names, as the platform writes them (UTF-8). A character that XML
// 1.0 cannot carry is written as a backslash and the hex digits of each of its bytes ("\01").
#pragma once

#include <openssl/x509.h>

#include <string>

// "C=PL, O=Org, CN=Name": KEY=value in the certificate's order, joined by ", ", the parts of a
// multi-valued component joined by " + ". A value holding , + = " < > # ; a line break, or
// leading or trailing blanks is put in double quotes, its own quotes doubled.
std::string x500NameText(const X509_NAME* name);

// The first of CN, OU, O and E that the name holds; empty when it has none of them.
std::string simpleDisplayName(const X509_NAME* name);
