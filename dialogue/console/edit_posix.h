// An answer edited in place at a POSIX terminal, in raw mode.
#pragma once

#include <termios.h>

#include <string_view>

#include "dialogue/console/console.h"
#include "dialogue/console/line_input.h"
#include "dialogue/console/signals_posix.h"
#include "dialogue/console/terminal_posix.h"

namespace dialogue::console {

// The terminal on standard input while answers are edited there: in raw
// mode, with the signals that must leave it as found caught, from the
// first answer to the end of the last. Keys typed between two answers wait
// for the next one as they were typed, unechoed. Dropped, it puts back the
// mode `saved` it was made with, and then lets any signal held back act.
class EditingTerminal {
 public:
  explicit EditingTerminal(const termios& saved) : saved_(saved), raw_(enter_raw_mode(saved)), in_raw_(raw_) {}
  ~EditingTerminal() { leave_raw(); }
  EditingTerminal(const EditingTerminal&) = delete;
  EditingTerminal& operator=(const EditingTerminal&) = delete;

  SignalGuard& signals() { return signals_; }
  // Whether the terminal took raw mode: when it did not, the keys come as
  // its line mode gives them.
  bool raw() const { return raw_; }
  // Puts back the saved mode, as for a stop, a hang-up or the end of the
  // answers; raw mode again, as after a continue, whoever changed the mode
  // meanwhile.
  void leave_raw() {
    if (in_raw_) leave_raw_mode(saved_);
    in_raw_ = false;
  }
  void enter_raw() {
    if (raw_) in_raw_ = enter_raw_mode(saved_);
  }

 private:
  termios saved_;
  SignalGuard signals_;  // caught before raw mode is entered, let go after it is left
  bool raw_;
  bool in_raw_;
};

// Shows the prompt and edits the answer from the keys read from `input`,
// at the terminal, which is left as it was found before the program stops
// or ends by a signal.
Answer edit_answer(std::string_view prompt, InputBuffer& input, EditingTerminal& terminal);

}  // namespace dialogue::console
