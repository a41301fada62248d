// The store keeps the token modules p11-kit loads until the process's use of the store ends,
// which a fuzzer's process never says: what p11-kit holds for them is not a leak of one input.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:libp11-kit.so\n";
}
