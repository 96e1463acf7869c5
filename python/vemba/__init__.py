"""vemba: spatial impulse responses of ultrasound transducers and arrays, from Python.

The toolbox's 50 functions, computed by the same compiled kernels as in GNU Octave (the same
bits), each with its parameters named as its Octave help names them:

    >>> import numpy as np, vemba
    >>> P = np.array([[0, 0, 20], [5, 0, 20]])          # observation points, mm
    >>> h = vemba.vembarect(P, a=10, b=10, dx=0.05, dy=0.05, dt=0.01, nt=2000, delay=0,
    ...                     v=1, cp=1500, alpha=0)
    >>> h.shape                                         # nt x points
    (2000, 2)

Calls: a packed Octave argument such as [A B] or [DX DY DT NT] is one parameter per value
(a, b, dx, dy, dt, nt); the Octave form, vectors by position, gives the same bits:
vembarect(P, [10, 10], [0.05, 0.05, 0.01, 2000], 0, [1, 1500, 0]). The threaded functions take
the thread count as n_cpu or workers= (by default every core the process may use). nout is
Octave's nargout: nout=2 returns (H, ERR) of the SIR functions, (Y, WISDOM) of mtfftconv. Each
function's docstring (help(vemba.vembarect)) has its parameters, units and an example;
octave_help(name) gives its Octave help text, with every error text.

Arrays: NumPy arrays of any dtype convertible to float64, numbers and lists. A float64 array in
Fortran order is read where it lies; any other (C order, another dtype, strided) is copied once
before the call (about 30 ms per 100 MB on a current machine, and its size in memory meanwhile).
A 1-D array is one signal, a column, in the convolutions (mtconv, mtfftconv, mtsumfftconv), in
vemba_envelope and vemba_pressure, and elsewhere a row as [a b c] is in Octave (so a 1-D P is
one point). A result that is one signal comes back 1-D: a convolution or envelope of 1-D
signals, the SIR of one point given as a 1-D P, vemba_apodwin's window. Complex values are
refused with TypeError (never cut to their real part), but for the IQ data that vemba_das and
vemba_envelope read. Results are float64 arrays of Octave's shape otherwise (Fortran order).

In place: mtcopy, and mtconv, mtfftconv and mtsumfftconv given a target y, write into a NumPy
array, which must be float64, in Fortran order, contiguous and writable, such as
numpy.zeros((m, n), order="F"), and return it.

Errors: ValueError with the plug-in's text for a refused call; TypeError for what Python
refuses (a missing or unknown parameter, an argument of a kind no array is made of, complex
values); OutOfBoundsError (a RuntimeError) at the "stop" error level; KeyboardInterrupt("CTRL-C
pressed!") on Ctrl-C or interrupt() from another thread. The plug-ins' printed lines go to
sys.stdout when the call returns.

Threads: a call releases the GIL while it computes. Calls are taken one at a time in a process
(the signal handlers, the console and the cell-model setting are the process's).

Cell model: the discretised SIR functions and the pulse-echo functions take cells="point",
"footprint" or "exact", the model of that call alone (vemba_cellmodel is the process's).
"""
import _thread
import inspect
import operator
import os
import re
import sys

from . import _signatures, _vemba
from ._help import HELP
from ._version import __version__

__all__ = ["__version__", "OutOfBoundsError", "interrupt", "octave_help", "FUNCTIONS", "CELLS"]


class OutOfBoundsError(RuntimeError):
    """A cell's sample fell outside its column at the "stop" error level.

    The plug-in prints the report ("SIR out of bounds (offset = N samples)", or "Delay out of
    bounds ..." for bfsum) and ends with an error of no text (Octave shows "error: " alone). The
    exception's message is that report, its attribute offset the N of the report (None if there
    was none) and report the line itself.
    """

    def __init__(self, report, offset=None):
        super().__init__(report)
        self.report = report
        self.offset = offset

    def __reduce__(self):
        # Pickled whole (as when it comes back from another process).
        return (type(self), (self.report, self.offset))


def interrupt():
    """Ends the call that is running (on any thread) as Ctrl-C does: it raises
    KeyboardInterrupt("CTRL-C pressed!") in its caller. Returns False when no call runs."""
    return _vemba.interrupt()


def octave_help(name):
    """The help text that GNU Octave's `help NAME` prints for the function `name` (str)."""
    return HELP[name]


# The discretised SIR functions: single elements and arrays, serial and threaded. They take the
# cells keyword, and their second output is the error value.
_SIR = [
    "vembarect", "vembacirc", "vembaline", "vembarect_f", "vembacirc_f",
    "vembasphere_f", "vembasphere_d", "vembacylind_f", "vembacylind_d",
    "vemba_arr_rect", "vemba_arr_circ", "vemba_arr_cylind_f", "vemba_arr_cylind_d",
    "vemba_arr_annu",
]
DISCRETISED = tuple(sorted(_SIR + [n + "_p" for n in _SIR]))
_ERROR_VALUE = set(DISCRETISED) | {"bfsum", "bfsum_arr"}
# The functions whose results depend on the cell model: they take the cells keyword.
CELLS = tuple(sorted(DISCRETISED + ("vemba_pulse_echo", "vemba_pulse_echo_p")))
_WISDOM = {"mtfftconv", "mtsumfftconv"}
# nout is Octave's nargout, a C int.
_NOUT_MAX = 2**31 - 1
FUNCTIONS = tuple(sorted(DISCRETISED + (
    "anrect", "ancirc", "anscirc", "bfsum", "bfsum_arr", "synfoc", "synfoc_p",
    "mtconv", "mtcopy", "mtfftconv", "mtsumfftconv",
    "vemba_att", "vemba_apodwin", "vemba_cellmodel",
    "vemba_txlaw", "vemba_timewin", "vemba_pulse_echo", "vemba_pulse_echo_p", "vemba_pressure",
    "vemba_das", "vemba_das_p", "vemba_envelope")))


def _in_place(name, args):
    """Whether args make an in-place form, which returns nothing (nout 0 by default)."""
    if name == "mtcopy":
        return True
    if name == "mtconv":
        return len(args) >= 4
    # For the FFT convolutions a text as argument 4 is wisdom.
    return name in _WISDOM and len(args) >= 4 and not isinstance(args[3], (str, bytes))


def _target(name, args):
    """The index of the in-place target among args, or None; a text there is left to the
    plug-in to refuse."""
    if not _in_place(name, args) or not args:
        return None
    k = 0 if name == "mtcopy" else 3
    return None if isinstance(args[k], (str, bytes)) else k


def _check_target(name, pos, y):
    what = None
    if not hasattr(y, "__array_interface__") or not hasattr(y, "flags"):
        what = f"a {type(y).__name__}"
    elif y.dtype != "float64":
        what = f"an array of dtype {y.dtype}"
    elif not y.flags.f_contiguous:
        what = ("a C-ordered array" if y.flags.c_contiguous else "a non-contiguous array")
    elif not y.flags.writeable:
        what = "a read-only array"
    elif not y.flags.aligned:
        what = "an unaligned array"
    if what is not None:
        raise ValueError(
            f"{name}(): argument {pos + 1} is written in place and must be a writable, "
            f"contiguous float64 NumPy array in Fortran (column-major) order, such as "
            f"numpy.zeros(shape, order=\"F\"); got {what}")


_REPORT = re.compile(r"^(.*out of bounds) \(offset = (-?\d+) samples\)$", re.M)


def _error(text, console):
    if text == "CTRL-C pressed!\n":
        return KeyboardInterrupt("CTRL-C pressed!")
    if text == "":
        m = _REPORT.search(console)
        if m is None:
            return OutOfBoundsError("out of bounds")
        return OutOfBoundsError(m.group(0), int(m.group(2)))
    return ValueError(text[:-1] if text.endswith("\n") else text)


def _print(text):
    out = sys.stdout
    if out is not None:
        out.write(text)
        out.flush()


def _call(name, args, nout, cells):
    target = _target(name, args)
    if target is not None:
        _check_target(name, target, args[target])
    if nout is None:
        nlhs = 0 if _in_place(name, args) else 1
    else:
        nlhs = operator.index(nout)
        if nlhs < 0:
            raise ValueError(f"{name}(): nout must be at least 0")
        if nlhs > _NOUT_MAX:
            raise ValueError(f"{name}(): nout must be at most {_NOUT_MAX}")
    outputs, console, error, forward, identifier = _vemba.call(
        name, tuple(args), nlhs, cells, -1 if target is None else target)
    console = console.decode("utf-8", "replace")
    if console:
        _print(console)
    if forward:
        _thread.interrupt_main()
    if error is not None:
        e = _error(error, console)
        # The plug-in's error identifier, vemba:<function>:<kind>, as Octave's errors have it.
        e.identifier = identifier
        raise e from None
    if name == "vemba_cellmodel" and args:
        # The setting is the process's environment variable: os.environ shows it too.
        os.environ["VEMBA_CELL_MODEL"] = args[0] if isinstance(args[0], str) else \
            args[0].decode()
    if nlhs <= 1:
        return outputs[0]
    values = list(outputs[:nlhs])
    if name in _ERROR_VALUE and values[1] is not None:
        values[1] = int(values[1].item())
    return tuple(values)


def _own_docs():
    """The numpydoc texts of the python/vemba/_docs_*.py modules, by function name."""
    import importlib
    import pkgutil
    docs = {}
    for info in pkgutil.iter_modules(__path__):
        if info.name.startswith("_docs_"):
            docs.update(importlib.import_module(f"{__name__}.{info.name}").DOCS)
    return docs


_DOCS = _own_docs()

_N_CPU = """n_cpu : int, optional
    Number of worker threads (Octave's N_CPU), at least 1; by default every core this process
    may run on. The result does not depend on it, bit for bit.
"""
_WORKERS = """workers : int, optional
    The same as `n_cpu`, by keyword.
"""


def _section(text, title):
    """The span (start, end) of a numpydoc section's body, or None."""
    m = re.search(r"^%s\n-{%d}\n" % (re.escape(title), len(title)), text, re.M)
    if m is None:
        return None
    end = re.search(r"^\S.*\n-+\n", text[m.end():], re.M)
    return m.end(), m.end() + (end.start() if end else len(text) - m.end())


def _twin_doc(name, serial):
    """A threaded twin's docstring from its serial function's: its own summary, the thread
    count among the parameters where the signature has it, the examples calling the twin."""
    text = _DOCS[serial]
    rest = text.split("\n", 1)[1]
    summary = f"Threaded {serial}: the same result, bit for bit, on several cores."
    body = rest
    span = _section(body, "Parameters")
    if span is not None:
        # workers before the call's own keywords; n_cpu where the twin's signature has it,
        # after the entry of the parameter before it (before err_level in the SIR functions,
        # between rho and window in vemba_pulse_echo_p).
        start, end = span
        params = body[start:end].rstrip("\n") + "\n"
        keyword = re.search(r"^(nout|cells)\b", params, re.M)
        cut = keyword.start() if keyword else len(params)
        params = params[:cut] + _WORKERS + params[cut:]
        order = _signatures.signature_of(name, HELP[name]).parameters
        k = order.index("n_cpu") if "n_cpu" in order else 0
        entry = None
        if k > 0:
            entry = re.search(r"^(?:\w+, )*%s\b.*\n(?:[ \t].*\n|\n(?=[ \t]))*"
                              % re.escape(order[k - 1]), params, re.M)
        if entry is not None:
            cut = entry.end()
        else:
            level = re.search(r"^err_level\b", params, re.M)
            cut = (level or re.search(r"^workers\b", params, re.M)).start()
        params = params[:cut] + _N_CPU + params[cut:]
        body = body[:start] + params + "\n" + body[end:].lstrip("\n")
    # The examples call the twin (their continuation lines moved to stay aligned), and See Also
    # points back to the serial function.
    call = re.compile(r"\bvemba\.%s\(" % re.escape(serial))
    lines, depth = [], 0
    for line in body.split("\n"):
        if depth > 0 and line.startswith("... "):
            # A continuation line within the renamed call's parentheses.
            line = "... " + " " * (len(name) - len(serial)) + line[4:]
            depth += line.count("(") - line.count(")")
        else:
            depth = 0
        m = call.search(line)
        if m:
            line = call.sub(f"vemba.{name}(", line)
            rest = line[m.start():]
            depth = rest.count("(") - rest.count(")")
        if re.match(r"^%s\s*:" % re.escape(name), line):
            line = f"{serial} : The same on one thread."
        lines.append(line)
    body = "\n".join(lines)
    return summary + "\n" + body


def _docstring(name):
    if name in _DOCS:
        return _DOCS[name]
    return _twin_doc(name, name[:-2])


# What the Python forms read and give beyond Octave's.
# The convolutions, the envelope and the pressure take a 1-D array as one signal (a column), and
# give one signal back 1-D when every signal they were given was 1-D: the positions of those
# arguments in the Octave arguments.
_SIGNALS = {"mtconv": (0, 1, 3), "mtfftconv": (0, 1, 3), "mtsumfftconv": (0, 1, 3),
            "vemba_envelope": (0,), "vemba_pressure": (0, 4)}
# A single observation point given as a 1-D [x, y, z] gives its column 1-D.
_POINT_COLUMNS = set(DISCRETISED) | {"anrect", "ancirc", "anscirc", "vemba_att", "bfsum",
                                      "bfsum_arr"}
# Complex input is refused but where it is read: the channel data of vemba_das and the signals
# of vemba_envelope (IQ data), argument 1.
_COMPLEX = {"vemba_das": (0,), "vemba_das_p": (0,), "vemba_envelope": (0,)}


def _is_complex(value):
    if isinstance(value, (str, bytes)):
        return False
    if isinstance(value, complex):
        return True
    dtype = getattr(value, "dtype", None)
    if dtype is not None:
        return dtype.kind == "c"
    if isinstance(value, (list, tuple)):
        return any(_is_complex(v) for v in value)
    return False


def _one_dimensional(value):
    return getattr(value, "ndim", None) == 1 or (
        isinstance(value, (list, tuple)) and len(value) > 0 and
        not any(isinstance(v, (list, tuple)) or getattr(v, "ndim", 0) > 0 for v in value))


def _as_column(value):
    import numpy
    if isinstance(value, numpy.ndarray):
        return value.reshape(-1, 1)  # a view: an in-place target stays the caller's memory
    return numpy.asarray(value, dtype=float).reshape(-1, 1)


def _prepare(name, args, target):
    """The arguments as the plug-in reads them, and whether the result is one signal (1-D).
    The in-place target is judged by _check_target."""
    for k, value in enumerate(args):
        if k != target and _is_complex(value) and k not in _COMPLEX.get(name, ()):
            raise TypeError(f"{name}(): argument {k + 1} is complex; the function reads real "
                            f"values only (pass value.real to use the real part)")
    flat = False
    positions = [k for k in _SIGNALS.get(name, ()) if k < len(args) and
                 not isinstance(args[k], (str, bytes))]
    ones = [k for k in positions if _one_dimensional(args[k])]
    if ones:
        # Each 1-D signal is a column; the result is one signal when all of them were.
        args = list(args)
        for k in ones:
            args[k] = _as_column(args[k])
        flat = len(ones) == len(positions)
    if name in _POINT_COLUMNS and args and _one_dimensional(args[0]):
        flat = True
    return args, flat


def _flatten(result, flat, name):
    """A 2-D result of one column (or the window of vemba_apodwin) as a 1-D array."""
    if name == "vemba_apodwin" or flat:
        if getattr(result, "ndim", 0) == 2 and result.shape[1] == 1:
            return result.reshape(-1, order="F")
    return result


# Arguments that the plug-ins take empty ([]) for their default, filled in when a later one is
# given without them.
_FILLED = {"vemba_pulse_echo": {"window": []}, "vemba_pulse_echo_p": {"window": []}}


def _octave_form(sig, args):
    """Whether positional args are in the Octave form: a vector (of any length: the plug-in
    judges it) where the first packed argument stands, where the named form has a number."""
    if not sig.packed_at:
        return False
    first = min(sig.packed_at)
    if first >= len(args) or isinstance(args[first], (str, bytes)):
        return False
    import numpy
    try:
        return numpy.ndim(args[first]) > 0
    except Exception:
        # No number: the plug-in's reader says what it cannot read.
        return True


def _arguments(name, sig, pysig, args, keywords):
    """The Octave arguments of a call: positional ones of the Octave form as they are, or the
    named values packed into the arguments of their form."""
    workers = keywords.pop("workers", None) if sig.threaded else None
    if _octave_form(sig, args):
        for k in keywords:
            if k not in sig.parameters:
                raise TypeError(f"{name}() got an unexpected keyword argument {k!r}")
        if keywords:
            raise TypeError(f"{name}(): the Octave form (packed vectors by position) takes no "
                            f"keyword {next(iter(keywords))!r}; name every value instead: "
                            f"{sig.describe()}")
        if workers is not None:
            raise TypeError(f"{name}(): the Octave form gives the thread count by position "
                            f"(N_CPU); workers= is for the named form")
        return list(args)
    options = {}
    if sig.options:
        known = set(sig.parameters)
        options = {k: keywords.pop(k) for k in list(keywords) if k not in known}
    try:
        bound = pysig.bind(*args, **keywords)
    except TypeError as e:
        raise TypeError(f"{name}(): {e}") from None
    given = {k: v for k, v in bound.arguments.items() if v is not None and k != "options"}
    if sig.threaded:
        if workers is not None:
            if "n_cpu" in given:
                raise TypeError(f"{name}(): the thread count is given twice (n_cpu and "
                                f"workers)")
            given["n_cpu"] = workers
        given.setdefault("n_cpu", _signatures.threads())
    form, slots = sig.form_of(given)
    if form is None and _FILLED.get(name):
        # An argument between two given ones that the plug-in takes empty for its default.
        form, slots = sig.form_of({**_FILLED[name], **given})
        given = {**_FILLED[name], **given}
    if form is None:
        raise TypeError(f"{name}(): no form of the call takes "
                        f"{', '.join(k for k in given if k != 'n_cpu')}: {sig.describe()}")
    out = []
    for slot in slots:
        out.append(given[slot[0]] if len(slot) == 1 else _packed(name, slot, given))
    for key, value in options.items():
        out += [key, value]
    return out


def _packed(name, slot, given):
    """The values of a packed argument as one list of numbers; each may be any one-number
    array (such as a 1 x 1 result)."""
    import numpy
    values = []
    for n in slot:
        v = given[n]
        if isinstance(v, (str, bytes)) or numpy.size(v) != 1:
            raise TypeError(f"{name}(): {n} must be one number")
        values.append(numpy.asarray(v).reshape(-1)[0] if numpy.ndim(v) else v)
    return values


def _python_signature(name, sig):
    P = inspect.Parameter
    params = [P(n, P.POSITIONAL_OR_KEYWORD) for n in sig.required]
    params += [P(n, P.POSITIONAL_OR_KEYWORD, default=None) for n in sig.optional]
    if sig.threaded:
        params.append(P("workers", P.KEYWORD_ONLY, default=None))
    params.append(P("nout", P.KEYWORD_ONLY, default=None))
    if name in CELLS:
        params.append(P("cells", P.KEYWORD_ONLY, default=None))
    if sig.options:
        params.append(P("options", P.VAR_KEYWORD))
    return inspect.Signature(params)


def _function(name):
    sig = _signatures.signature_of(name, HELP[name])
    pysig = _python_signature(name, sig)
    # The named form binds the parameters alone; the call's own keywords are taken first.
    binding = pysig.replace(parameters=[p for p in pysig.parameters.values()
                                        if p.kind == p.POSITIONAL_OR_KEYWORD])

    def function(*args, **keywords):
        nout = keywords.pop("nout", None)
        cells = keywords.pop("cells", None) if name in CELLS else None
        if "cells" in keywords:
            raise TypeError(
                f"{name}() takes no keyword 'cells': the cell model applies to the "
                f"discretised SIR functions and the pulse-echo functions only "
                f"({', '.join(CELLS)})")
        octave = _arguments(name, sig, binding, args, keywords)
        target = _target(name, octave)
        given_target = None if target is None else octave[target]
        octave, flat = _prepare(name, octave, target)
        result = _call(name, octave, nout, cells)
        if target is not None and not nout:
            # An in-place form returns its target, as it was given.
            return given_target
        if isinstance(result, tuple):
            return (_flatten(result[0], flat, name),) + result[1:]
        return _flatten(result, flat, name)

    function.__name__ = function.__qualname__ = name
    function.__module__ = __name__
    function.__doc__ = _docstring(name)
    function.__signature__ = pysig
    return function


for _name in FUNCTIONS:
    if not _vemba.known(_name):
        raise ImportError(f"vemba._vemba has no entry {_name}")
    globals()[_name] = _function(_name)
    __all__.append(_name)
del _name
