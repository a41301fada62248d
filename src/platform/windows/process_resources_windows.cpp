#include "platform/process_resources.h"

// The system's cryptography keeps nothing of ours between calls.
void releaseProcessResources() {}
