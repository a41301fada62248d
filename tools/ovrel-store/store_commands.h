// The store tool's commands. Each prints its own one-line error and returns the exit status.
#pragma once

#include <filesystem>

struct StoreOptions {
  std::filesystem::path directory;
  bool passwordFromStandardInput = false;
};

int importCertificateAndKey(const StoreOptions& options, const std::filesystem::path& certificateFile,
                            const std::filesystem::path& keyFile);
int importPkcs12(const StoreOptions& options, const std::filesystem::path& pkcs12File);
int listStore(const StoreOptions& options);
int removeEntry(const StoreOptions& options, int number);
