// The digest methods of XML-Signature references and XAdES certificate digests, by URI.
#pragma once

#include <openssl/evp.h>

#include <string>

// Null for a method that is unknown or too weak to check a signature by (MD5).
const EVP_MD* digestMethodNamed(const std::string& uri);
