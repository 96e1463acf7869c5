// The plug-ins of the standalone host by name: the table that CMake generates from the list of
// plug-ins (entries.cc), for the tests, the fuzzer, the benchmarks and the Python module. A host
// that loads one plug-in per file (Octave's) calls its entry directly and links none of this.
#include <stdexcept>

#include "host.h"
#include "standalone.h"

namespace standalone {

struct Registered {
  const char* name;
  vemba::Entry entry;
};
extern const Registered registered_entries[];
extern const std::size_t registered_count;

namespace {

vemba::Entry entry_named(const std::string& name) {
  for (std::size_t k = 0; k < registered_count; ++k)
    if (name == registered_entries[k].name) return registered_entries[k].entry;
  return nullptr;
}

// The registered spelling of a known name (it outlives the call).
const char* registered_name(const std::string& name) {
  for (std::size_t k = 0; k < registered_count; ++k)
    if (name == registered_entries[k].name) return registered_entries[k].name;
  return "";
}

}  // namespace

bool known(const std::string& name) { return entry_named(name) != nullptr; }

Call call(const std::string& name, int nlhs, const std::vector<const mxArray*>& inputs) {
  const vemba::Entry entry = entry_named(name);
  if (!entry) throw std::invalid_argument("standalone host: no plug-in called " + name);
  return call(entry, nlhs, inputs, registered_name(name));
}

}  // namespace standalone
