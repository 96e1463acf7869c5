// fuzz_sweep: the fuzz target's checks over a fixed set of inputs, the same on every run and
// every machine, for the test suite:
//
//   fuzz_sweep [--variants N] [--first K] [--artifact FILE] SEEDS_DIR...
//
// Every seed file of the folders (in name order) runs once, then N variants of each (48 by
// default), numbered from K on (0 by default: longer sweeps can be shared out by K). A variant is its seed after one to four mutations of the kinds a fuzzer makes (a
// flipped bit, a byte set to a boundary value or nudged, 2, 4 or 8 bytes overwritten with a
// boundary number, bytes inserted, erased or repeated, a piece of another seed copied in), all
// drawn from a generator started from the seed's contents and the variant's number (and, for the
// copied pieces, the seeds there are). Nothing is guided by coverage, so the inputs never depend
// on timing or on the threads' scheduling (the guided search is fuzz_sir's).
//
// An input that breaks a check, or that a sanitizer stops, is written whole to the artifact file
// (fuzz_sweep-failure in the working folder by default) before the process dies, and its seed and
// variant are named on stderr: `fuzz_sir FILE` replays it. Exits 0 when every input held, 2 for
// a bad command line or no seeds.
#include <fcntl.h>
#include <sanitizer/common_interface_defs.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Seed {
  std::string name;
  Bytes bytes;
};

// The input running now, for the failure report (written from a signal handler: plain buffers).
const std::uint8_t* current_data = nullptr;
std::size_t current_size = 0;
char current_label[512] = "";
std::string artifact = "fuzz_sweep-failure";

void write_all(int fd, const void* p, std::size_t n) {
  const char* c = static_cast<const char*>(p);
  while (n > 0) {
    const ssize_t w = write(fd, c, n);
    if (w <= 0) return;
    c += w;
    n -= static_cast<std::size_t>(w);
  }
}

void report_failure() {
  static bool reported = false;
  if (reported || !current_data) return;
  reported = true;
  const int fd = open(artifact.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd >= 0) {
    write_all(fd, current_data, current_size);
    close(fd);
  }
  const char* parts[] = {"fuzz_sweep: the failing input, ", current_label, ", is in ",
                         artifact.c_str(), "\n"};
  for (const char* s : parts) write_all(2, s, std::strlen(s));
}

void on_fatal_signal(int signal) {
  report_failure();
  ::signal(signal, SIG_DFL);
  raise(signal);
}

// splitmix64: a small generator whose stream is fixed by its start.
class Stream {
 public:
  explicit Stream(std::uint64_t start) : state_(start) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  // A number in 0 .. n - 1 (n > 0).
  std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }

 private:
  std::uint64_t state_;
};

std::uint64_t fnv1a(const Bytes& b) {
  std::uint64_t h = 0xcbf29ce484222325ULL;
  for (std::uint8_t c : b) h = (h ^ c) * 0x100000001b3ULL;
  return h;
}

template <class T>
void put(Bytes& b, std::size_t at, T value) {
  std::uint8_t raw[sizeof(T)];
  std::memcpy(raw, &value, sizeof(T));
  for (std::size_t k = 0; k < sizeof(T) && at + k < b.size(); ++k) b[at + k] = raw[k];
}

constexpr std::size_t MAX_SIZE = 4096;

// One mutation of b, drawn from s; other is another seed, for the copied pieces.
void mutate(Bytes& b, Stream& s, const Bytes& other) {
  static const std::uint8_t bytes[] = {0, 1, 2, 3, 7, 8, 15, 16, 31, 32, 63, 64, 127, 128, 255};
  static const double numbers[] = {0.0, -0.0, 1.0, -1.0, 0.5, 2.0, 1e-300, 1e300, DBL_MAX,
                                   DBL_MIN, std::numeric_limits<double>::denorm_min(), HUGE_VAL,
                                   -HUGE_VAL, std::nan(""), 2147483648.0, -2147483649.0, 1e-9};
  static const std::int32_t ints[] = {0, 1, -1, 2, 16, 255, 256, 65535, 65536, INT32_MAX,
                                      INT32_MIN};
  if (b.empty()) b.push_back(0);
  const std::size_t at = s.below(b.size());
  switch (s.below(11)) {
    case 0:  // a flipped bit
      b[at] ^= static_cast<std::uint8_t>(1u << s.below(8));
      break;
    case 1:  // a boundary byte
      b[at] = bytes[s.below(std::size(bytes))];
      break;
    case 2:  // a byte nudged up or down by 1 to 8
      b[at] = static_cast<std::uint8_t>(b[at] + (s.below(2) ? 1 : -1) * (1 + s.below(8)));
      break;
    case 3:  // a boundary number over 8 bytes
      put(b, at, numbers[s.below(std::size(numbers))]);
      break;
    case 4:  // a boundary integer over 4 bytes
      put(b, at, ints[s.below(std::size(ints))]);
      break;
    case 5:  // two bytes of any value
      put(b, at, static_cast<std::uint16_t>(s.next()));
      break;
    case 6:  // one to four bytes inserted
      if (b.size() < MAX_SIZE) {
        const std::size_t n = 1 + s.below(4);
        Bytes in(n);
        for (auto& c : in) c = static_cast<std::uint8_t>(s.next());
        b.insert(b.begin() + static_cast<std::ptrdiff_t>(at), in.begin(), in.end());
      }
      break;
    case 7: {  // one to eight bytes erased
      const std::size_t n = std::min(b.size() - at, 1 + s.below(8));
      b.erase(b.begin() + static_cast<std::ptrdiff_t>(at),
              b.begin() + static_cast<std::ptrdiff_t>(at + n));
      break;
    }
    case 8: {  // a piece of the input repeated in place
      const std::size_t n = std::min(b.size() - at, 1 + s.below(16));
      if (b.size() + n <= MAX_SIZE) {
        const Bytes piece(b.begin() + static_cast<std::ptrdiff_t>(at),
                          b.begin() + static_cast<std::ptrdiff_t>(at + n));
        b.insert(b.begin() + static_cast<std::ptrdiff_t>(at), piece.begin(), piece.end());
      }
      break;
    }
    case 9:    // a piece of another seed over the input
    case 10: {  // or put into it
      if (other.empty()) break;
      const std::size_t from = s.below(other.size());
      const std::size_t n = std::min(other.size() - from, 1 + s.below(32));
      const auto first = other.begin() + static_cast<std::ptrdiff_t>(from);
      const auto last = first + static_cast<std::ptrdiff_t>(n);
      if (b.size() + n > MAX_SIZE || s.below(2)) {
        for (std::size_t k = 0; k < n && at + k < b.size(); ++k) b[at + k] = first[k];
      } else {
        b.insert(b.begin() + static_cast<std::ptrdiff_t>(at), first, last);
      }
      break;
    }
  }
}

void run(const Bytes& input, const std::string& label) {
  current_data = input.data();
  current_size = input.size();
  std::snprintf(current_label, sizeof current_label, "%s", label.c_str());
  LLVMFuzzerTestOneInput(input.data(), input.size());
  current_data = nullptr;
}

int usage() {
  std::fprintf(stderr,
               "usage: fuzz_sweep [--variants N] [--first K] [--artifact FILE] SEEDS_DIR...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  long variants = 48, first = 0;
  std::vector<std::string> folders;
  for (int k = 1; k < argc; ++k) {
    const std::string a = argv[k];
    if (a == "--variants" && k + 1 < argc) {
      char* end = nullptr;
      variants = std::strtol(argv[++k], &end, 10);
      if (*end || variants < 0) return usage();
    } else if (a == "--first" && k + 1 < argc) {
      char* end = nullptr;
      first = std::strtol(argv[++k], &end, 10);
      if (*end || first < 0) return usage();
    } else if (a == "--artifact" && k + 1 < argc) {
      artifact = argv[++k];
    } else if (!a.empty() && a[0] == '-') {
      return usage();
    } else {
      folders.push_back(a);
    }
  }
  std::vector<Seed> seeds;
  for (const std::string& folder : folders) {
    std::error_code error;
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(folder, error))
      if (e.is_regular_file()) files.push_back(e.path());
    if (error) {
      std::fprintf(stderr, "fuzz_sweep: cannot read the folder %s\n", folder.c_str());
      return 2;
    }
    std::sort(files.begin(), files.end());
    for (const auto& f : files) {
      std::ifstream in(f, std::ios::binary);
      seeds.push_back({f.filename().string(), Bytes(std::istreambuf_iterator<char>(in), {})});
    }
  }
  if (seeds.empty()) return usage();

  // A broken check traps (SIGILL) or aborts; the sanitizers report faults themselves and then
  // call the death callback (their own handlers of SIGSEGV, SIGBUS and SIGFPE stay in place).
  for (int signal : {SIGILL, SIGABRT, SIGTRAP}) ::signal(signal, on_fatal_signal);
  __sanitizer_set_death_callback(report_failure);

  std::size_t inputs = 0;
  for (const Seed& seed : seeds) {
    run(seed.bytes, "seed " + seed.name);
    ++inputs;
  }
  for (std::size_t i = 0; i < seeds.size(); ++i) {
    const Seed& seed = seeds[i];
    const std::uint64_t start = fnv1a(seed.bytes);
    for (long v = first; v < first + variants; ++v) {
      Stream s(start ^ (0x2545f4914f6cdd1dULL * static_cast<std::uint64_t>(v + 1)));
      Bytes b = seed.bytes;
      const std::size_t mutations = 1 + s.below(4);
      for (std::size_t m = 0; m < mutations; ++m) mutate(b, s, seeds[s.below(seeds.size())].bytes);
      run(b, "variant " + std::to_string(v) + " of seed " + seed.name);
      ++inputs;
    }
  }
  std::printf("fuzz_sweep: %zu inputs (%zu seeds, %ld variants each) held every check\n", inputs,
              seeds.size(), variants);
  return 0;
}
