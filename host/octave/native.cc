// GNU Octave's native entries (native.h).
#include "native.h"

#include <octave/interpreter.h>
#include <octave/ov-re-mat.h>
#include <octave/ov-scalar.h>
#include <octave/quit.h>

#include <cstring>
#include <deque>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "octave_interrupt.h"
#include "standalone.h"

namespace vemba_octave {

namespace {

// Blocks that an Octave array can take over: Array<double> frees what operator new gave.
double* allocate(std::size_t n, bool zeroed) {
  void* p = ::operator new(n * sizeof(double), std::nothrow);
  if (p && zeroed) std::memset(p, 0, n * sizeof(double));
  return static_cast<double*>(p);
}
void release(double* p) { ::operator delete(p); }

void print(const std::string& text) { octave_stdout << text; }

bool interrupt_pending() { return vemba::octave_interrupt_pending(); }
void interrupt_clear() { vemba::octave_interrupt_done(); }


// The count of an array's data block: how many arrays share it (a slice shares its source's).
// Array keeps the block's count protected; a pointer to the member, formed in a derived class,
// reads it from any Array<double>.
struct ArrayCount : NDArray {
  static octave_idx_type of(const NDArray& a) { return (a.*(&ArrayCount::m_rep))->m_count.value(); }
};

std::vector<mwSize> dims_of(const octave_value& v) {
  const dim_vector d = v.dims();
  std::vector<mwSize> dims(static_cast<std::size_t>(d.ndims()));
  for (int k = 0; k < d.ndims(); ++k) dims[static_cast<std::size_t>(k)] = d(k);
  return dims;
}

// The arrays of one call, and what they borrow or copy, alive until the call returns.
class Inputs {
 public:
  Inputs(octave::interpreter& interp, const octave_value_list& args) : interp_(interp) {
    for (octave_idx_type k = 0; k < args.length(); ++k) add(args(k));
  }
  const std::vector<const mxArray*>& arrays() const { return pointers_; }

  // A value that the argument list and one other holder hold, as its own, is the caller's
  // variable's only when a variable of the caller's workspace is that holder (a builtin
  // function sees its caller's variables); else a cell or a struct holds it.
  vemba::Ownership variable_or_element(const mxArray* a) const {
    for (std::size_t k = 0; k < pointers_.size(); ++k) {
      if (pointers_[k] != a) continue;
      const octave_base_value* rep = values_[k]->internal_rep();
      for (const std::string& name : interp_.variable_names())
        if (interp_.varval(name).internal_rep() == rep) return vemba::Ownership::Own;
      return vemba::Ownership::Element;
    }
    return vemba::Ownership::Own;
  }

 private:
  void add(const octave_value& v) {
    values_.push_back(&v);
    const std::vector<mwSize> dims = dims_of(v);
    const int type = v.type_id();
    if (type == octave_matrix::static_type_id() || type == octave_scalar::static_type_id()) {
      // The argument list holds one reference to the value, the caller's variable another.
      vemba::Ownership own = vemba::Ownership::Own;
      if (v.get_count() < 2)
        own = vemba::Ownership::Temporary;
      else if (v.get_count() > 2)
        own = vemba::Ownership::Shared;
      double* data;
      if (type == octave_matrix::static_type_id()) {
        matrices_.push_back(v.array_value());
        // Here the copy just made holds the block too.
        if (own == vemba::Ownership::Own && ArrayCount::of(matrices_.back()) > 2)
          own = vemba::Ownership::Shared;
        data = const_cast<double*>(matrices_.back().data());
      } else {
        data = static_cast<double*>(const_cast<void*>(v.mex_get_data()));
      }
      keep(standalone::borrowed(dims, data, nullptr, own));
    } else if (v.is_double_type() && !v.issparse()) {
      // Ranges, diagonal matrices, complex values: their numbers in blocks of this call's.
      if (v.iscomplex()) {
        const ComplexNDArray z = v.complex_array_value();
        const auto n = static_cast<std::size_t>(z.numel());
        std::vector<double>& re = blocks_.emplace_back(n);
        std::vector<double>& im = blocks_.emplace_back(n);
        for (octave_idx_type j = 0; j < z.numel(); ++j) {
          re[static_cast<std::size_t>(j)] = z(j).real();
          im[static_cast<std::size_t>(j)] = z(j).imag();
        }
        keep(standalone::borrowed(dims, re.data(), im.data(), vemba::Ownership::Temporary));
      } else {
        matrices_.push_back(v.array_value());
        keep(standalone::borrowed(dims, const_cast<double*>(matrices_.back().data()), nullptr,
                                  vemba::Ownership::Temporary));
      }
    } else if (v.issparse()) {
      keep(standalone::sparse(static_cast<std::size_t>(v.rows()),
                              static_cast<std::size_t>(v.columns())));
    } else if (v.is_string()) {
      const charNDArray chars = v.char_array_value();
      keep(standalone::char_array(dims, std::string(chars.data(),
                                                    static_cast<std::size_t>(chars.numel()))));
    } else {
      keep(standalone::of_class(class_of(v), dims));
    }
  }
  static standalone::Class class_of(const octave_value& v) {
    if (v.is_single_type()) return standalone::Class::Single;
    if (v.islogical()) return standalone::Class::Logical;
    if (v.is_uint8_type()) return standalone::Class::Uint8;
    if (v.isinteger()) return standalone::Class::Int32;
    if (v.iscell()) return standalone::Class::Cell;
    return standalone::Class::Struct;
  }
  void keep(standalone::Array a) {
    pointers_.push_back(a.get());
    arrays_.push_back(std::move(a));
  }

  octave::interpreter& interp_;
  std::vector<const octave_value*> values_;
  std::vector<standalone::Array> arrays_;
  std::vector<const mxArray*> pointers_;
  // Deques: what they hold stays where it is as they grow.
  std::deque<NDArray> matrices_;
  std::deque<std::vector<double>> blocks_;
};

// The inputs of the call that runs (one at a time: Octave runs one command at a time).
const Inputs* running = nullptr;

vemba::Ownership ownership_check(const mxArray* a) {
  return running ? running->variable_or_element(a) : vemba::Ownership::Own;
}

// The host's settings, made once per loaded file (each oct-file holds its own standalone host).
void set_up() {
  static const bool done = [] {
    standalone::set_storage({allocate, release});
    standalone::set_console_sink(print);
    standalone::set_interrupt_source(interrupt_pending, interrupt_clear);
    standalone::set_ownership_check(ownership_check);
    return true;
  }();
  (void)done;
}

octave_value value_of(mxArray* a) {
  const mwSize* d = mxGetDimensions(a);
  dim_vector dv;
  dv.resize(static_cast<int>(mxGetNumberOfDimensions(a)));
  for (int k = 0; k < dv.ndims(); ++k) dv(k) = d[k];
  if (mxIsChar(a)) {
    std::vector<char> text(mxGetNumberOfElements(a) + 1, '\0');
    mxGetString(a, text.data(), static_cast<mwSize>(text.size()));
    return octave_value(std::string(text.data(), text.size() - 1));
  }
  if (mxIsComplex(a)) {
    ComplexNDArray z(dv);
    const double* re = mxGetPr(a);
    const double* im = mxGetPi(a);
    for (octave_idx_type j = 0; j < z.numel(); ++j) z(j) = Complex(re[j], im[j]);
    return octave_value(z);
  }
  // The block the plug-in filled, taken over by the Octave array.
  double* data = standalone::release_data(a);
  if (!data) return octave_value(NDArray(dv));
  return octave_value(NDArray(Array<double>(data, dv)));
}

// Raises the error as Octave raises a MEX file's: the function's name before the text (a text
// ending in a newline keeps Octave from adding where the error happened); an empty text gives
// an empty message.
[[noreturn]] void raise(const char* name, const std::string& text, const std::string& id) {
  const char* ident = id.c_str();
  if (text.empty()) error_with_id(ident, " ");
  if (text.back() == '\n')
    error_with_id(ident, "%s: %s\n", name, text.substr(0, text.size() - 1).c_str());
  error_with_id(ident, "%s: %s", name, text.c_str());
}

}  // namespace

octave_value_list call(vemba::Entry entry, const char* name, octave::interpreter& interp,
                       const octave_value_list& args, int nargout) {
  set_up();
  standalone::Call result;
  {
    const Inputs inputs(interp, args);
    struct Running {
      explicit Running(const Inputs* in) { running = in; }
      ~Running() { running = nullptr; }
    } during(&inputs);
    result = standalone::call(entry, nargout, inputs.arrays(), name);
  }
  if (result.failed) raise(name, result.error, result.identifier);
  octave_value_list out;
  for (std::size_t k = 0; k < result.out.size() && result.out[k]; ++k)
    out(static_cast<octave_idx_type>(k)) = value_of(result.out[k].get());
  return out;
}

}  // namespace vemba_octave
