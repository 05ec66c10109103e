// A scratch folder for the tests of the file operations, its names in
// UTF-8 as the operations take them.
#pragma once

#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <string_view>

namespace testing_support {

class Folder {
 public:
  Folder() {
    std::random_device seed;
    for (;;) {
      path_ = std::filesystem::temp_directory_path() / ("fontconv-files-test-" + std::to_string(seed()));
      if (std::filesystem::create_directory(path_)) return;
    }
  }
  ~Folder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  std::filesystem::path native(std::string_view name) const { return path_ / name; }
  // The name as the file operations take it.
  std::string file(std::string_view name) const {
    const std::u8string text = native(name).u8string();
    return std::string(text.begin(), text.end());
  }
  void write(std::string_view name, std::string_view bytes) const {
    std::ofstream(native(name), std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  bool exists(std::string_view name) const { return std::filesystem::exists(native(name)); }
  // What the file holds, or nothing when it is not there.
  std::optional<std::string> read(std::string_view name) const {
    std::ifstream in(native(name), std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  std::filesystem::path path_;
};

}  // namespace testing_support
