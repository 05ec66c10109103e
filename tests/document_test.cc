// The manual pages quote the programs' messages and prompts exactly as the
// programs print them, no more and no fewer, and the README's table of
// messages lists every error and warning the same way.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "dialogue/messages.h"
#include "fontpack/messages.h"
#include "fontunpack/messages.h"

namespace {

using Texts = std::set<std::string>;

// The text a line of the page shows, for the escapes the pages use.
std::string shown(std::string line) {
  const std::pair<std::string, std::string> escapes[] = {{"\\(aq", "'"}, {"\\-", "-"}, {"\\&", ""}, {"\\e", "\\"}};
  for (const auto& [escape, text] : escapes) {
    for (auto at = line.find(escape); at != std::string::npos; at = line.find(escape, at + text.size())) {
      line.replace(at, escape.size(), text);
    }
  }
  return line;
}

struct Page {
  Texts diagnostics;  // the bold tag of every item under DIAGNOSTICS
  Texts prompts;      // every quoted bold text of the form .RB \(lq "..." \(rq
};

Page read_page(const char* path) {
  std::ifstream in(path);
  EXPECT_TRUE(in.good()) << path;
  Page page;
  std::string line;
  std::string previous;
  bool in_diagnostics = false;
  while (std::getline(in, line)) {
    if (line.rfind(".SH", 0) == 0) in_diagnostics = line == ".SH DIAGNOSTICS";
    if (in_diagnostics && previous.rfind(".TP", 0) == 0 && line.rfind(".B ", 0) == 0) {
      page.diagnostics.insert(shown(line.substr(3)));
    }
    const std::string prompt_start = ".RB \\(lq \"";
    if (line.rfind(prompt_start, 0) == 0) {
      const auto end = line.find('"', prompt_start.size());
      page.prompts.insert(shown(line.substr(prompt_start.size(), end - prompt_start.size())));
    }
    previous = line;
  }
  return page;
}

Texts shared_messages() {
  namespace m = dialogue::messages;
  return {m::not_found("NAME"), m::output_is_input("NAME"), m::cannot_create("NAME"), m::cannot_read("NAME"),
          m::cannot_write("NAME"), std::string(m::kCannotReadAnswer)};
}

// The errors and warnings each program prints besides the shared ones.
Texts fontpack_problems() { return {std::string(fontpack::kUntypicalSize), std::string(fontpack::kTooLarge)}; }
Texts fontunpack_problems() { return {std::string(fontunpack::kNotAFont), fontunpack::truncated("N")}; }

TEST(ManualPages, FontpackQuotesEveryMessage) {
  Texts expected = shared_messages();
  expected.merge(fontpack_problems());
  expected.insert({fontpack::creating("H"), std::string(fontpack::kWritten)});
  const Page page = read_page(FONTPACK_PAGE);
  EXPECT_EQ(page.diagnostics, expected);
  EXPECT_EQ(page.prompts, (Texts{std::string(fontpack::kKind.input_prompt), std::string(fontpack::kKind.output_prompt)}));
}

TEST(ManualPages, FontunpackQuotesEveryMessage) {
  Texts expected = shared_messages();
  expected.merge(fontunpack_problems());
  expected.insert({fontunpack::creating("H", fontunpack::fixed_width("W")),
                   fontunpack::creating("H", fontunpack::kVariableWidth), std::string(fontunpack::kCreated)});
  const Page page = read_page(FONTUNPACK_PAGE);
  EXPECT_EQ(page.diagnostics, expected);
  EXPECT_EQ(page.prompts,
            (Texts{std::string(fontunpack::kKind.input_prompt), std::string(fontunpack::kKind.output_prompt)}));
}

// The first cell of every row of the table under the README's "Messages
// and exit statuses", without its backquotes, below the table's head.
Texts readme_messages(const char* path) {
  std::ifstream in(path);
  EXPECT_TRUE(in.good()) << path;
  Texts messages;
  std::string line;
  bool in_section = false;
  bool in_rows = false;
  while (std::getline(in, line)) {
    if (line.rfind("## ", 0) == 0) in_section = line == "## Messages and exit statuses";
    if (!in_section || line.rfind('|', 0) != 0) {
      in_rows = false;
      continue;
    }
    if (line.rfind("|---", 0) == 0) {
      in_rows = true;
      continue;
    }
    if (!in_rows) continue;
    std::string cell = line.substr(1, line.find('|', 1) - 1);
    cell.erase(0, std::min(cell.size(), cell.find_first_not_of(' ')));
    cell.erase(cell.find_last_not_of(' ') + 1);
    if (cell.size() >= 2 && cell.front() == '`' && cell.back() == '`') cell = cell.substr(1, cell.size() - 2);
    messages.insert(cell);
  }
  return messages;
}

TEST(Readme, ListsEveryErrorAndWarning) {
  Texts expected = shared_messages();
  expected.merge(fontpack_problems());
  expected.merge(fontunpack_problems());
  EXPECT_EQ(readme_messages(README_PATH), expected);
}

}  // namespace
