// The manual pages quote the programs' messages and prompts exactly as the
// programs print them, no more and no fewer, and the README's table of
// messages lists every error and warning the same way; the README's
// session and the pages' examples show what the programs print when run
// on the sample font with the answers shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "dialogue/messages.h"
#include "fontpack/messages.h"
#include "fontunpack/messages.h"
#include "tests/program_runner.h"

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

// A run as a document shows it: the program, and the lines it prints with
// the answers after the prompts, without the empty lines at its end.
struct Session {
  std::string program;
  std::vector<std::string> lines;
};

void drop_empty_end(std::vector<std::string>& lines) {
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
}

// The runs among a document's example lines: each "$ PROGRAM" starts one,
// and a "$" alone ends the last.
std::vector<Session> sessions(const std::vector<std::string>& lines) {
  std::vector<Session> found;
  bool in_session = false;
  for (const std::string& line : lines) {
    if (line.rfind('$', 0) == 0) {
      in_session = line.size() > 2;
      if (in_session) found.push_back({line.substr(2), {}});
    } else if (in_session) {
      found.back().lines.push_back(line);
    }
  }
  for (Session& session : found) drop_empty_end(session.lines);
  return found;
}

// The first indented block under the README's "A session", unindented.
std::vector<Session> readme_sessions(const char* path) {
  std::ifstream in(path);
  EXPECT_TRUE(in.good()) << path;
  std::vector<std::string> block;
  std::string line;
  bool in_section = false;
  while (std::getline(in, line)) {
    if (line.rfind("## ", 0) == 0) in_section = line == "## A session";
    if (!in_section) continue;
    if (line.rfind("    ", 0) == 0) {
      block.push_back(line.substr(4));
    } else if (!line.empty() && !block.empty()) {
      break;
    } else if (!block.empty()) {
      block.push_back("");
    }
  }
  return sessions(block);
}

// The text lines of a page's EXAMPLE section, as the page shows them.
std::vector<Session> page_sessions(const char* path) {
  std::ifstream in(path);
  EXPECT_TRUE(in.good()) << path;
  std::vector<std::string> example;
  std::string line;
  bool in_example = false;
  while (std::getline(in, line)) {
    if (line.rfind(".SH", 0) == 0) in_example = line == ".SH EXAMPLE";
    if (in_example && line.rfind('.', 0) != 0) example.push_back(shown(line));
  }
  return sessions(example);
}

// The answer a session's line gives after the prompt, which a document
// shows without its last space when nothing follows it.
std::string answer(const Session& session, std::string_view prompt) {
  const std::string shown_prompt(prompt.substr(0, prompt.find_last_not_of(' ') + 1));
  for (const std::string& line : session.lines) {
    if (line.rfind(shown_prompt, 0) != 0) continue;
    const std::string rest = line.substr(shown_prompt.size());
    return rest.empty() ? rest : rest.substr(rest.find_first_not_of(' '));
  }
  ADD_FAILURE() << "$ " << session.program << " shows no \"" << shown_prompt << "\"";
  return "";
}

// What the program prints for the session's answers, in the folder, as a
// document shows it: lines without their CR LF and the spaces at their
// ends, without the empty lines at the end.
std::vector<std::string> printed(const Session& session, const testing_support::ScratchFolder& folder) {
  const bool pack = session.program == "fontpack";
  EXPECT_TRUE(pack || session.program == "fontunpack") << "$ " << session.program;
  const dialogue::FontConversionKind& kind = pack ? fontpack::kKind : fontunpack::kKind;
  const std::string answers = answer(session, kind.input_prompt) + "\n" + answer(session, kind.output_prompt) + "\n";
  const auto run = testing_support::run_piped(pack ? testing_support::kFontpack : testing_support::kFontunpack,
                                              folder, answers);
  EXPECT_EQ(run.status, 0) << "$ " << session.program;
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < run.output.size();) {
    auto end = run.output.find("\r\n", start);
    if (end == std::string::npos) end = run.output.size();
    std::string text = run.output.substr(start, end - start);
    text.erase(text.find_last_not_of(' ') + 1);
    lines.push_back(text);
    start = end + 2;
  }
  drop_empty_end(lines);
  return lines;
}

// The document's sessions run one after the other in a folder holding the
// sample font, and its FNT made beforehand.
void expect_printed_as_shown(const char* document, const std::vector<Session>& shown_sessions) {
  SCOPED_TRACE(document);
  ASSERT_FALSE(shown_sessions.empty()) << document << " shows no session";
  testing_support::ScratchFolder folder;
  folder.write("font.pf", testing_support::read_file(SAMPLE_FONT));
  ASSERT_EQ(testing_support::run_piped(testing_support::kFontpack, folder, "font\n\n").status, 0);
  for (const Session& session : shown_sessions) {
    EXPECT_EQ(printed(session, folder), session.lines) << "$ " << session.program;
  }
}

TEST(Readme, SessionIsWhatTheProgramsPrint) {
  const std::vector<Session> shown_sessions = readme_sessions(README_PATH);
  ASSERT_EQ(shown_sessions.size(), 2u);
  EXPECT_EQ(shown_sessions[0].program, "fontpack");
  EXPECT_EQ(shown_sessions[1].program, "fontunpack");
  expect_printed_as_shown(README_PATH, shown_sessions);
}

TEST(ManualPages, ExamplesAreWhatTheProgramsPrint) {
  for (const auto& [page, program] : {std::pair{FONTPACK_PAGE, "fontpack"}, std::pair{FONTUNPACK_PAGE, "fontunpack"}}) {
    const std::vector<Session> shown_sessions = page_sessions(page);
    ASSERT_EQ(shown_sessions.size(), 1u) << page;
    EXPECT_EQ(shown_sessions[0].program, program) << page;
    expect_printed_as_shown(page, shown_sessions);
  }
}

}  // namespace
