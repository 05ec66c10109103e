// The edit loop's policy, on a console whose events come as a script on a
// clock of its own.
#include "dialogue/console/edit_loop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

namespace dialogue::console {
namespace {

using namespace std::chrono_literals;
using lineeditor::DrawKind;
using lineeditor::Key;
using lineeditor::KeyKind;

// One event of the script, at its time since the start.
struct Scripted {
  Clock::duration at;
  ConsoleEvent event;
};

// The keys that type `text`, each character an Insert and CR an Enter.
std::vector<Key> keys_of(std::string_view text) {
  std::vector<Key> keys;
  for (const char c : text) {
    if (c == '\r' || c == '\n') keys.push_back(Key{KeyKind::Enter, static_cast<std::uint8_t>(c)});
    else keys.push_back(Key{KeyKind::Insert, static_cast<std::uint8_t>(c)});
  }
  return keys;
}

ConsoleEvent typed(std::string_view text) { return {ConsoleEvent::Kind::Keys, keys_of(text)}; }

// The reply to a question: a cursor position report and a device status
// report.
ConsoleEvent reply(std::size_t row, std::size_t column) {
  return {ConsoleEvent::Kind::Keys, {Key{KeyKind::CursorReport, 0, row, column}, Key{KeyKind::StatusReport}}};
}

// A cursor position report alone, as a terminal that leaves the status
// question unanswered replies.
ConsoleEvent report(std::size_t row, std::size_t column) {
  return {ConsoleEvent::Kind::Keys, {Key{KeyKind::CursorReport, 0, row, column}}};
}

struct Ended : std::runtime_error {
  explicit Ended(int signal_number) : std::runtime_error("ended"), signal(signal_number) {}
  int signal;
};

// Plays the script and notes what the loop does: "ask" at its time in
// milliseconds, "follow" for a drawing that moves to a row or up to one,
// "newline", "leave", "enter", "stop", "end".
class ScriptedConsole final : public EditConsole {
 public:
  explicit ScriptedConsole(std::deque<Scripted> script, Clock::duration settle = 300ms)
      : script_(std::move(script)), settle_(settle) {}

  Clock::time_point now() const override { return now_; }
  ConsoleEvent next(std::optional<Clock::time_point> deadline) override {
    if (!script_.empty() && (!deadline || Clock::time_point(script_.front().at) <= *deadline)) {
      now_ = std::max(now_, Clock::time_point(script_.front().at));
      ConsoleEvent event = script_.front().event;
      script_.pop_front();
      // Resized, the console is 60 columns wide.
      if (event.kind == ConsoleEvent::Kind::Resize) width_ = 60;
      return event;
    }
    // Nothing more comes: the input has ended.
    if (!deadline) return {ConsoleEvent::Kind::HangUp};
    now_ = std::max(now_, *deadline);
    return {ConsoleEvent::Kind::Timeout};
  }
  void draw(const lineeditor::Drawing& drawing) override {
    for (const lineeditor::DrawOp& op : drawing) {
      if (op.kind == DrawKind::NewLine && drawing.size() == 1) log_.push_back("line break");
      if (op.kind == DrawKind::ToRow) log_.push_back("follow from row " + std::to_string(op.count));
      if (op.kind == DrawKind::Text) shown_ += op.text;
    }
  }
  lineeditor::ScreenSize size() override { return {width_, 24}; }
  void ask_cursor() override {
    log_.push_back("ask at " + std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(now_ - Clock::time_point()).count()));
  }
  Clock::duration settle_time() const override { return settle_; }
  void leave_raw() override { log_.push_back("leave"); }
  void enter_raw() override { log_.push_back("enter"); }
  void stop() override { log_.push_back("stop"); }
  [[noreturn]] void end_by(int signal_number) override { throw Ended(signal_number); }

  const std::vector<std::string>& log() const { return log_; }
  const std::string& shown() const { return shown_; }

 private:
  std::deque<Scripted> script_;
  Clock::duration settle_;
  Clock::time_point now_{};
  std::size_t width_ = 80;
  std::vector<std::string> log_;
  std::string shown_;
};

using Log = std::vector<std::string>;

TEST(EditLoop, KeysMakeTheAnswerAndWhatFollowsEnterIsTheNext) {
  ScriptedConsole console({{0ms, typed("ab")}, {10ms, typed("c\r\nde\r")}});
  AnswerEditor editor(console);
  EXPECT_EQ(editor.edit("P: ").text, "abc");
  // The LF of a CR LF belongs to the Enter before it.
  const Answer second = editor.edit("Q: ");
  EXPECT_EQ(second.text, "de");
  EXPECT_FALSE(second.failed);
  EXPECT_TRUE(console.log().empty());
}

TEST(EditLoop, TheEndOfInputFailsTheAnswer) {
  ScriptedConsole console({{0ms, typed("ab")}});
  AnswerEditor editor(console);
  const Answer answer = editor.edit("P: ");
  EXPECT_EQ(answer.text, "ab");
  EXPECT_TRUE(answer.failed);
  EXPECT_EQ(console.log(), Log{"leave"});
}

// A resize alone is asked about at once, one that follows another within
// the settle time once no other has come for it; each is followed from
// the row the newest question's reply gives.
TEST(EditLoop, AResizeIsFollowedFromTheNewestReply) {
  struct FollowCase {
    std::string name;
    std::deque<Scripted> script;
    Log log;
  };
  const ConsoleEvent resize{ConsoleEvent::Kind::Resize};
  const FollowCase cases[] = {
      {"one resize", {{100ms, resize}, {150ms, reply(5, 40)}, {500ms, typed("\r")}}, {"ask at 100", "follow from row 4", "line break"}},
      {"a drag: asked at its first resize, then after the last",
       {{100ms, resize},
        {300ms, resize},
        {320ms, reply(1, 1)},
        {500ms, resize},
        {850ms, reply(6, 40)},
        {900ms, typed("\r")}},
       {"ask at 100", "ask at 800", "follow from row 5", "line break"}},
      {"a drag whose first reply came: each reply followed",
       {{100ms, resize}, {110ms, reply(5, 40)}, {300ms, resize}, {650ms, reply(6, 40)}, {900ms, typed("\r")}},
       {"ask at 100", "follow from row 4", "ask at 600", "follow from row 5", "line break"}},
      {"a resize soon after the drawing that followed the last one settles",
       {{100ms, resize}, {350ms, reply(5, 40)}, {500ms, resize}, {850ms, reply(6, 40)}, {900ms, typed("\r")}},
       {"ask at 100", "follow from row 4", "ask at 800", "follow from row 5", "line break"}},
      {"no reply: followed a second after the question, without a place",
       {{100ms, resize}, {3000ms, typed("\r")}},
       {"ask at 100", "line break"}},
      {"a report with no status report after it is a key",
       {{100ms, resize},
        {450ms, {ConsoleEvent::Kind::Keys, {Key{KeyKind::CursorReport, 0, 0, 4}}}},
        {460ms, reply(5, 40)},
        {500ms, typed("\r")}},
       {"ask at 100", "follow from row 4", "line break"}},
      {"a key between the report and the status report: answered, with no place",
       {{100ms, resize},
        {150ms, {ConsoleEvent::Kind::Keys, {Key{KeyKind::CursorReport, 0, 5, 40}, Key{KeyKind::Home}, Key{KeyKind::StatusReport}}}},
        {500ms, typed("\r")}},
       {"ask at 100", "line break"}},
      {"a resize asked about where it is after too many in a row",
       [] {
         std::deque<Scripted> script;
         for (int i = 1; i <= 50; ++i) script.push_back({i * 100ms, {ConsoleEvent::Kind::Resize}});
         script.push_back({7000ms, typed("\r")});
         return script;
       }(),
       {"ask at 100", "ask at 4100", "ask at 5300", "line break"}},
      {"a resize while asked: asked again, the first reply stale",
       {{100ms, resize}, {450ms, resize}, {460ms, reply(1, 1)}, {800ms, reply(7, 40)}, {900ms, typed("\r")}},
       {"ask at 100", "ask at 450", "follow from row 6", "line break"}},
      {"a late reply to a question given up is a key",
       {{100ms, resize},
        {1450ms, reply(1, 1)},
        {1500ms, resize},
        {1860ms, reply(8, 40)},
        {1900ms, typed("\r")}},
       {"ask at 100", "ask at 1500", "follow from row 7", "line break"}},
      // A question given up is forgotten: a reply that never comes costs
      // one follow, not every one after it.
      {"a lost reply",
       {{100ms, resize}, {1500ms, resize}, {1850ms, reply(8, 40)}, {1900ms, typed("\r")}},
       {"ask at 100", "ask at 1500", "follow from row 7", "line break"}},
      // Seen to answer the cursor question alone, its report followed at
      // the deadline; from then on a lone report is its reply, followed at
      // once, and one that no question explains is a key.
      {"a terminal that leaves the status question unanswered",
       {{100ms, resize},
        {450ms, report(5, 40)},
        {1500ms, resize},
        {1850ms, report(6, 40)},
        {1860ms, report(1, 1)},
        {1900ms, typed("\r")}},
       {"ask at 100", "follow from row 4", "ask at 1500", "follow from row 5", "line break"}},
  };
  for (const FollowCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedConsole console(c.script);
    AnswerEditor editor(console);
    // The prompt fills two rows of 80 columns, and two of 60 reflowed,
    // the cursor at column 40 of the second.
    EXPECT_EQ(editor.edit(std::string(100, 'p')).text, "");
    EXPECT_EQ(console.log(), c.log);
  }
}

// While a resize settles, characters typed at the end show at once, also
// those held for a question that a resize made stale; other keys, and
// characters after them, wait for the drawing that follows.
TEST(EditLoop, KeysWhileAResizeSettles) {
  const ConsoleEvent resize{ConsoleEvent::Kind::Resize};
  const ConsoleEvent left{ConsoleEvent::Kind::Keys, {Key{KeyKind::Left}}};
  const std::deque<Scripted> scripts[] = {
      {{0ms, typed("ab")}, {50ms, resize}, {100ms, resize}, {150ms, typed("c")}, {160ms, left}, {170ms, typed("X")},
       {200ms, typed("\r")}},
      {{0ms, typed("ab")}, {50ms, resize}, {70ms, typed("c")}, {100ms, resize}, {160ms, left}, {170ms, typed("X")},
       {200ms, typed("\r")}},
  };
  for (const std::deque<Scripted>& script : scripts) {
    ScriptedConsole console(script, 300ms);
    AnswerEditor editor(console);
    EXPECT_EQ(editor.edit("P: ").text, "abXc");
    EXPECT_NE(console.shown().find("abc"), std::string::npos) << "c shows before the follow";
  }
}

TEST(EditLoop, StopsAndEnds) {
  struct SignalCase {
    std::string name;
    std::deque<Scripted> script;
    Log log;
    int ended_by = 0;
  };
  const SignalCase cases[] = {
      // Continued, the drawing starts on a fresh row where the cursor is
      // not at a row's start.
      {"a stop",
       {{0ms, typed("ab")}, {10ms, {ConsoleEvent::Kind::Stop}}, {20ms, reply(3, 7)}, {30ms, typed("\r")}},
       {"leave", "stop", "enter", "ask at 10", "line break", "line break"}},
      {"a continue after a stop from outside",
       {{0ms, typed("ab")}, {10ms, {ConsoleEvent::Kind::Continue}}, {20ms, reply(3, 0)}, {30ms, typed("\r")}},
       {"enter", "ask at 10", "line break"}},
      {"an end", {{0ms, typed("ab")}, {10ms, {ConsoleEvent::Kind::End, {}, 15}}}, {"leave"}, 15},
      // The stop waits a little for the reply to the question asked, and
      // no longer: it acts at once.
      {"a stop while asked",
       {{0ms, {ConsoleEvent::Kind::Resize}},
        {400ms, {ConsoleEvent::Kind::Stop}},
        {5000ms, reply(3, 0)},
        {5010ms, reply(3, 0)},
        {5020ms, typed("\r")}},
       {"ask at 0", "leave", "stop", "enter", "ask at 600", "line break"}},
      // The reply to the question before the stop went to the shell: the
      // one after it is the reply, followed at once, from a fresh row.
      {"a reply lost across a stop",
       {{0ms, {ConsoleEvent::Kind::Resize}},
        {400ms, {ConsoleEvent::Kind::Stop}},
        {650ms, reply(3, 5)},
        {700ms, typed("\r")}},
       {"ask at 0", "leave", "stop", "enter", "ask at 600", "line break", "line break"}},
  };
  for (const SignalCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedConsole console(c.script, 300ms);
    AnswerEditor editor(console);
    int ended_by = 0;
    try {
      editor.edit("P: ");
    } catch (const Ended& ended) {
      ended_by = ended.signal;
    }
    EXPECT_EQ(ended_by, c.ended_by);
    EXPECT_EQ(console.log(), c.log);
  }
}

}  // namespace
}  // namespace dialogue::console
