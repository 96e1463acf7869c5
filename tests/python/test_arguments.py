"""Arguments of any memory order and of any dtype convertible to float64, numbers and lists, give
the results of float64 Fortran arrays; results have Octave's shapes; nout is Octave's nargout."""
import os
import subprocess
import sys

import numpy as np
import pytest

import vemba

P = np.array([[0, 0, 20], [3, 0, 20], [12, 0, 25]])
REST = ([10, 10], [0.1, 0.1, 0.01, 2500], 0, [1, 1500, 0])
REFERENCE = vemba.vembarect(np.asfortranarray(P, dtype=float),
                            *(np.asarray(a, dtype=float) for a in REST))

FORMS = [
    ("nested lists of ints", P.tolist()),
    ("C-ordered int64", np.ascontiguousarray(P)),
    ("C-ordered float64", np.ascontiguousarray(P, dtype=float)),
    ("Fortran float32", np.asfortranarray(P, dtype=np.float32)),
    ("strided view", np.asfortranarray(np.repeat(P, 2, axis=0))[::2]),
    ("transposed", np.ascontiguousarray(P.T).T),
    ("tuple of tuples", tuple(map(tuple, P.tolist()))),
]


@pytest.mark.parametrize("form, points", FORMS, ids=[f[0] for f in FORMS])
def test_any_form_of_the_points_gives_the_same_bits(form, points):
    h = vemba.vembarect(points, *REST)
    assert h.dtype == np.float64 and h.shape == (2500, 3) and h.flags.f_contiguous
    assert np.array_equal(h.view(np.uint64), REFERENCE.view(np.uint64))


def test_numbers_and_rows():
    # A 1-D array or list is a row, as [a b c] is: one point, whose column comes back 1-D.
    h = vemba.vembarect([0, 0, 20], np.array([10, 10]), (0.1, 0.1, 0.01, 2500), 0.0, [1, 1500, 0])
    assert h.shape == (2500,) and np.array_equal(h, REFERENCE[:, 0])
    # Numbers of any kind for scalars, str or bytes for options.
    assert np.array_equal(vemba.vembarect(P, *REST[:2], np.int32(0), REST[3], b"stop"), REFERENCE)
    # No points: an NT x 0 matrix.
    assert vemba.vembarect(np.zeros((0, 3)), *REST).shape == (2500, 0)


def test_empty_list_is_an_empty_matrix():
    # [] for the weights that no apodization reads, as in Octave.
    h = vemba.vemba_arr_annu([0, 0, 30], [1, 2, 3], [0.1, 0.1, 0.01, 400], 19, [1, 1500, 0],
                             "off", 30, "off", [], 0)
    assert h.shape == (400,) and h.max() > 0


def test_nout_is_octaves_nargout():
    h, err = vemba.vembarect(P, *REST, nout=2)
    assert np.array_equal(h, REFERENCE) and err == 0 and isinstance(err, int)
    # nout=0, the statement form, still gives the first output (Octave's ans).
    assert np.array_equal(vemba.vembarect(P, *REST, nout=0), REFERENCE)
    # Asking for WISDOM makes every later mtfftconv of the process plan with FFTW_MEASURE (as in
    # an Octave session), so it is asked in a process of its own.
    code = ("import numpy as np, vemba\n"
            "a = np.ones((30, 4), order='F')\n"
            "y, wisdom = vemba.mtfftconv(a, [1.0, 2.0], 2, nout=2)\n"
            "assert y.shape == (31, 4) and isinstance(wisdom, str) and wisdom.startswith('(')\n"
            "assert np.array_equal(vemba.mtfftconv(a, [1.0, 2.0], 2, wisdom), y)\n")
    subprocess.run([sys.executable, "-c", code], check=True,
                   env=dict(os.environ, PYTHONPATH=os.pathsep.join(sys.path)))
    assert vemba.vemba_cellmodel() == "point"
    assert vemba.vemba_cellmodel("point") == "point"
    assert vemba.vemba_cellmodel("point", nout=0) is None


def test_named_forms_take_the_optional_arguments_the_plugins_take():
    # The trailing arguments and trailing packed values that a form may leave out, a 1 x 1
    # result passed on as one number, and the empty window that stands for the default.
    C = np.column_stack([np.arange(4) * 0.5 - 0.75, np.zeros(4), np.zeros(4)])
    P2 = np.array([[0, 0, 10.0], [1, 0, 12]])
    tau = np.zeros((4, 1))
    delay, nt = vemba.vemba_timewin(P2, "rect", [0.4, 5], C, dx=0.05, dy=0.05, dt=0.01, cp=1500,
                                    tau=tau, nout=2)
    octave = vemba.vemba_timewin(P2, "rect", [0.4, 5], C, [0.05, 0.05, 0.01], 1500, tau, nout=2)
    assert np.array_equal(delay, octave[0]) and np.array_equal(nt, octave[1])
    h = vemba.vemba_arr_rect(P2, a=0.4, b=5, c=C, dx=0.05, dy=0.05, dt=0.01, nt=nt, delay=delay,
                             v=1, cp=1500, alpha=0, foc_met="off", foc_par=0, steer_met="off",
                             theta=0, phi=0, apod_met="off", w=0, apod_par=0)
    assert h.shape == (int(nt.item()), 2)
    with pytest.raises(TypeError, match="nt must be one number"):
        vemba.vembarect(P2, 10, 10, 0.1, 0.1, 0.01, [100, 200], 0, 1, 1500, 0)
    wav = np.sin(np.arange(20) / 3)
    rest = ([0, 0, 6], 1, "rect", [0.4, 2], C, np.zeros((4, 1)), np.ones((4, 1)), "rect",
            [0.4, 2], C)
    named = vemba.vemba_pulse_echo(*rest, dx=0.05, dy=0.05, dt=0.02, v=1, cp=1500, alpha=0,
                                   wavelet=wav, window=[7.0, 60])
    assert np.array_equal(named, vemba.vemba_pulse_echo(*rest, [0.05, 0.05, 0.02], [1, 1500, 0],
                                                        wav, [7.0, 60]))
    pressure = vemba.vemba_pulse_echo(*rest, dx=0.05, dy=0.05, dt=0.02, v=1, cp=1500, alpha=0,
                                      rho=1000, wavelet=wav, units="pressure")
    assert np.array_equal(pressure, vemba.vemba_pulse_echo(
        *rest, [0.05, 0.05, 0.02], [1, 1500, 0, 1000], wav, [], "pressure"))


def test_one_dimensional_signals_are_columns_each():
    assert vemba.mtconv(np.ones(3), np.ones((2, 1))).shape == (4, 1)
    y = np.zeros(4)
    assert vemba.mtconv(np.ones((3, 1)), np.ones(2), y=y) is y and np.array_equal(y, [1, 2, 2, 1])
    assert vemba.mtconv(np.ones(3), np.ones(2)).shape == (4,)
