// A POSIX terminal while answers are edited at it: in raw mode, with the
// signals that must leave it as found caught, from the first answer to the
// end of the last. Keys typed between two answers wait for the next one as
// they were typed, unechoed; what follows the last answer's Enter is left
// for the shell.
#pragma once

#include <termios.h>

#include <optional>
#include <vector>

#include "dialogue/console/edit_loop.h"
#include "dialogue/console/signals_posix.h"
#include "dialogue/lineeditor/key_decoder.h"

namespace dialogue::console {

class EditingTerminal final : public EditConsole {
 public:
  // `saved`: the terminal's mode as found, put back when it is dropped,
  // before any signal held back acts.
  explicit EditingTerminal(const termios& saved);
  ~EditingTerminal() override { leave_raw(); }
  EditingTerminal(const EditingTerminal&) = delete;
  EditingTerminal& operator=(const EditingTerminal&) = delete;

  Clock::time_point now() const override { return Clock::now(); }
  ConsoleEvent next(std::optional<Clock::time_point> deadline) override;
  void draw(const lineeditor::Drawing& drawing) override;
  lineeditor::ScreenSize size() override;
  void ask_cursor() override;
  Clock::duration settle_time() const override;
  void leave_raw() override;
  void enter_raw() override;
  void stop() override { signals_.stop(); }
  [[noreturn]] void end_by(int signal_number) override { signals_.end_by(signal_number); }

 private:
  // Reads the keys that have come, a byte at a time and no further than
  // an Enter; false on a hang-up or a failed read.
  bool read_keys(std::vector<lineeditor::Key>& keys);
  ConsoleEvent hung_up();

  termios saved_;
  SignalGuard signals_;  // caught before raw mode is entered, let go after it is left
  // Whether the terminal took raw mode: when it did not, the keys come as
  // its canonical mode gives them, and no reply could be told from them.
  bool raw_;
  bool in_raw_;
  lineeditor::KeyDecoder decoder_;
  Clock::time_point sequence_deadline_{};  // for the rest of an escape sequence
  std::vector<lineeditor::Key> unasked_;   // the reply to a question a terminal in canonical mode is not asked
};

}  // namespace dialogue::console
