// The console service: every line a plug-in prints goes through here. The host's print operation
// may only be called from the host's thread, so while worker threads run (a Buffering section) the
// lines are kept in the order they were made and printed by the entry after the joins.
#pragma once

#include <string>

namespace vemba {

// Prints text as it stands (no format).
void console_print(const std::string& text);

// While one exists, console_print keeps lines instead of printing them; flush() (or the
// destructor) prints what was kept, on the calling thread.
class Buffering {
 public:
  Buffering();
  ~Buffering();
  Buffering(const Buffering&) = delete;
  Buffering& operator=(const Buffering&) = delete;
  void flush();
};

}  // namespace vemba
