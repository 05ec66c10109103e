#include "dialogue/console/cursor_query_posix.h"

#include <time.h>

#include <string>

#include "dialogue/console/terminal_posix.h"

namespace dialogue::console {
namespace {

// How long a reply is waited for, as over a slow link.
constexpr time_t kReplyWaitSeconds = 1;

timespec now() {
  timespec at{};
  ::clock_gettime(CLOCK_MONOTONIC, &at);
  return at;
}

// The time from now to `deadline`, none when it has passed.
std::optional<timespec> until(const timespec& deadline) {
  const timespec at = now();
  long long left = (deadline.tv_sec - at.tv_sec) * 1'000'000'000LL + (deadline.tv_nsec - at.tv_nsec);
  if (left <= 0) return std::nullopt;
  return timespec{static_cast<time_t>(left / 1'000'000'000), static_cast<long>(left % 1'000'000'000)};
}

}  // namespace

std::optional<lineeditor::CursorPlace> CursorQuery::ask() {
  write_terminal(kAskCursor);
  unanswered_ = true;
  return wait_for_reply();
}

void CursorQuery::await_unanswered() {
  if (unanswered_) wait_for_reply();
}

std::optional<lineeditor::CursorPlace> CursorQuery::wait_for_reply() {
  timespec deadline = now();
  deadline.tv_sec += kReplyWaitSeconds;
  // Keys read before and not yet taken stay first.
  std::string keys;
  const auto take = [&] {
    while (!input_.empty() && keys.size() < InputBuffer::kPutBackSize) keys += static_cast<char>(input_.take());
  };
  take();
  std::optional<CursorReport> reply = find_cursor_report(keys);
  while (!reply && keys.size() < InputBuffer::kPutBackSize) {
    const std::optional<timespec> left = until(deadline);
    if (!left || wait_readable(&*left, nullptr) <= 0 || input_.read_some() <= 0) break;
    take();
    reply = find_cursor_report(keys);
  }
  if (reply) {
    keys.erase(reply->at, reply->length);
    unanswered_ = false;
  }
  input_.put_back(keys);
  if (!reply) return std::nullopt;
  return lineeditor::CursorPlace{reply->row, reply->column};
}

}  // namespace dialogue::console
