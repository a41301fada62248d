// Digests of the hash algorithms the signatures use, from the platform's cryptography.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/hash_algorithms.h"

// The digest of `length` bytes; empty when the platform cannot make it.
std::vector<unsigned char> digestOf(const HashAlgorithm& hash, const void* data, std::size_t length);
