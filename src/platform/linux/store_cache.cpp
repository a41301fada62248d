#include "platform/linux/store_cache.h"

#include "platform/process_resources.h"

StoreCache& StoreCache::process() {
  static StoreCache cache;
  return cache;
}

// Reached at exit when nobody released the cache: the modules' own globals may be destroyed
// already, so finalising them now could crash; the process's end cleans up after them.
StoreCache::~StoreCache() {
  if (modules) modules->abandon();
}

std::shared_ptr<TokenModules> StoreCache::tokenModules() {
  const std::lock_guard<std::mutex> lock(modulesMutex);
  if (!modules || modules->failed()) modules = TokenModules::load();
  return modules;
}

void StoreCache::release() {
  {
    const std::lock_guard<std::mutex> lock(modulesMutex);
    modules.reset();
  }
  certificateFiles.clear();
  keyFiles.clear();
  certificates.clear();
}

std::shared_ptr<const KeyFile> KeyFile::read(std::vector<unsigned char> data) {
  auto file = std::make_shared<KeyFile>();
  file->data = std::move(data);
  file->decoding = decodePrivateKey(file->data, nullptr, file->plainKey);
  return file;
}

void releaseProcessResources() { StoreCache::process().release(); }
