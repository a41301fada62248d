/*
 * Writes a whole text through a WholeFileWriter, committing only after every byte went in, and
 * reads a file's bytes in one pass.
 */
#include "platform/whole_files.h"

#include <fstream>
#include <iterator>

WholeFileWriter::Outcome writeWholeFile(const std::filesystem::path& target, std::string_view content,
                                        WholeFileWriter::Mode mode, FileAccess access) {
  WholeFileWriter writer(target, mode, access);
  // On a failed write nothing is committed; the writer's destructor removes the temporary.
  return writer.write(content) ? writer.commit() : WholeFileWriter::Outcome::Failed;
}

bool readWholeFile(const std::filesystem::path& path, std::string& content) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // Reaching the end sets eof and fail, which is normal; only bad() means a read error. An empty
  // file gives true and empty content.
  return !in.bad();
}
