// Random bytes from the platform's cryptographic generator.
#pragma once

#include <cstddef>

// False when the generator gives none.
bool fillWithRandomBytes(unsigned char* bytes, std::size_t count);
