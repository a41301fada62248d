// The one allocation the certificate choice makes for its caller's copy, behind a link-time
// seam: a test build of the plugin links a version that can be told to fail.
#pragma once

#include <cstddef>

void* allocateBytes(std::size_t size);
void releaseBytes(void* block);
