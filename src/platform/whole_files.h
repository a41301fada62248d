// The one way the tools, the store and the host write and read files. A file is written whole
// or not at all: through a unique temporary file beside the target, flushed to disk, which
// commit() then either moves over the target (Replace: outputs, manifests) or gives the
// target's name only when no file has it (CreateNew: an existing name is never overwritten, so
// that two imports at once both keep their keys). Not committed, the temporary goes with the
// writer.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

enum class FileAccess {
  OwnerOnly,  // keys: read and written by the user alone
  AsUsual,    // everything else: as the user's file-creation mask allows
};

class WholeFileWriter {
 public:
  enum class Mode { Replace, CreateNew };
  enum class Outcome { Written, NameTaken, Failed };

  WholeFileWriter(std::filesystem::path target, Mode mode, FileAccess access);
  ~WholeFileWriter();
  WholeFileWriter(const WholeFileWriter&) = delete;
  WholeFileWriter& operator=(const WholeFileWriter&) = delete;

  // False once anything failed; nothing is then committed.
  bool write(std::string_view piece);
  Outcome commit();

 private:
  struct Temporary;  // the platform's open temporary file
  std::filesystem::path target;
  Mode mode;
  Temporary* temporary;
  bool failed = false;
};

// The whole of `content` as `target`, in one step.
WholeFileWriter::Outcome writeWholeFile(const std::filesystem::path& target, std::string_view content,
                                        WholeFileWriter::Mode mode, FileAccess access);

// The file's bytes; false when it cannot be read.
bool readWholeFile(const std::filesystem::path& path, std::string& content);
