// The Python host: the extension module vemba._vemba, which calls the plug-in entries from
// CPython on the standalone host's arrays (host/standalone), extended so that an array borrows a
// NumPy array's buffer and an output hands its buffer to NumPy. The package vemba
// (python/vemba/__init__.py) wraps call() in one function per plug-in and maps the outcome onto
// Python's exceptions.
//
// A call:
//   1. with the GIL: the arguments become host arrays. A float64 array in Fortran (column-major)
//      order is borrowed as it is, so that in-place plug-ins write into the caller's array; any
//      other numbers are copied into a float64 Fortran array first, str (its UTF-8 bytes) into a
//      character row.
//   2. without the GIL: the call lock is taken (one call at a time in the process: the console,
//      the interrupt flag, the signal handlers and the cell-model setting are process-wide, as in
//      a host that runs one command at a time), the signal handlers are swapped, the entry runs.
//   3. with the GIL again: outputs become NumPy arrays (owning the host's buffers) or str.
//
// Interrupts. Python's SIGINT handler only notes the signal; the interpreter acts on it when it
// runs bytecode again, which it does not while a call computes. So for the call's duration this
// host puts its own SIGINT handler in place, which sets the host's interrupt flag (the one the
// plug-ins' loops read, as Octave's flag is read in Octave). A plug-in's own signal guard takes
// SIGINT for the computation and puts this host's handler back afterwards; both end the call with
// "CTRL-C pressed!". Afterwards Python's handlers (SIGINT, SIGTERM, SIGABRT) are put back as they
// were, flags and mask included: a plug-in's guard restores with signal(), which would leave
// SA_RESTART set and SA_ONSTACK cleared, and a blocking read would then not return on Ctrl-C.
// An interrupt that reached this host's handler but that the plug-in never acted on (it came as
// the call was ending) is handed to Python as a SIGINT of its own after the call.
//
// Interpreter shutdown. A daemon thread that takes the GIL back (after its call, or in its wait for
// another thread's call) once the interpreter finalizes is ended by CPython with pthread_exit;
// such a thread stops where it is instead, until the process is gone (WithoutGil).
//
// fork. In a child only the forking thread goes on: a call that another thread was making, or
// waiting for, ends nowhere. The child starts with the call lock free, no call running, no
// interrupt pending, Python's signal handlers and the cell-model setting as they were outside the
// call (in_forked_child).
#include <Python.h>  // first, as Python asks
#include <cxxabi.h>
#include <pthread.h>
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pythread.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <complex>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "cell_model.h"
#include "host.h"
#include "standalone.h"

namespace py = pybind11;

namespace {

// One call at a time in the process. Never destroyed: at the process's exit a daemon thread may
// still wait for it (at_process_exit), and from then on no call starts.
std::timed_mutex& call_lock = *new std::timed_mutex;
// Set as the interpreter finalizes (an atexit callback of Python's); calls: the calls under way in
// this module (from their first line to their return, a thread stopped for the exit no longer
// counted). A call counts itself and the exit sets closing with the GIL held, so that either the
// exit waits for a call or the call sees the exit.
std::atomic<bool> closing{false};
std::atomic<int> calls{0};

// Whether a call runs, and whether vemba.interrupt() asked for its end: under state_lock, which is
// never held while waiting for anything else.
std::mutex state_lock;
bool busy = false;
bool requested = false;

unsigned long main_thread = 0;

void on_host_interrupt(int) { standalone::request_interrupt(); }

// The handlers of the signals a plug-in's guard takes over (SIGINT, SIGTERM, SIGABRT) as Python
// had them before the running call: kept here rather than on the calling thread's stack, so that
// a forked child can put them back. Written under the call lock, with the GIL held.
constexpr int GUARDED[3] = {SIGINT, SIGTERM, SIGABRT};
struct sigaction python_handlers[3];
bool python_saved[3] = {false, false, false};

void restore_python_handlers() {
  for (int k = 0; k < 3; ++k)
    if (python_saved[k]) sigaction(GUARDED[k], &python_handlers[k], nullptr);
  python_saved[0] = python_saved[1] = python_saved[2] = false;
}

// The handlers of the signals a plug-in's guard takes over, saved before the call and put back
// exactly after it; in between, SIGINT sets the host's interrupt flag (unless it was ignored).
class Handlers {
 public:
  Handlers() {
    for (int k = 0; k < 3; ++k)
      python_saved[k] = sigaction(GUARDED[k], nullptr, &python_handlers[k]) == 0;
    if (python_saved[0] && python_handlers[0].sa_handler != SIG_IGN) {
      struct sigaction host {};
      host.sa_handler = on_host_interrupt;
      sigemptyset(&host.sa_mask);
      host.sa_flags = 0;
      sigaction(SIGINT, &host, nullptr);
    }
  }
  ~Handlers() { restore(); }
  Handlers(const Handlers&) = delete;
  Handlers& operator=(const Handlers&) = delete;
  void restore() { restore_python_handlers(); }
};

// The call's stretch in the state: it starts with a clear interrupt flag; end() (or the
// destructor, on an exception) reports what is left of an interrupt and clears it, so that no
// request outlives its call.
struct Outcome {
  bool requested = false;  // vemba.interrupt() was called during the call
  bool left = false;       // the flag was still set at the end: the plug-in never acted on it
};

class Running {
 public:
  Running() {
    std::lock_guard<std::mutex> hold(state_lock);
    vemba::host_interrupt_clear();
  }
  // From here on vemba.interrupt() and running() see the call.
  void start() {
    std::lock_guard<std::mutex> hold(state_lock);
    busy = true;
    requested = false;
  }
  ~Running() { end(); }
  Running(const Running&) = delete;
  Running& operator=(const Running&) = delete;
  Outcome end() {
    std::lock_guard<std::mutex> hold(state_lock);
    Outcome o;
    if (ended_) return o;
    ended_ = true;
    o.requested = requested;
    o.left = vemba::host_interrupt_pending();
    vemba::host_interrupt_clear();
    busy = false;
    requested = false;
    return o;
  }

 private:
  bool ended_ = false;
};

// The process-wide setting as it was outside the call that set its own (a forked child puts it
// back): under the call lock, with the GIL held.
struct OutsideSetting {
  bool active = false;
  bool was_set = false;
  std::string value;
} outside_setting;

constexpr const char* CELL_MODEL_VARIABLE = "VEMBA_CELL_MODEL";

void restore_outside_setting() {
  if (!outside_setting.active) return;
  outside_setting.active = false;
  if (outside_setting.was_set)
    setenv(CELL_MODEL_VARIABLE, outside_setting.value.c_str(), 1);
  else
    unsetenv(CELL_MODEL_VARIABLE);
}

// The process-wide cell model for one call: set when given, and the environment variable put
// back exactly as it was (unset stays unset) however the call ends.
class CellModelFor {
 public:
  explicit CellModelFor(const std::optional<vemba::CellModel>& model) {
    if (!model) return;
    const char* value = std::getenv(CELL_MODEL_VARIABLE);
    outside_setting.was_set = value != nullptr;
    outside_setting.value = value ? value : "";
    outside_setting.active = true;
    vemba::set_cell_model(*model);
  }
  ~CellModelFor() { restore_outside_setting(); }
  CellModelFor(const CellModelFor&) = delete;
  CellModelFor& operator=(const CellModelFor&) = delete;
};

// Ends a thread that CPython would end with pthread_exit as it takes the GIL back during
// finalization: it waits, signals blocked (they are the main thread's), until the process exits.
// The unwinding of pthread_exit would run this host's destructors without the GIL (dropping
// references and freeing a call's arrays under the finalizer), and it ends the process in
// std::terminate when it leaves a noexcept function such as a destructor.
[[noreturn]] void wait_for_the_end() {
  sigset_t all;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, nullptr);
  for (;;) pause();
}

// The GIL released for a stretch and taken back at its end (py::gil_scoped_release, save for a
// thread that finds the interpreter finalizing: that one stops in wait_for_the_end).
class WithoutGil {
 public:
  WithoutGil() : state_(PyEval_SaveThread()) {}
  ~WithoutGil() {
    // Once the interpreter finalizes, another thread that would take the GIL back stops here:
    // after the finalization its thread state is gone, and taking the GIL with it would crash.
    if (closing.load() && PyThread_get_thread_ident() != main_thread) {
      calls.fetch_sub(1);
      wait_for_the_end();
    }
    try {
      PyEval_RestoreThread(state_);
    } catch (abi::__forced_unwind&) {
      // The unwinding is never completed nor rethrown: the thread goes no further.
      wait_for_the_end();
    }
  }
  WithoutGil(const WithoutGil&) = delete;
  WithoutGil& operator=(const WithoutGil&) = delete;

 private:
  PyThreadState* state_;
};

// Takes the call lock without the GIL. On the main thread the wait looks at Python's signals
// every 100 ms, so that Ctrl-C ends a wait for another thread's call.
class CallLock {
 public:
  explicit CallLock(bool on_main) {
    for (;;) {
      {
        WithoutGil release;
        if (call_lock.try_lock_for(std::chrono::milliseconds(100))) break;
      }
      if (on_main && PyErr_CheckSignals() != 0) throw py::error_already_set();
    }
  }
  ~CallLock() { call_lock.unlock(); }
  CallLock(const CallLock&) = delete;
  CallLock& operator=(const CallLock&) = delete;
};

// In a forked child (pthread_atfork, so for os.fork, multiprocessing and any other fork): only
// the forking thread goes on, so a call that another thread was making or waiting for never ends
// here. Its lock (which it may hold), the state, the interrupt flag, the signal handlers it
// swapped (a plug-in's guard would otherwise keep SIGTERM from ending the child) and the cell
// model it set are put as they are with no call. The forking thread is the child's main thread,
// as Python makes it. Only system calls and plain stores, except for the environment, which is
// changed only when a call with its own cell model was running.
void in_forked_child() {
  new (&call_lock) std::timed_mutex;
  new (&state_lock) std::mutex;
  calls.store(0);
  busy = false;
  requested = false;
  vemba::host_interrupt_clear();
  restore_python_handlers();
  restore_outside_setting();
  main_thread = PyThread_get_thread_ident();
}

std::vector<mwSize> host_dims(const py::array& a) {
  if (a.ndim() == 0) return {1, 1};
  if (a.ndim() == 1) return {1, static_cast<mwSize>(a.shape(0))};  // a row, as [a b c] is
  std::vector<mwSize> dims;
  for (py::ssize_t k = 0; k < a.ndim(); ++k) dims.push_back(static_cast<mwSize>(a.shape(k)));
  return dims;
}

[[noreturn]] void refuse(const std::string& name, std::size_t pos, const std::string& why) {
  throw py::type_error(name + "(): argument " + std::to_string(pos) + " " + why);
}

// Whether an exception raised while an argument is read says nothing about the argument: Ctrl-C
// (KeyboardInterrupt, and the other exceptions that are no Exception, such as SystemExit) and an
// exhausted memory reach the caller as themselves.
bool not_the_arguments(py::error_already_set& e) {
  return e.matches(PyExc_MemoryError) || !e.matches(PyExc_Exception);
}

// A str's UTF-8 bytes, or nothing for a str that has none (a lone surrogate such as "\udcff");
// reason, when given, receives what Python says of it.
std::optional<std::string> utf8(py::handle s, std::string* reason = nullptr) {
  Py_ssize_t size = 0;
  const char* data = PyUnicode_AsUTF8AndSize(s.ptr(), &size);
  if (data) return std::string(data, static_cast<std::size_t>(size));
  if (!PyErr_ExceptionMatches(PyExc_UnicodeEncodeError)) throw py::error_already_set();
  py::error_already_set e;
  if (reason) *reason = py::str(e.value()).cast<std::string>();
  return std::nullopt;
}

standalone::Array text_of(py::handle s, const std::string& name, std::size_t pos) {
  std::string reason;
  const std::optional<std::string> bytes = utf8(s, &reason);
  if (!bytes)
    throw py::value_error(name + "(): argument " + std::to_string(pos) +
                          " is a str that cannot be encoded as UTF-8 (" + reason + ")");
  return standalone::text(*bytes);
}

// Whether the plug-ins can use the array's buffer as it is: float64 (any dtype object equivalent
// to it: an unpickled array's is another object), in Fortran order, aligned.
bool usable(const py::array& a) {
  return py::isinstance<py::array_t<double>>(a) && (a.flags() & py::array::f_style) &&
         (a.flags() & py::detail::npy_api::NPY_ARRAY_ALIGNED_);
}

// A float64 array in Fortran order: the array itself when it is one, else a copy.
py::array fortran_doubles(const py::array& a, const std::string& name, std::size_t pos) {
  if (usable(a)) return a;
  try {
    return py::module_::import("numpy").attr("asfortranarray")(a, "float64");
  } catch (py::error_already_set& e) {
    if (not_the_arguments(e)) throw;
    refuse(name, pos, "cannot be read as float64 numbers (" + std::string(e.what()) + ")");
  }
}

// One argument as a host array; what must stay alive during the call goes into keep. An
// in-place target (checked by the package before) is never copied: the call would write into the
// copy.
standalone::Array to_host(py::handle arg, const std::string& name, std::size_t pos, bool target,
                          std::vector<py::object>& keep) {
  if (target) {
    if (!py::isinstance<py::array>(arg) || !usable(py::reinterpret_borrow<py::array>(arg)) ||
        !py::reinterpret_borrow<py::array>(arg).writeable())
      throw py::value_error(name + "(): argument " + std::to_string(pos) +
                            " is written in place and must be a writable float64 NumPy array in "
                            "Fortran order");
    py::array y = py::reinterpret_borrow<py::array>(arg);
    keep.push_back(y);
    return standalone::borrowed(host_dims(y), static_cast<double*>(y.mutable_data()));
  }
  if (py::isinstance<py::str>(arg)) return text_of(arg, name, pos);
  if (py::isinstance<py::bytes>(arg)) return standalone::text(arg.cast<std::string>());
  if (arg.is_none()) refuse(name, pos, "is None: pass an array, a number, a list or a str");
  // An empty list or tuple is Octave's [], a 0 x 0 matrix.
  if ((py::isinstance<py::list>(arg) || py::isinstance<py::tuple>(arg)) && py::len(arg) == 0) {
    keep.push_back(py::none());
    return standalone::borrowed({0, 0}, nullptr);
  }
  py::array a;
  try {
    a = py::module_::import("numpy").attr("asarray")(arg);
  } catch (py::error_already_set& e) {
    if (not_the_arguments(e)) throw;
    refuse(name, pos, "cannot be read as an array (" + std::string(e.what()) + ")");
  }
  const char kind = a.dtype().kind();
  if (kind == 'U' || kind == 'S') {
    if (a.ndim() == 0) return text_of(py::str(a.attr("item")()), name, pos);
    refuse(name, pos, "is an array of texts: pass one str");
  }
  const std::vector<mwSize> dims = host_dims(a);
  if (kind == 'c') {
    // Octave keeps the real and imaginary parts in blocks of their own.
    py::array re = fortran_doubles(a.attr("real"), name, pos);
    py::array im = fortran_doubles(a.attr("imag"), name, pos);
    keep.push_back(re);
    keep.push_back(im);
    return standalone::borrowed(dims, static_cast<double*>(re.mutable_data()),
                                static_cast<double*>(im.mutable_data()));
  }
  py::array d = fortran_doubles(a, name, pos);
  keep.push_back(d);
  // A read-only array is borrowed too: the plug-ins write only into their in-place targets,
  // which the package checks to be writable before the call.
  return standalone::borrowed(dims, static_cast<double*>(const_cast<void*>(d.data())));
}

py::object to_python(mxArray* a) {
  if (!a) return py::none();
  if (mxIsChar(a)) {
    std::vector<char> buffer(mxGetNumberOfElements(a) + 1, '\0');
    mxGetString(a, buffer.data(), static_cast<mwSize>(buffer.size()));
    return py::str(buffer.data());
  }
  std::vector<py::ssize_t> shape, strides;
  py::ssize_t stride = sizeof(double);
  const mwSize* dims = mxGetDimensions(a);
  for (mwSize k = 0; k < mxGetNumberOfDimensions(a); ++k) {
    shape.push_back(static_cast<py::ssize_t>(dims[k]));
    strides.push_back(stride);
    stride *= static_cast<py::ssize_t>(dims[k]);
  }
  if (mxIsComplex(a)) {
    // Not made by any plug-in; copied into an array of complex numbers.
    py::array_t<std::complex<double>, py::array::f_style> c(shape);
    const std::size_t n = mxGetNumberOfElements(a);
    std::complex<double>* out = c.mutable_data();
    for (std::size_t k = 0; k < n; ++k) out[k] = {mxGetPr(a)[k], mxGetPi(a)[k]};
    return std::move(c);
  }
  double* data = standalone::release_data(a);
  if (!data) return py::array_t<double, py::array::f_style>(shape);
  // NumPy owns the host's buffer from here on and frees it with the array.
  py::capsule owner(data, [](void* p) { std::free(p); });
  return py::array_t<double>(shape, strides, data, owner);
}

bool on_main_thread() { return PyThread_get_thread_ident() == main_thread; }

// call(name, args, nlhs, cells, target) -> (outputs, console, error, forward, identifier)
//   target   the index of the in-place target among args, or -1
//   outputs  list of nlhs (at least one) entries: None where the plug-in wrote none
//   console  what the call printed
//   error    None, or the text of the host error that ended the call
//   forward  True when an interrupt of a signal is to be handed on to Python's main thread
//   identifier  the error's identifier, vemba:<function>:<kind> ("" without an error)
py::tuple call(const std::string& name, const py::tuple& args, int nlhs, const py::object& cells,
               int target) {
  // A daemon thread's call once the interpreter finalizes goes no further (its GIL given up).
  if (closing.load() && !on_main_thread()) {
    PyEval_SaveThread();
    wait_for_the_end();
  }
  struct Counted {
    Counted() { calls.fetch_add(1); }
    ~Counted() { calls.fetch_sub(1); }
  } counted;
  if (!standalone::known(name)) throw py::value_error("vemba has no function " + name);
  if (nlhs < 0) throw py::value_error(name + "(): nout must be at least 0");
  std::optional<vemba::CellModel> model;
  if (!cells.is_none()) {
    if (!py::isinstance<py::str>(cells))
      throw py::type_error(name +
                           "(): cells must be \"point\", \"footprint\" or \"exact\" (a str)");
    vemba::CellModel m;
    const std::optional<std::string> text = utf8(cells);
    if (!text || !vemba::cell_model_named(text->c_str(), m))
      throw py::value_error(name +
                            "(): cells must be \"point\", \"footprint\" or \"exact\", not " +
                            py::repr(cells).cast<std::string>());
    model = m;
  }

  std::vector<py::object> keep;
  std::vector<standalone::Array> arrays;
  for (std::size_t k = 0; k < args.size(); ++k)
    arrays.push_back(to_host(args[k], name, k + 1, static_cast<int>(k) == target, keep));
  std::vector<const mxArray*> inputs;
  for (const standalone::Array& a : arrays) inputs.push_back(a.get());

  const bool on_main = on_main_thread();
  standalone::Call result;
  Outcome outcome;
  {
    CallLock lock(on_main);
    Running span;
    Handlers handlers;
    // A Ctrl-C that came before this host's handler was in place is Python's to act on.
    if (on_main && PyErr_CheckSignals() != 0) throw py::error_already_set();
    span.start();
    // Set and put back with the GIL held, so that no Python thread reads the environment while it
    // changes; the plug-in reads the setting once, as it starts.
    CellModelFor setting(model);
    {
      WithoutGil release;
      result = standalone::call(name, nlhs, inputs);
    }
    handlers.restore();
    outcome = span.end();
  }

  py::list outputs;
  if (result.failed) {
    for (std::size_t k = 0; k < result.out.size(); ++k) outputs.append(py::none());
  } else {
    for (standalone::Array& a : result.out) outputs.append(to_python(a.get()));
  }
  const bool interrupted = result.failed && result.error == "CTRL-C pressed!\n";
  // A signal's interrupt belongs to Python's main thread as well: a call on another thread ends,
  // and the main thread gets its KeyboardInterrupt as it would have without the call. An
  // interrupt that arrived as the call ended, unused, goes to Python whichever the thread.
  const bool forward =
      !outcome.requested && ((interrupted && !on_main) || (outcome.left && !interrupted));
  py::object error = result.failed ? py::object(py::str(result.error)) : py::object(py::none());
  py::bytes console(result.console);
  return py::make_tuple(outputs, console, error, forward, py::str(result.identifier));
}

// Ends the running call as Ctrl-C does; false when none runs. Safe from any thread.
bool interrupt() {
  std::lock_guard<std::mutex> hold(state_lock);
  if (!busy) return false;
  requested = true;
  standalone::request_interrupt();
  return true;
}

bool running() {
  std::lock_guard<std::mutex> hold(state_lock);
  return busy;
}

// Waits until no call is under way but stopped ones, for at most rounds of 5 ms (none for -1),
// asking a call that computes to end as Ctrl-C asks.
void wait_for_calls(int rounds) {
  for (int k = 0; (rounds < 0 || k < rounds) && calls.load() > 0; ++k) {
    standalone::request_interrupt();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// At the process's exit, after the interpreter has finalized and before the library's objects
// are destroyed (the handler is registered after they were made): a daemon thread's call that
// still computes would go on into destroyed objects, so the exit waits until it has ended.
void at_process_exit() {
  closing.store(true);
  wait_for_calls(-1);
}

}  // namespace

PYBIND11_MODULE(_vemba, m) {
  m.doc() = "The toolbox's plug-in entries on the standalone host (see the package vemba).";
  main_thread =
      py::module_::import("threading").attr("main_thread")().attr("ident").cast<unsigned long>();
  pthread_atfork(nullptr, nullptr, in_forked_child);
  std::atexit(at_process_exit);
  // As the interpreter starts to finalize (after the threads it waits for have ended), other
  // threads' calls stop at the next point where they would take the GIL back or start, and the
  // finalization waits until none is still converting arguments or results with the GIL (whose
  // unwinding by CPython's pthread_exit would run destructors after the interpreter is gone); a
  // call that computes is asked to end, as Ctrl-C asks. A call of the main thread goes on.
  py::module_::import("atexit").attr("register")(py::cpp_function([] {
    closing.store(true);
    py::gil_scoped_release release;
    wait_for_calls(2000);
  }));
  // Like a real host, a new matrix starts as the allocator gives it: the plug-ins write every
  // element of their outputs.
  standalone::set_unset_as_nan(false);
  m.def("call", &call, py::arg("name"), py::arg("args"), py::arg("nlhs"),
        py::arg("cells") = py::none(), py::arg("target") = -1,
        "call(name, args, nlhs, cells=None, target=-1) -> (outputs, console, error, forward, "
        "identifier)");
  m.def("interrupt", &interrupt, "Ends the running call as Ctrl-C does; False when none runs.");
  m.def("running", &running, "True while a call computes.");
  m.def("known", [](const std::string& name) { return standalone::known(name); });
}
