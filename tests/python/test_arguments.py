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
