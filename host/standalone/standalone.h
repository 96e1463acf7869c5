// The standalone host's own side: building arguments of any class, calling a plug-in entry by its
// name the way a user would, reading the console, and raising an interrupt.
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "host.h"
#include "mex.h"

namespace standalone {

// What mexErrMsgTxt and mexErrMsgIdAndTxt raise; what() is the message text, exactly as the
// plug-in gave it, identifier() the identifier (empty from mexErrMsgTxt).
class HostError : public std::runtime_error {
 public:
  explicit HostError(const std::string& text, std::string identifier = "")
      : std::runtime_error(text), identifier_(std::move(identifier)) {}
  const std::string& identifier() const { return identifier_; }

 private:
  std::string identifier_;
};

enum class Class { Double, Single, Int32, Uint8, Logical, Char, Cell, Struct };

struct ArrayDeleter {
  void operator()(mxArray* a) const { mxDestroyArray(a); }
};
using Array = std::unique_ptr<mxArray, ArrayDeleter>;

// An m x n double matrix from column-major values (zeros when values is empty).
Array matrix(std::size_t m, std::size_t n, const std::vector<double>& values = {});
Array complex_matrix(std::size_t m, std::size_t n, const std::vector<double>& re,
                     const std::vector<double>& im);
Array row(std::initializer_list<double> values);
Array scalar(double value);
Array text(const std::string& s);  // a 1 x n character array; may hold NULs
// An array of another class with the given dimensions; its data block is sized for that class, so
// reading it as doubles runs past its end.
Array of_class(Class c, std::vector<mwSize> dims);
Array sparse(std::size_t m, std::size_t n);

// Column-major copy of a double matrix's real part.
std::vector<double> values(const mxArray* a);

// A character array of the given dimensions holding chars, column-major (cut or padded with NULs
// to the dimensions).
Array char_array(std::vector<mwSize> dims, const std::string& chars);

// For hosts built on this one (the Python module, Octave's native entries), whose callers hold
// their own arrays.
// A double array of the given dimensions whose real (and, when im is given, imaginary) block is
// the caller's column-major storage, used in place: a plug-in that writes through its data writes
// there. The storage must outlive the array, which never frees it. ownership says whether the
// caller's variable holds the storage alone (what vemba::host_ownership answers for it).
Array borrowed(std::vector<mwSize> dims, double* re, double* im = nullptr,
               vemba::Ownership ownership = vemba::Ownership::Own);
// Takes the data block out of a real double array that owns it: the caller frees it with the
// storage's free (std::free by default). The array is left without data. Null for a borrowed,
// complex or empty array, or one of another class.
double* release_data(mxArray* a);

// Where the blocks of doubles that arrays own come from and go back to: by default calloc (for
// zeroed blocks), malloc and free. A host that hands results to arrays of its own without a copy
// sets storage that those arrays free in their own way; set it before any array exists.
struct Storage {
  double* (*allocate)(std::size_t n, bool zeroed);  // n > 0 doubles; null when out of memory
  void (*free)(double* p);
};
void set_storage(const Storage& s);
// Text that the plug-ins print goes to sink as it is printed (on the calling thread), instead of
// the console that take_console() reads. Null puts the console back.
void set_console_sink(void (*sink)(const std::string& text));
// A check that a host built on this one makes of a borrowed array that it lent as its caller's
// own (vemba::Ownership::Own), when a plug-in asks (host_ownership): it may find otherwise.
void set_ownership_check(vemba::Ownership (*check)(const mxArray* a));
// The host's own interrupt request, read wherever the loops look at the flag (from any thread),
// and cleared through clear when a plug-in acts on it.
void set_interrupt_source(bool (*pending)(), void (*clear)());

// The result of one call: the outputs the entry wrote (null where it wrote none), the console text
// it printed, and the error text when it raised one.
struct Call {
  std::vector<Array> out;
  std::string console;
  bool failed = false;
  std::string error;
  std::string identifier;  // the error's identifier, when it has one
};

// Calls the plug-in called name with the inputs; never throws HostError (it lands in Call::error).
Call call(const std::string& name, int nlhs, const std::vector<const mxArray*>& inputs);
// The same for an entry in hand; name is what mexFunctionName() gives it.
Call call(vemba::Entry entry, int nlhs, const std::vector<const mxArray*>& inputs,
          const char* name = "");
// Runs body as an entry would run: its host error and its console text land in the Call.
Call call_function(const std::function<void()>& body);
bool known(const std::string& name);

// The console: everything mexPrintf wrote since the last take.
std::string take_console();

// Sets the host's interrupt flag, as a user's Ctrl-C does in an interactive host. Safe from any
// thread; the plug-in clears it when it acts on it.
void request_interrupt();
bool interrupt_pending();

// Whether matrices created without clearing start as NaN (the default, so that a test sees any
// element a plug-in leaves unwritten) or as whatever the allocator gives, untouched, as in a real
// host (for the benchmarks, where a fill on the calling thread would hide what the workers do).
void set_unset_as_nan(bool nan);

}  // namespace standalone
