// Runs the built programs in scratch folders and looks at what they leave.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace testing_support {

inline constexpr const char* kFontpack = FONTPACK_PATH;
inline constexpr const char* kFontunpack = FONTUNPACK_PATH;

// A new empty folder, removed with everything in it when dropped.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string file(std::string_view name) const { return path_ + "/" + std::string(name); }
  void write(std::string_view name, std::string_view bytes) const;
  void symlink(std::string_view name, std::string_view target) const;
  void hard_link(std::string_view name, std::string_view existing) const;
  void make_folder(std::string_view name) const;

  // Every entry by name: a file's bytes, "-> target" for a link, "<dir>"
  // for a folder.
  std::map<std::string, std::string> entries() const;

 private:
  std::string path_;
};

struct RunResult {
  std::string output;  // standard output
  int status = -1;     // exit status, or -1 when ended by a signal
};

// Runs the program in `folder` with `input` as standard input, a pipe.
RunResult run_piped(const char* program, const ScratchFolder& folder, std::string_view input);

std::string read_file(const std::string& path);

}  // namespace testing_support
