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
    if (key.kind == KeyKind::StatusReport) {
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
      continue;
    }
    left.push_back(key);
  }
  keys = std::move(left);
  return newest_answered;
}

void AnswerEditor::ask() {
  console_.ask_cursor();
  ++unanswered_;
  last_deadline_ = console_.now() + kReplyWait;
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

Answer AnswerEditor::edit(std::string_view prompt) {
  EditSession session(prompt, reflow_);
  // Keys are drawn at the size last followed: a resize that has come since
  // is followed once it has settled.
  ScreenSize size = console_.size();
  console_.draw(session.redraw(size));

  // Editing, or following a resize: letting it settle, then asking where
  // the cursor is and waiting for the reply until `until`.
  enum class Phase { Editing, Settling, Asking };
  Phase phase = Phase::Editing;
  Clock::time_point until{};
  int settles = 0;
  // After a continue the drawing starts afresh, on a row of its own.
  bool resuming = false;
  // Keys typed while a resize is followed, drawn after it.
  std::vector<Key> held;

  const auto ended = [&](bool failed) {
    reflow_ = session.reflow();
    return Answer{session.editor().text(), false, failed};
  };
  // Applies keys up to an Enter, which ends the answer: the keys after it
  // are the next answer's.
  const auto apply = [&](const std::vector<Key>& keys) -> std::optional<Answer> {
    for (std::size_t i = 0; i < keys.size(); ++i) {
      if (!session.apply(keys[i])) continue;
      ended_by_cr_ = keys[i].byte == '\r';
      carried_.insert(carried_.begin(), keys.begin() + static_cast<std::ptrdiff_t>(i) + 1, keys.end());
      console_.draw(session.finish(size));
      // No reply is left in the console's input when the answer ends.
      await_replies();
      return ended(false);
    }
    if (!keys.empty()) console_.draw(session.redraw(size));
    return std::nullopt;
  };
  const auto ask_now = [&] {
    size = console_.size();
    ask();
    phase = Phase::Asking;
    until = last_deadline_;
  };
  // Where the cursor is now is known, or no reply came in time.
  const auto follow = [&](std::optional<CursorPlace> place) {
    if (resuming) {
      if (place && place->column != 0) console_.draw({{DrawKind::NewLine}});
      console_.draw(session.redraw(size));
    } else {
      console_.draw(session.follow(size, place));
    }
    resuming = false;
    phase = Phase::Editing;
    return apply(std::exchange(held, {}));
  };
  // Whoever stopped the program, the shell has had the console and set
  // its own modes, and it may have been resized meanwhile: editing goes on
  // in raw mode at its size now, from the start of a fresh line.
  const auto resume = [&] {
    console_.enter_raw();
    session.restart();
    resuming = true;
    ask_now();
  };
  // The shell starts a fresh line after a program it ran stops or ends by
  // a signal: the cursor goes to the answer's end for it.
  const auto leave_for_signal = [&] {
    console_.draw(session.redraw_at_end(size));
    await_replies_until(std::min(last_deadline_, console_.now() + kReplyWaitAtStop), true);
    console_.leave_raw();
  };

  for (;;) {
    ConsoleEvent event;
    if (!carried_.empty()) {
      event.kind = ConsoleEvent::Kind::Keys;
      event.keys.assign(carried_.begin(), carried_.end());
      carried_.clear();
    } else {
      event = console_.next(phase == Phase::Editing ? std::nullopt : std::optional(until));
    }
    switch (event.kind) {
      case ConsoleEvent::Kind::Keys: {
        std::optional<CursorPlace> reply;
        const bool answered = take_replies(event.keys, reply);
        // An LF right after the CR that ended the last answer belongs to
        // the same Enter, as a line pasted with CR LF ends.
        if (!event.keys.empty() && std::exchange(ended_by_cr_, false) && event.keys.front().kind == KeyKind::Enter &&
            event.keys.front().byte == '\n') {
          event.keys.erase(event.keys.begin());
        }
        if (phase == Phase::Editing) {
          if (auto answer = apply(event.keys)) return *answer;
          break;
        }
        // Characters typed at the answer's end are right at any width:
        // they show at once while a resize settles. Other keys wait for
        // the drawing that follows it.
        std::string typed;
        for (const Key& key : event.keys) {
          if (phase == Phase::Settling && held.empty() && key.kind == KeyKind::Insert && session.typing_at_end()) {
            typed += static_cast<char>(key.byte);
          } else {
            held.push_back(key);
          }
        }
        if (!typed.empty()) console_.draw(session.type_at_end(typed, console_.size().width));
        if (answered && phase == Phase::Asking) {
          if (auto answer = follow(reply)) return *answer;
        }
        break;
      }
      case ConsoleEvent::Kind::Resize:
        // A resize while the cursor is asked makes the reply stale: the
        // size settles and the cursor is asked again.
        if (phase != Phase::Settling) settles = 0;
        phase = Phase::Settling;
        until = console_.now() + console_.settle_time();
        if (++settles > kMaxSettles || console_.settle_time() == Clock::duration::zero()) ask_now();
        break;
      case ConsoleEvent::Kind::Timeout:
        if (phase == Phase::Settling) {
          ask_now();
        } else if (phase == Phase::Asking) {
          if (auto answer = follow(std::nullopt)) return *answer;
        }
        break;
      case ConsoleEvent::Kind::Stop:
        leave_for_signal();
        console_.stop();
        resume();
        break;
      case ConsoleEvent::Kind::Continue:
        resume();
        break;
      case ConsoleEvent::Kind::End:
        leave_for_signal();
        console_.end_by(event.signal_number);
        break;
      case ConsoleEvent::Kind::HangUp:
        console_.leave_raw();
        return ended(true);
    }
  }
}

}  // namespace dialogue::console
