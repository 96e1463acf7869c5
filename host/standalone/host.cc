// The standalone host: arrays, console, error exit, "ifft" and the interrupt flag.
#include "host.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <complex>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "standalone.h"

namespace {

// The default storage: zeroed blocks straight from calloc, so that a large output costs no fill
// on the host's thread (its pages arrive zeroed when first written, by whichever thread writes
// them).
double* allocate_default(std::size_t n, bool zeroed) {
  return static_cast<double*>(zeroed ? std::calloc(n, sizeof(double))
                                     : std::malloc(n * sizeof(double)));
}
void free_default(double* p) { std::free(p); }

standalone::Storage storage{allocate_default, free_default};

}  // namespace

// A block of doubles from the storage. The block may also be borrowed: storage of the caller's
// that is used in place and never freed.
class Doubles {
 public:
  Doubles() = default;
  ~Doubles() { drop(); }
  Doubles(const Doubles&) = delete;
  Doubles& operator=(const Doubles&) = delete;
  // n values left as the allocator gives them.
  void unset(std::size_t n) {
    drop();
    p_ = n ? storage.allocate(n, false) : nullptr;
    if (n && !p_) throw std::bad_alloc();
    n_ = n;
  }
  void zeros(std::size_t n) {
    drop();
    p_ = n ? storage.allocate(n, true) : nullptr;
    if (n && !p_) throw std::bad_alloc();
    n_ = n;
  }
  void borrow(double* p, std::size_t n) {
    drop();
    p_ = n ? p : nullptr;
    n_ = n;
    owned_ = false;
  }
  // Hands the block to the caller (to be freed by the storage); the array keeps no data.
  double* release() {
    double* p = owned_ ? p_ : nullptr;
    p_ = nullptr;
    n_ = 0;
    owned_ = true;
    return p;
  }
  // n values, the first ones from v, the rest zero.
  void copy(const std::vector<double>& v, std::size_t n) {
    zeros(n);
    std::copy_n(v.begin(), std::min(n, v.size()), p_);
  }
  bool empty() const { return n_ == 0; }
  double* data() { return p_; }
  double& operator[](std::size_t k) { return p_[k]; }
  double operator[](std::size_t k) const { return p_[k]; }
  std::vector<double> vector() const { return std::vector<double>(p_, p_ + n_); }

 private:
  void drop() {
    if (owned_ && p_) storage.free(p_);
    p_ = nullptr;
    n_ = 0;
    owned_ = true;
  }
  double* p_ = nullptr;
  std::size_t n_ = 0;
  bool owned_ = true;
};

struct mxArray {
  standalone::Class cls = standalone::Class::Double;
  bool complex = false;
  bool sparse = false;
  std::vector<mwSize> dims;
  Doubles re, im;                  // doubles: the real and imaginary blocks
  std::vector<unsigned char> raw;  // every other class: its data block, sized for its class
  std::string chars;               // character arrays, column-major
  vemba::Ownership ownership = vemba::Ownership::Own;

  // The product of the dimensions, not the length of the stored data: a sparse array, or one whose
  // block was released, still counts every element.
  std::size_t count() const {
    std::size_t n = 1;
    for (mwSize d : dims) n *= static_cast<std::size_t>(d);
    return n;
  }
};

namespace {

std::mutex console_lock;
std::string console_text;
// The name of the function the calling thread runs, for mexFunctionName().
thread_local const char* function_name = "";
std::atomic<int> interrupt_flag{0};
// What a host built on this one sets: where printed text goes, and its own interrupt request.
void (*console_sink)(const std::string&) = nullptr;
std::atomic<bool (*)()> interrupt_source{nullptr};
void (*interrupt_done)() = nullptr;
vemba::Ownership (*ownership_check)(const mxArray*) = nullptr;
std::atomic<bool> unset_as_nan{true};

// Builds only the header; the caller adds the data and owns the result. Dimensions are padded with
// 1 to at least two, so {5} becomes 5 x 1, and mxGetM can read dims[0] unchecked. Negative ones
// become 0, which keeps count() from turning them into huge sizes.
mxArray* make(standalone::Class c, std::vector<mwSize> dims) {
  auto* a = new mxArray;
  a->cls = c;
  if (dims.size() < 2) dims.resize(2, 1);
  for (mwSize& d : dims) d = d < 0 ? 0 : d;
  a->dims = std::move(dims);
  return a;
}

std::size_t element_size(standalone::Class c) {
  switch (c) {
    case standalone::Class::Single:
    case standalone::Class::Int32:
      return 4;
    case standalone::Class::Uint8:
    case standalone::Class::Logical:
      return 1;
    case standalone::Class::Char:
      return 2;
    // Cells and structs are sized as one pointer per element.
    default:
      return sizeof(void*);
  }
}

}  // namespace

std::size_t mxGetM(const mxArray* a) { return static_cast<std::size_t>(a->dims[0]); }

// A 2 x 3 x 4 array gives 12, so M times N is always the element count.
std::size_t mxGetN(const mxArray* a) {
  std::size_t n = 1;
  for (std::size_t k = 1; k < a->dims.size(); ++k) n *= static_cast<std::size_t>(a->dims[k]);
  return n;
}

std::size_t mxGetNumberOfElements(const mxArray* a) { return a->count(); }

mwSize mxGetNumberOfDimensions(const mxArray* a) { return static_cast<mwSize>(a->dims.size()); }

const mwSize* mxGetDimensions(const mxArray* a) { return a->dims.data(); }

int mxSetDimensions(mxArray* a, const mwSize* dims, mwSize ndim) {
  // The elements stay as they are: only a shape of as many elements is taken.
  std::vector<mwSize> d(dims, dims + ndim);
  if (d.size() < 2) d.resize(2, 1);
  std::size_t n = 1, had = 1;
  for (mwSize k : d) n *= static_cast<std::size_t>(k < 0 ? 0 : k);
  for (mwSize k : a->dims) had *= static_cast<std::size_t>(k);
  if (n != had) return 1;
  a->dims = std::move(d);
  return 0;
}

// The cast only exposes the block's address: for a class other than Double the bytes are not
// doubles, so check the class before reading. Null when there is no data, as for a sparse or
// released array.
double* mxGetPr(const mxArray* a) {
  auto* m = const_cast<mxArray*>(a);
  if (m->cls == standalone::Class::Double) return m->re.empty() ? nullptr : m->re.data();
  if (m->cls == standalone::Class::Char)
    return m->chars.empty() ? nullptr : reinterpret_cast<double*>(m->chars.data());
  return m->raw.empty() ? nullptr : reinterpret_cast<double*>(m->raw.data());
}

double* mxGetPi(const mxArray* a) {
  auto* m = const_cast<mxArray*>(a);
  return m->complex && !m->im.empty() ? m->im.data() : nullptr;
}

// The first element of a double array, or the code of the first character ('A' gives 65). Empty
// arrays and all other classes give 0.
double mxGetScalar(const mxArray* a) {
  if (a->cls == standalone::Class::Double) return a->re.empty() ? 0.0 : a->re[0];
  if (a->cls == standalone::Class::Char) return a->chars.empty() ? 0.0 : a->chars[0];
  return 0.0;
}

bool mxIsChar(const mxArray* a) { return a->cls == standalone::Class::Char; }
bool mxIsDouble(const mxArray* a) { return a->cls == standalone::Class::Double; }
bool mxIsComplex(const mxArray* a) { return a->complex; }
bool mxIsSparse(const mxArray* a) { return a->sparse; }

// With len = 4, "abc" fits and returns 0, while "abcd" leaves "abc" in buf and returns 1. When len
// is not positive buf is untouched.
int mxGetString(const mxArray* a, char* buf, mwSize len) {
  if (len <= 0) return 1;
  if (a->cls != standalone::Class::Char) {
    buf[0] = '\0';
    return 1;
  }
  const std::size_t room = static_cast<std::size_t>(len - 1);
  const std::size_t n = std::min(room, a->chars.size());
  std::memcpy(buf, a->chars.data(), n);
  buf[n] = '\0';
  return a->chars.size() > room ? 1 : 0;
}

mxArray* mxCreateDoubleMatrix(mwSize m, mwSize n, mxComplexity flag) {
  mxArray* a = make(standalone::Class::Double, {m, n});
  a->re.zeros(a->count());
  if (flag == mxCOMPLEX) {
    a->complex = true;
    a->im.zeros(a->count());
  }
  return a;
}

// The class argument is ignored: the result is always double.
mxArray* mxCreateUninitNumericMatrix(mwSize m, mwSize n, mxClassID, mxComplexity flag) {
  mxArray* a = make(standalone::Class::Double, {m, n});
  a->re.unset(a->count());
  if (flag == mxCOMPLEX) {
    a->complex = true;
    a->im.unset(a->count());
  }
  if (unset_as_nan.load()) {
    std::fill_n(a->re.data(), a->count(), std::nan(""));
    if (a->complex) std::fill_n(a->im.data(), a->count(), std::nan(""));
  }
  return a;
}

mxArray* mxCreateString(const char* text) {
  const std::size_t n = std::strlen(text);
  mxArray* a = make(standalone::Class::Char, {1, static_cast<mwSize>(n)});
  a->chars.assign(text, n);
  return a;
}

void mxDestroyArray(mxArray* a) { delete a; }

int mexPrintf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  const int n = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string s(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
  if (n > 0) std::vsnprintf(s.data(), s.size() + 1, format, again);
  va_end(again);
  if (console_sink) {
    console_sink(s);
    return n;
  }
  std::lock_guard<std::mutex> hold(console_lock);
  console_text += s;
  return n;
}

// The throw unwinds out of the plug-in entry up to call or call_function, which turn it into
// Call::error.
void mexErrMsgTxt(const char* text) { throw standalone::HostError(text); }

void mexErrMsgIdAndTxt(const char* identifier, const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  const int n = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
  if (n > 0) std::vsnprintf(text.data(), text.size() + 1, format, again);
  va_end(again);
  throw standalone::HostError(text, identifier ? identifier : "");
}

const char* mexFunctionName() { return function_name; }

int mexCallMATLAB(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[], const char* name) {
  // The counts are tested before prhs[0] is looked at, so a call without inputs never reads it.
  if (std::strcmp(name, "ifft") != 0 || nlhs != 1 || nrhs != 1 || !mxIsDouble(prhs[0]))
    mexErrMsgTxt("standalone host: only ifft of one double array is known");
  const mxArray* x = prhs[0];
  const std::size_t n = x->count();
  mxArray* y = make(standalone::Class::Double, x->dims);
  y->complex = true;
  y->re.zeros(n);
  y->im.zeros(n);
  // Direct sum in long double: slow, but a reference for the in-process transforms.
  const long double pi = 3.141592653589793238462643383279502884L;
  for (std::size_t k = 0; k < n; ++k) {
    std::complex<long double> sum = 0;
    for (std::size_t j = 0; j < n; ++j) {
      // Reducing j * k modulo n keeps the angle below one full turn, where it loses less
      // precision, without changing the result. For n = 8, j = 5, k = 7 the product 35 becomes 3,
      // an angle of 3/8 turn.
      const long double phase = 2 * pi * static_cast<long double>((j * k) % n) / n;
      const std::complex<long double> v(x->re[j], x->complex ? x->im[j] : 0.0);
      sum += v * std::polar(1.0L, phase);
    }
    y->re[k] = static_cast<double>(sum.real() / n);
    y->im[k] = static_cast<double>(sum.imag() / n);
  }
  plhs[0] = y;
  return 0;
}

namespace vemba {

bool host_interrupt_pending() {
  if (interrupt_flag.load(std::memory_order_relaxed) != 0) return true;
  bool (*source)() = interrupt_source.load(std::memory_order_relaxed);
  return source && source();
}

void host_interrupt_clear() {
  interrupt_flag.store(0);
  if (interrupt_done) interrupt_done();
}

Ownership host_ownership(const mxArray* a) {
  if (a->ownership == Ownership::Own && ownership_check) return ownership_check(a);
  return a->ownership;
}

}  // namespace vemba

namespace standalone {

Array matrix(std::size_t m, std::size_t n, const std::vector<double>& values) {
  // The smart pointer takes the array at once, so it is freed if the copy below throws.
  Array a(mxCreateDoubleMatrix(static_cast<mwSize>(m), static_cast<mwSize>(n), mxREAL));
  a->re.copy(values, a->count());
  return a;
}

Array complex_matrix(std::size_t m, std::size_t n, const std::vector<double>& re,
                     const std::vector<double>& im) {
  Array a(mxCreateDoubleMatrix(static_cast<mwSize>(m), static_cast<mwSize>(n), mxCOMPLEX));
  a->re.copy(re, a->count());
  a->im.copy(im, a->count());
  return a;
}

Array row(std::initializer_list<double> values) {
  return matrix(1, values.size(), std::vector<double>(values));
}

Array scalar(double value) { return matrix(1, 1, {value}); }

Array text(const std::string& s) {
  Array a(make(Class::Char, {1, static_cast<mwSize>(s.size())}));
  // Length and contents come from the string itself, so embedded NULs survive, whereas
  // mxCreateString stops at the first one.
  a->chars = s;
  return a;
}

Array of_class(Class c, std::vector<mwSize> dims) {
  if (c == Class::Double) {
    Array a(make(Class::Double, std::move(dims)));
    a->re.zeros(a->count());
    return a;
  }
  Array a(make(c, std::move(dims)));
  if (c == Class::Char)
    a->chars.assign(a->count(), 'x');
  else
    a->raw.assign(a->count() * element_size(c), 0);
  return a;
}

Array sparse(std::size_t m, std::size_t n) {
  // Like a host's sparse matrix: its data block holds only the non-zeros (none here).
  Array a(make(Class::Double, {static_cast<mwSize>(m), static_cast<mwSize>(n)}));
  // With re left empty, mxGetPr returns null although the dimensions and element count are still m
  // x n.
  a->sparse = true;
  return a;
}

std::vector<double> values(const mxArray* a) { return a->re.vector(); }

Array borrowed(std::vector<mwSize> dims, double* re, double* im, vemba::Ownership ownership) {
  Array a(make(Class::Double, std::move(dims)));
  a->ownership = ownership;
  a->re.borrow(re, a->count());
  if (im) {
    a->complex = true;
    a->im.borrow(im, a->count());
  }
  return a;
}

double* release_data(mxArray* a) {
  // Complex arrays are refused because the one returned pointer could not carry both blocks.
  if (a->cls != Class::Double || a->complex) return nullptr;
  return a->re.release();
}

Array char_array(std::vector<mwSize> dims, const std::string& chars) {
  Array a(make(Class::Char, std::move(dims)));
  a->chars = chars;
  a->chars.resize(a->count(), '\0');
  return a;
}

Call call(vemba::Entry entry, int nlhs, const std::vector<const mxArray*>& inputs,
          const char* name) {
  take_console();
  // The running function's name for mexFunctionName(), the one before it put back after (a
  // plug-in that a host built on this one runs inside another's call).
  struct Named {
    const char* before;
    explicit Named(const char* n) : before(function_name) { function_name = n; }
    ~Named() { function_name = before; }
  } named(name ? name : "");
  // Like a host, room for at least one output even when none is asked for. No plug-in gives
  // more than a few outputs (each refuses a larger count before it makes any), so the room
  // stops at 16 slots, whatever count is asked for.
  std::vector<mxArray*> out(static_cast<std::size_t>(std::clamp(nlhs, 1, 16)), nullptr);
  std::vector<const mxArray*> in(inputs);
  Call result;
  try {
    entry(nlhs, out.data(), static_cast<int>(in.size()), in.data());
  } catch (const HostError& e) {
    result.failed = true;
    result.error = e.what();
    result.identifier = e.identifier();
  }
  // A failed call's outputs are discarded, as a host does.
  for (mxArray* a : out) {
    if (result.failed) {
      mxDestroyArray(a);
      result.out.emplace_back(nullptr);
    } else {
      result.out.emplace_back(a);
    }
  }
  result.console = take_console();
  return result;
}

Call call_function(const std::function<void()>& body) {
  take_console();
  Call result;
  try {
    body();
  } catch (const HostError& e) {
    result.failed = true;
    result.error = e.what();
    result.identifier = e.identifier();
  }
  result.console = take_console();
  return result;
}

std::string take_console() {
  std::lock_guard<std::mutex> hold(console_lock);
  std::string s;
  // Swapping under the lock reads and empties the console in one step, so no text is lost or
  // returned twice.
  s.swap(console_text);
  return s;
}

// The flag stays up until cleared, and call does not reset it: a request made beforehand is
// pending when the entry starts.
void request_interrupt() { interrupt_flag.store(1); }

void set_storage(const Storage& s) { storage = s; }

void set_console_sink(void (*sink)(const std::string& text)) { console_sink = sink; }

void set_ownership_check(vemba::Ownership (*check)(const mxArray* a)) { ownership_check = check; }

void set_interrupt_source(bool (*pending)(), void (*clear)()) {
  interrupt_done = clear;
  interrupt_source.store(pending);
}

void set_unset_as_nan(bool nan) { unset_as_nan.store(nan); }

bool interrupt_pending() { return interrupt_flag.load() != 0; }

}  // namespace standalone
