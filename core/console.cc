/*
 * Text goes straight to mexPrintf or, while the shared flag is set, is appended under a mutex to
 * one string that flush() empties and prints.
 */
#include "console.h"

#include <atomic>
#include <mutex>

#include "host.h"

namespace vemba {
namespace {

std::atomic<bool> buffering{false};
std::mutex kept_lock;
std::string kept;

void print_now(const std::string& text) {
  // The fixed format prints percent signs in the text as they stand.
  if (!text.empty()) mexPrintf("%s", text.c_str());
}

}  // namespace

void console_print(const std::string& text) {
  if (buffering.load(std::memory_order_acquire)) {
    std::lock_guard<std::mutex> hold(kept_lock);
    kept += text;
    return;
  }
  print_now(text);
}

Buffering::Buffering() { buffering.store(true, std::memory_order_release); }

Buffering::~Buffering() {
  flush();
  buffering.store(false, std::memory_order_release);
}

void Buffering::flush() {
  std::string lines;
  {
    std::lock_guard<std::mutex> hold(kept_lock);
    lines.swap(kept);
  }
  print_now(lines);
}

}  // namespace vemba
