// The table of whole runs that the transcript tests share: each case sets up
// a scratch folder, pipes the answers in, and compares the transcript, the
// exit status and every file left in the folder, byte for byte.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/program_runner.h"

namespace testing_support {


using Entries = std::map<std::string, std::string>;

inline std::string lines(std::initializer_list<std::string_view> texts) {
  std::string out;
  for (const std::string_view text : texts) {
    out += text;
    out += "\r\n";
  }
  return out;
}

// PF bytes that differ from glyph to glyph and row to row.
inline std::string pf_bytes(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
  return bytes;
}

inline std::string u16le(std::size_t value) {
  return {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}

// The FNT a PF converts to, spelled out field by field.
inline std::string fnt_of(const std::string& pf) {
  const std::size_t height = pf.size() / 256;
  std::string fnt(1, '\x03');
  fnt += std::string(11, '\0');
  fnt += u16le(1) + u16le(height) + u16le(8) + u16le(8) + u16le(0);
  for (std::size_t code = 0; code < 256; ++code) fnt += u16le(534 + code * height);
  return fnt + pf;
}

struct Case {
  std::string name;
  std::function<void(const ScratchFolder&)> setup;
  std::string answers;
  std::string transcript;
  int status;
  Entries after;
  RunOptions options = {};
  // The FIFO the setup made and the bytes written into it during the run.
  std::optional<std::pair<std::string, std::string>> fifo = std::nullopt;
  // The FIFO the setup made, read to its end during the run, and what it got.
  std::optional<std::pair<std::string, std::string>> drained = std::nullopt;
};

inline void run_cases(const char* program, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ScratchFolder folder;
    c.setup(folder);
    std::optional<FifoWriter> writer;
    if (c.fifo) writer.emplace(folder.file(c.fifo->first), c.fifo->second);
    std::optional<FifoReader> reader;
    if (c.drained) reader.emplace(folder.file(c.drained->first));
    const RunResult result = run_piped(program, folder, c.answers, c.options);
    writer.reset();
    if (reader) {
      EXPECT_EQ(reader->bytes(), c.drained->second);
    }
    if (!c.options.closed_output) {
      EXPECT_EQ(result.output, c.transcript);
    }
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(folder.entries(), c.after);
  }
}

inline constexpr std::size_t kBound = 4096;  // the most bytes an answer keeps

inline const std::string kPackPrompts = "Enter PF font file name: font\r\nEnter FNT file name: \r\n";

inline std::function<void(const ScratchFolder&)> with_pf(std::size_t size) {
  return [size](const ScratchFolder& folder) { folder.write("font.pf", pf_bytes(size)); };
}

inline Case pack_size(std::size_t size, bool warning) {
  const std::string pf = pf_bytes(size);
  return {"PF of " + std::to_string(size) + " bytes",
          with_pf(size),
          "font\n\n",
          kPackPrompts + "\r\n" +
              (warning ? lines({"Warning: Font file size does not look like the typical PF!"}) : "") +
              lines({"Creating 8x" + std::to_string(size / 256) + " font...", "Write successful!", ""}),
          0,
          {{"font.pf", pf}, {"font.fnt", fnt_of(pf)}}};
}

// Glyph records at chosen places of an FNT.
inline std::string fnt_with(char height, char width, std::initializer_list<std::pair<int, std::string>> glyphs,
                     std::size_t size) {
  std::string fnt(size, '\0');
  fnt[0] = 3;
  fnt[14] = height;
  fnt[16] = width;
  std::size_t at = 534;
  for (const auto& [code, record] : glyphs) {
    fnt.replace(22 + 2 * static_cast<std::size_t>(code), 2, u16le(at));
    fnt.replace(at, record.size(), record);
    at += record.size();
  }
  return fnt;
}

inline const std::string kUnpackPrompts = "Enter FNT file name: font\r\nEnter PF font file name: \r\n";


}  // namespace testing_support
