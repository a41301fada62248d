/*
 * These are the default allocation functions behind the seam: plain malloc and free.
 */
#include "certs/byte_allocation.h"

#include <cstdlib>

void* allocateBytes(std::size_t size) { return std::malloc(size); }

void releaseBytes(void* block) { std::free(block); }
