"""Errors reach Python as exceptions with the plug-ins' exact texts: ValueError for refused calls,
vemba.OutOfBoundsError for an out-of-bounds stop; the console lines go to sys.stdout in order."""
import pickle
import re

import numpy as np
import pytest

import vemba

P = [[0, 0, 20], [5, 0, 20]]
REST = ([10, 10], [0.1, 0.1, 0.01, 2000], 0, [1, 1500, 0])
A = np.asfortranarray(np.ones((20, 3)))

REFUSED = [
    ("vembarect", ([[0, 0, 20]], [10, 10]), {}, "vembarect requires 5 or 6 input arguments!"),
    ("vembarect", (P, *REST), {"nout": 3}, "Too many output arguments for vembarect !"),
    ("vembarect", ([[0, 0]], *REST), {},
     "Argument 1 must be a (number of observation points) x 3 matrix!"),
    ("vembarect", ("P", *REST), {}, "Argument 1 must be a double matrix!"),
    ("vembarect", (P, [10], *REST[1:]), {}, "Argument 2 must be a vector of length 2!"),
    ("vembarect", (P, *REST, 1), {}, "Argument 6 must be a string"),
    ("vembarect", (P, *REST, "loud"), {}, "Unknown error level!"),
    ("vembarect_p", (P, *REST, 0), {},
     "Argument 6 must be larger or equal to 1 (min number of CPUs)!"),
    ("anrect", (P, [10, 10], [0.01, 100], 0, [1, 1500]), {"nout": 2},
     "Too many output arguments for anrect!"),
    ("mtconv", (A, [1, 2, 3], 0.5), {},
     "Argument 3 must be larger or equal to 1 (min number of CPUs)!"),
    ("mtconv", (A, [1, 2, 3], 1, "Y"), {}, "Arg 4 must be a matrix (not a string)"),
    ("mtconv", (A, [1], 1, A), {},
     "Argument 4 must not share its data with the arguments it is computed from!"),
    ("mtfftconv", (A, [1, 2, 3], 1, "hello"), {},
     "The string in arg 4 do not seem to be in fftw wisdom format!"),
    ("mtfftconv", (A, [1, 2, 3], 1, np.zeros((22, 3), order="F")), {"nout": 1},
     "4th arg is not a fftw wisdom string and in-place mode is assumed. But then there should "
     "be no output args!"),
    ("mtcopy", (A, [1, 2], [1, 2], A[:, :2], 1), {},
     "Argument 1 must not share its data with the arguments it is computed from!"),
    ("vemba_cellmodel", ("Point",), {}, "Unknown cell model! (point, footprint or exact)"),
    ("vemba_cellmodel", (1,), {}, "Argument 1 must be a string"),
    ("vemba_apodwin", ("ud", 16, 0), {}, " 'ud'- (user defined) meaningless for this function!"),
]


@pytest.mark.parametrize("name, args, keywords, text", REFUSED,
                         ids=[f"{r[0]}-{k}" for k, r in enumerate(REFUSED)])
def test_refused_calls_raise_value_error_with_the_plugin_text(name, args, keywords, text):
    with pytest.raises(ValueError) as caught:
        getattr(vemba, name)(*args, **keywords)
    assert type(caught.value) is ValueError
    assert str(caught.value) == text


# Calls that stop at the "stop" level (the default), and the report each prints first.
REPORT = re.compile(r"^(SIR|Delay) out of bounds \(offset = (-?\d+) samples\)$")
STOPS = [
    ("vembarect", (P, [10, 10], [0.1, 0.1, 0.01, 1000], 0, [1, 1500, 0]), "SIR"),
    ("vembarect", (P, [10, 10], [0.1, 0.1, 0.01, 2000], 15, [1, 1500, 0]), "SIR"),
    ("vembarect_p", (P, [10, 10], [0.1, 0.1, 0.01, 1000], 0, [1, 1500, 0], 2), "SIR"),
    ("vemba_arr_annu", ([0, 0, 30], [1, 2], [0.1, 0.1, 0.01, 100], 0, [1, 1500, 0], "off", 30,
                        "off", [], 0), "SIR"),
    ("bfsum", ([[0, 0, 10], [0, 0, 50]], [0.1, 300], 0, 1500), "Delay"),
]


@pytest.mark.parametrize("name, args, what", STOPS,
                         ids=[f"{s[0]}-{k}" for k, s in enumerate(STOPS)])
def test_out_of_bounds_stop_raises_its_own_type_after_the_report(name, args, what, capsys):
    with pytest.raises(vemba.OutOfBoundsError) as caught:
        getattr(vemba, name)(*args)
    e = caught.value
    assert isinstance(e, RuntimeError) and not isinstance(e, ValueError)
    lines = capsys.readouterr().out.splitlines()
    assert lines and all(REPORT.match(line) for line in lines)
    assert str(e) == e.report == lines[0]
    assert e.report.startswith(what) and e.offset == int(REPORT.match(lines[0]).group(2))
    again = pickle.loads(pickle.dumps(e))
    assert type(again) is vemba.OutOfBoundsError
    assert (str(again), again.report, again.offset) == (str(e), e.report, e.offset)


def test_warn_level_reports_go_to_sys_stdout_in_order(capsys):
    # A 1 x 1 mm piston of 16 cells whose farthest cells arrive just after the column's end.
    args = ([[0, 0, 20]], [1, 1], [0.25, 0.25, 0.01, 1334], 0, [1, 1500, 0], "warn")
    h, err = vemba.vembarect(*args, nout=2)
    out = capsys.readouterr().out
    assert err == -2
    lines = out.splitlines()
    assert lines and out.endswith("\n") and all(REPORT.match(line) for line in lines)
    # The same call again prints the same lines in the same order; "ignore" prints none.
    vemba.vembarect(*args)
    assert capsys.readouterr().out == out
    h2, err2 = vemba.vembarect(*args[:-1], "ignore", nout=2)
    assert capsys.readouterr().out == "" and err2 == -3
    assert np.array_equal(h, h2)


def test_errors_of_the_package_itself():
    with pytest.raises(TypeError, match="argument 1 is None"):
        vemba.vembarect(None, *REST)
    with pytest.raises(TypeError, match="unexpected keyword argument 'nargout'"):
        vemba.vembarect(P, *REST, nargout=2)
    with pytest.raises(ValueError, match="nout must be at least 0"):
        vemba.vembarect(P, *REST, nout=-1)
    # The named form: Python's own errors for what is missing or given twice.
    with pytest.raises(TypeError, match="vembarect\\(\\): missing a required argument: 'p'"):
        vemba.vembarect()
    with pytest.raises(TypeError, match="missing a required argument: 'alpha'"):
        vemba.vembarect(P, 10, 10, 0.1, 0.1, 0.01, 2000, 0, 1, 1500)
    with pytest.raises(TypeError, match="multiple values for argument 'a'"):
        vemba.vembarect(P, 10, 10, 0.1, 0.1, 0.01, 2000, 0, 1, 1500, 0, a=3)
    with pytest.raises(TypeError, match="given twice"):
        vemba.vembarect_p(P, 10, 10, 0.1, 0.1, 0.01, 2000, 0, 1, 1500, 0, 2, workers=2)
    with pytest.raises(TypeError, match="takes no keyword 'a'"):
        vemba.vembarect(P, *REST, a=3)
    # Complex values are refused where they would be cut to their real part.
    with pytest.raises(TypeError, match="argument 1 is complex"):
        vemba.vembarect(np.array(P) + 5j, *REST)
    with pytest.raises(TypeError, match="argument 3 is complex"):
        vemba.mtconv(A, [1, 2], 1 + 0j)


class RaisingArray:
    """An object whose array raises the exception (np.asarray calls __array__)."""

    def __init__(self, exception):
        self.exception = exception

    def __array__(self, *args, **kwargs):
        raise self.exception


class RaisingNumber:
    """A number whose float64 value raises the exception (__float__)."""

    def __init__(self, exception):
        self.exception = exception

    def __float__(self):
        raise self.exception


# How an exception that comes while argument 2 is read is seen: Ctrl-C, an exhausted memory and
# the exceptions that are no Exception are the caller's as they are; the others say that the
# argument cannot be read.
WHILE_READ = [
    ("as an array", KeyboardInterrupt("Ctrl-C while read"), None),
    ("as an array", MemoryError("no memory while read"), None),
    ("as an array", SystemExit(4), None),
    ("as an array", ValueError("bad"), "vembarect(): argument 2 cannot be read as an array "
                                       "(ValueError: bad"),
    ("as float64 numbers", KeyboardInterrupt("Ctrl-C while read"), None),
    ("as float64 numbers", MemoryError("no memory while read"), None),
    ("as float64 numbers", ZeroDivisionError("bad"),
     "vembarect(): argument 2 cannot be read as float64 numbers (ZeroDivisionError: bad"),
]


@pytest.mark.parametrize("read, exception, text", WHILE_READ,
                         ids=[f"{w[0]}-{type(w[1]).__name__}" for w in WHILE_READ])
def test_an_exception_while_an_argument_is_read(read, exception, text):
    # An array of objects is read as float64 through their __float__.
    argument = (RaisingArray(exception) if read == "as an array"
                else np.array([RaisingNumber(exception), RaisingNumber(exception)], dtype=object))
    with pytest.raises(BaseException) as caught:
        vemba.vembarect(P, argument, *REST[1:])
    if text is None:
        assert caught.value is exception
    else:
        assert type(caught.value) is TypeError and str(caught.value).startswith(text)
    assert not vemba._vemba.running()
    assert vemba.vembarect(P, *REST).shape == (2000, 2)


NO_UTF8 = "'utf-8' codec can't encode character '\\udcff' in position 0: surrogates not allowed"
PACKAGE_REFUSALS = [
    ("error level", "vembarect", (P, *REST, "\udcff"), {},
     f"vembarect(): argument 6 is a str that cannot be encoded as UTF-8 ({NO_UTF8})"),
    ("error level, 0-d array", "vembarect", (P, *REST, np.array("\udcff")), {},
     f"vembarect(): argument 6 is a str that cannot be encoded as UTF-8 ({NO_UTF8})"),
    ("wisdom", "mtfftconv", (A, [1, 2, 3], 1, "\udcff"), {},
     f"mtfftconv(): argument 4 is a str that cannot be encoded as UTF-8 ({NO_UTF8})"),
    ("cell model", "vemba_cellmodel", ("\udcff",), {},
     f"vemba_cellmodel(): argument 1 is a str that cannot be encoded as UTF-8 ({NO_UTF8})"),
    ("cells", "vembarect", (P, *REST), {"cells": "\udcff"},
     "vembarect(): cells must be \"point\", \"footprint\" or \"exact\", not '\\udcff'"),
    ("nout 2**31", "vembarect", (P, *REST), {"nout": 2**31},
     "vembarect(): nout must be at most 2147483647"),
    ("nout 2**64", "mtconv", (A, [1, 2, 3], 1), {"nout": 2**64},
     "mtconv(): nout must be at most 2147483647"),
]


@pytest.mark.parametrize("what, name, args, keywords, text", PACKAGE_REFUSALS,
                         ids=[r[0] for r in PACKAGE_REFUSALS])
def test_values_the_package_cannot_pass_raise_value_error(what, name, args, keywords, text):
    with pytest.raises(ValueError) as caught:
        getattr(vemba, name)(*args, **keywords)
    assert type(caught.value) is ValueError and str(caught.value) == text
    assert vemba.vemba_cellmodel() == "point"


def test_errors_carry_the_plugins_identifier(capsys):
    with pytest.raises(ValueError) as caught:
        vemba.vembarect([[0, 0]], *REST)
    assert caught.value.identifier == "vemba:vembarect:badArgument"
    with pytest.raises(vemba.OutOfBoundsError) as caught:
        vemba.vembarect(P, [10, 10], [0.1, 0.1, 0.01, 1000], 0, [1, 1500, 0])
    assert caught.value.identifier == "vemba:vembarect:outOfBounds"
    with pytest.raises(ValueError) as caught:
        vemba.vemba_cellmodel("Point")
    assert caught.value.identifier == "vemba:vemba_cellmodel:unknownOption"
