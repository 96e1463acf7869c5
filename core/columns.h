// The threaded column loop of the signal utilities: the columns of one call shared out among
// worker threads, as the observation points are in the threaded harness (harness.h).
//
// n = min(cpus, ncols) workers each run the per-column function over a contiguous slice of
// columns, slice t being (t * ncols) / n .. ((t + 1) * ncols) / n - 1 (64-bit products): slice 0
// on the calling thread, the others on POSIX threads started for the call and joined before it
// returns. Each worker owns a copy of the function, so work arrays it holds are private to the
// worker. With a serial text and n <= 1 the columns run on the calling thread alone, in the
// serial form. After each column a worker looks at the interrupt flag and, when it is set,
// prints its bail-out line (kept and printed after the joins) and stops.
//
// Workers never call the host: a column function that cannot go on (its work arrays could not be
// had) returns false, its worker stops, and the call raises the failure text on the calling thread
// after every worker has been joined.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "console.h"
#include "frame.h"
#include "harness.h"

namespace vemba {

struct ColumnTexts {
  // The serial form's bail-out line ("mtconv: bailing out!\n"), or null when the columns always
  // run on workers, even on one (then the thread form is printed).
  const char* serial_bail;
  // The workers' bail-out line, a format taking the slice's first column (1-based) and its end
  // ("mtconv: thread for column %d -> %d bailing out!\n").
  const char* thread_bail;
  // Raised when a column function could not go on.
  const char* failure = "Failed to allocate memory for the work arrays!";
};

// Runs column(i) for every column i = 0 .. ncols - 1 as above; column is copied for each worker
// and returns false when it cannot go on.
template <class ColumnFn>
void threaded_columns(std::int32_t ncols, std::int32_t cpus, const ColumnFn& column,
                      const ColumnTexts& texts) {
  if (ncols <= 0) return;
  const std::int64_t used = std::min<std::int64_t>(cpus, ncols);
  if (used <= 1 && texts.serial_bail) {
    ColumnFn mine(column);
    for (std::int32_t i = 0; i < ncols; ++i) {
      if (!mine(i)) host_error(texts.failure);
      if (interrupted()) {
        console_print(texts.serial_bail);
        return;
      }
    }
    return;
  }
  struct Context {
    std::vector<Slice> slices;
    const ColumnFn* column;
    const ColumnTexts* texts;
    std::atomic<bool> failed{false};
    std::atomic<bool> abandon{false};
  } ctx;
  ctx.slices = partition(ncols, cpus);
  ctx.column = &column;
  ctx.texts = &texts;
  detail::run_workers(
      ctx.slices.size(),
      [](void* c, std::size_t k) {
        auto& x = *static_cast<Context*>(c);
        const Slice s = x.slices[k];
        ColumnFn mine(*x.column);
        for (std::int32_t i = s.first_point; i < s.end_point; ++i) {
          if (!mine(i)) {
            x.failed.store(true);
            return;
          }
          if (x.abandon.load(std::memory_order_relaxed)) return;
          if (interrupted()) {
            char line[128];
            std::snprintf(line, sizeof line, x.texts->thread_bail, s.first_point + 1, s.end_point);
            console_print(line);
            return;
          }
        }
      },
      &ctx, ctx.abandon);
  if (ctx.failed.load()) host_error(texts.failure);
}

}  // namespace vemba
