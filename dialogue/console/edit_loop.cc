#include "dialogue/console/edit_loop.h"

#include <algorithm>
#include <string>
#include <utility>

#include "dialogue/lineeditor/edit_session.h"

namespace dialogue::console {

using lineeditor::CursorPlace;
using lineeditor::DrawKind;
using lineeditor::EditSession;
using lineeditor::Key;
using lineeditor::KeyKind;
using lineeditor::ScreenSize;

bool AnswerEditor::take_replies(std::vector<Key>& keys, std::optional<CursorPlace>& reply) {
  bool newest_answered = false;
  std::vector<Key> left;
  for (const Key& key : keys) {
    if (cursor_only_ && key.kind == KeyKind::StatusReport) continue;
    if (cursor_only_ && key.kind == KeyKind::CursorReport && unanswered_ > 0) {
      if (--unanswered_ == 0) {
        reply = CursorPlace{key.row, key.column};
        newest_answered = true;
      }
      continue;
    }
    if (key.kind == KeyKind::StatusReport) {
      lone_report_.reset();
      std::optional<CursorPlace> place;
      if (report_) place = CursorPlace{report_->row, report_->column};
      report_.reset();
      // Replies come in the order of their questions: an older question's
      // reply, late, is stale, and only the newest's tells where the
      // cursor is now.
      if (unanswered_ > 0 && --unanswered_ == 0) {
        reply = place;
        newest_answered = true;
      }
      continue;
    }
    // A report that no status report follows was a key.
    report_.reset();
    if (key.kind == KeyKind::CursorReport) {
      report_ = key;
      if (unanswered_ > 0) lone_report_ = CursorPlace{key.row, key.column};
      continue;
    }
    left.push_back(key);
  }
  keys = std::move(left);
  return newest_answered;
}

std::optional<CursorPlace> AnswerEditor::reply_wait_over() {
  const bool unanswered = std::exchange(unanswered_, 0) > 0;
  if (!unanswered || !lone_report_) return std::nullopt;
  cursor_only_ = true;
  return std::exchange(lone_report_, std::nullopt);
}

void AnswerEditor::forget_questions() {
  unanswered_ = 0;
  report_.reset();
  lone_report_.reset();
}

void AnswerEditor::ask() {
  if (console_.now() >= last_deadline_) unanswered_ = 0;  // given up, as at the end of an answer
  console_.ask_cursor();
  ++unanswered_;
  last_deadline_ = console_.now() + kReplyWait;
  lone_report_.reset();
}

void AnswerEditor::await_replies_until(Clock::time_point deadline, bool stopping) {
  // A stop or an end that comes meanwhile acts at once; keys are kept, in
  // their order, for the answer they belong to.
  while (unanswered_ > 0 && console_.now() < deadline) {
    ConsoleEvent event = console_.next(deadline);
    std::optional<CursorPlace> reply;
    switch (event.kind) {
      case ConsoleEvent::Kind::Keys:
        take_replies(event.keys, reply);
        carried_.insert(carried_.end(), event.keys.begin(), event.keys.end());
        break;
      case ConsoleEvent::Kind::End:
        console_.leave_raw();
        console_.end_by(event.signal_number);
        break;
      case ConsoleEvent::Kind::Stop:
        if (stopping) break;
        console_.leave_raw();
        console_.stop();
        console_.enter_raw();
        break;
      case ConsoleEvent::Kind::Continue:
        if (!stopping) console_.enter_raw();
        break;
      case ConsoleEvent::Kind::HangUp:
        return;
      case ConsoleEvent::Kind::Resize:
      case ConsoleEvent::Kind::Timeout:
        break;
    }
  }
}

// One answer's editing. Each event has its method; a method that ends the
// answer returns it.
class AnswerEditor::Loop {
 public:
  Loop(AnswerEditor& editor, std::string_view prompt)
      : editor_(editor), console_(editor.console_), session_(prompt, editor.reflow_), size_(console_.size()) {
    console_.draw(session_.redraw(size_));
  }

  // What the console is waited for until: none while editing.
  std::optional<Clock::time_point> deadline() const {
    if (phase_ == Phase::Editing) return std::nullopt;
    return deadline_;
  }

  std::optional<Answer> on(ConsoleEvent& event) {
    switch (event.kind) {
      case ConsoleEvent::Kind::Keys:
        return on_keys(event.keys);
      case ConsoleEvent::Kind::Resize:
        on_resize();
        return std::nullopt;
      case ConsoleEvent::Kind::Timeout:
        return on_deadline();
      case ConsoleEvent::Kind::Stop:
        on_stop();
        return std::nullopt;
      case ConsoleEvent::Kind::Continue:
        on_continue();
        return std::nullopt;
      case ConsoleEvent::Kind::End:
        on_end(event.signal_number);
        return std::nullopt;
      case ConsoleEvent::Kind::HangUp:
        return on_hang_up();
    }
    return std::nullopt;
  }

 private:
  // Editing, or following a resize: letting it settle, then asking where
  // the cursor is and waiting for the reply until `deadline_`.
  enum class Phase { Editing, Settling, Asking };

  std::optional<Answer> on_keys(std::vector<Key>& keys) {
    std::optional<CursorPlace> place;
    const bool answered = editor_.take_replies(keys, place);
    // An LF right after the CR that ended the last answer belongs to the
    // same Enter, as a line pasted with CR LF ends.
    if (!keys.empty() && std::exchange(editor_.ended_by_cr_, false) && keys.front().kind == KeyKind::Enter &&
        keys.front().byte == '\n') {
      keys.erase(keys.begin());
    }
    if (phase_ == Phase::Editing) return apply(keys);
    hold(keys);
    if (answered && phase_ == Phase::Asking) return on_reply(place);
    return std::nullopt;
  }

  // A resize with no other, nor the drawing that followed one, in the
  // settle time before it is asked about at once. One that follows
  // another closely, as during a drag of the window's edge (which may
  // pause as long), is let settle first: a terminal multiplexer may tell
  // of such a size late, and a terminal may take the next size before a
  // drawing made meanwhile. A resize while the cursor is asked makes the
  // reply stale: the cursor is asked again.
  void on_resize() {
    const Clock::time_point at = console_.now();
    // A terminal that cuts its rows holds the cursor within each width.
    session_.resized(console_.size().width);
    const bool alone = !last_resize_ || at - *last_resize_ >= console_.settle_time();
    last_resize_ = at;
    // The resizes in a row are counted from the one alone that began them.
    if (alone) settles_ = 0;
    const bool too_many = ++settles_ > kMaxSettles;
    if (alone || too_many || console_.settle_time() == Clock::duration::zero()) {
      if (too_many) settles_ = 0;
      ask();
      return;
    }
    const bool was_asking = phase_ == Phase::Asking;
    phase_ = Phase::Settling;
    deadline_ = at + console_.settle_time();
    // The keys held for the stale reply are taken as those typed now.
    if (was_asking) hold(std::exchange(held_, {}));
  }

  // Keys while a resize is followed. Characters typed at the answer's end
  // are right at any width: they show at once while a resize settles.
  // Other keys, and all while the cursor is asked, wait for the drawing
  // that follows it.
  void hold(const std::vector<Key>& keys) {
    std::string typed;
    for (const Key& key : keys) {
      if (phase_ == Phase::Settling && held_.empty() && key.kind == KeyKind::Insert && session_.typing_at_end()) {
        typed += static_cast<char>(key.byte);
      } else {
        held_.push_back(key);
      }
    }
    if (!typed.empty()) console_.draw(session_.type_at_end(typed, console_.size().width));
  }

  // The newest question's reply: where the cursor is now, if the console
  // could tell.
  std::optional<Answer> on_reply(std::optional<CursorPlace> place) { return follow(place); }

  std::optional<Answer> on_deadline() {
    if (phase_ == Phase::Settling) {
      ask();
    } else if (phase_ == Phase::Asking) {
      // No reply came in time, or only the cursor position report.
      return follow(editor_.reply_wait_over());
    }
    return std::nullopt;
  }

  void on_stop() {
    leave_for_signal();
    console_.stop();
    resume();
  }

  void on_continue() { resume(); }

  // Ends the program by the signal: does not return.
  void on_end(int signal_number) {
    leave_for_signal();
    console_.end_by(signal_number);
  }

  Answer on_hang_up() {
    console_.leave_raw();
    return ended(true);
  }

  Answer ended(bool failed) {
    editor_.reflow_ = session_.reflow();
    return Answer{session_.editor().text(), false, failed};
  }

  // Applies keys up to an Enter, which ends the answer: the keys after it
  // are the next answer's.
  std::optional<Answer> apply(const std::vector<Key>& keys) {
    for (std::size_t i = 0; i < keys.size(); ++i) {
      if (!session_.apply(keys[i])) continue;
      editor_.ended_by_cr_ = keys[i].byte == '\r';
      editor_.carried_.insert(editor_.carried_.begin(), keys.begin() + static_cast<std::ptrdiff_t>(i) + 1, keys.end());
      console_.draw(session_.finish(size_));
      // No reply is left in the console's input when the answer ends.
      editor_.await_replies();
      return ended(false);
    }
    if (!keys.empty()) console_.draw(session_.redraw(size_));
    return std::nullopt;
  }

  void ask() {
    size_ = console_.size();
    editor_.ask();
    phase_ = Phase::Asking;
    deadline_ = editor_.last_deadline_;
  }

  // Where the cursor is now is known, or no reply came in time: the
  // drawing follows, then the keys held meanwhile.
  std::optional<Answer> follow(std::optional<CursorPlace> place) {
    if (resuming_) {
      if (place && place->column != 0) console_.draw({{DrawKind::NewLine}});
      console_.draw(session_.redraw(size_));
    } else {
      console_.draw(session_.follow(size_, place));
    }
    resuming_ = false;
    phase_ = Phase::Editing;
    if (last_resize_) last_resize_ = console_.now();
    return apply(std::exchange(held_, {}));
  }

  // Whoever stopped the program, the shell has had the console and set
  // its own modes, and it may have been resized meanwhile: editing goes on
  // in raw mode at its size now, from the start of a fresh line.
  void resume() {
    console_.enter_raw();
    editor_.forget_questions();
    session_.restart();
    resuming_ = true;
    ask();
  }

  // The shell starts a fresh line after a program it ran stops or ends by
  // a signal: the cursor goes to the answer's end for it.
  void leave_for_signal() {
    console_.draw(session_.redraw_at_end(size_));
    editor_.await_replies_until(std::min(editor_.last_deadline_, console_.now() + kReplyWaitAtStop), true);
    console_.leave_raw();
  }

  AnswerEditor& editor_;
  EditConsole& console_;
  EditSession session_;
  // Keys are drawn at the size last followed: a resize that has come
  // since is followed once it has settled.
  ScreenSize size_;
  Phase phase_ = Phase::Editing;
  Clock::time_point deadline_{};
  std::optional<Clock::time_point> last_resize_;  // or the drawing that followed it
  int settles_ = 0;        // resizes in a row, each before the last settled
  bool resuming_ = false;  // after a continue the drawing starts afresh, on a row of its own
  std::vector<Key> held_;  // keys typed while a resize is followed, drawn after it
};

Answer AnswerEditor::edit(std::string_view prompt) {
  Loop loop(*this, prompt);
  for (;;) {
    ConsoleEvent event;
    if (!carried_.empty()) {
      event.kind = ConsoleEvent::Kind::Keys;
      event.keys.assign(carried_.begin(), carried_.end());
      carried_.clear();
    } else {
      event = console_.next(loop.deadline());
    }
    if (auto answer = loop.on(event)) return *answer;
  }
}

}  // namespace dialogue::console
