/*
 * Judges a working set by its size before it is made: physical_memory reads the machine's limit,
 * can_reserve adds a trial malloc, and check_memory turns a refusal into one of two errors.
 */
#include "memory.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "frame.h"

namespace vemba {

double physical_memory() {
  const long pages = sysconf(_SC_PHYS_PAGES), size = sysconf(_SC_PAGE_SIZE);
  return pages > 0 && size > 0 ? static_cast<double>(pages) * static_cast<double>(size) : 0;
}

bool can_reserve(double bytes) {
  const double machine = physical_memory();
  // The negated test also refuses NaN, and 1.8e19 lies below 2^64 (about 1.845e19), so the cast
  // fits a 64-bit size_t.
  if (!(bytes < 1.8e19) || (machine > 0 && bytes > machine)) return false;
  void* p = std::malloc(static_cast<std::size_t>(bytes));
  std::free(p);
  return p != nullptr;
}

void check_memory(double bytes, const char* what) {
  if (!(bytes >= 64.0 * 1024 * 1024)) return;
  const double gb = 1024.0 * 1024 * 1024;
  char text[200];
  const double machine = physical_memory();
  // can_reserve makes this test too; it comes first here to choose the message.
  if (machine > 0 && bytes > machine) {
    std::string name = what;
    name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    std::snprintf(text, sizeof text, "%s would need %.1f GB, more than the %.1f GB of this "
                  "machine's memory!", name.c_str(), bytes / gb, machine / gb);
    host_error(text);
  }
  if (!can_reserve(bytes)) {
    std::snprintf(text, sizeof text, "Failed to allocate %.1f GB for %s!", bytes / gb, what);
    host_error(text);
  }
}

}  // namespace vemba
