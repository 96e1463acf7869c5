"""The cells keyword: the cell model of one call of a discretised function, the process-wide
setting (the environment variable VEMBA_CELL_MODEL) exactly as it was afterwards, however the
call ends; refused by every other function."""
import ctypes
import os
import threading

import numpy as np
import pytest

import vemba

libc = ctypes.CDLL(None)
libc.getenv.restype = ctypes.c_char_p


def variable():
    """The process's own VEMBA_CELL_MODEL (os.environ is Python's copy of it)."""
    return libc.getenv(b"VEMBA_CELL_MODEL")


P = [[0, 0, 20], [4, 0, 20]]
M = [1, 1500, 0]
S = [0.5, 0.5, 0.01, 2000]   # coarse cells, where the two models differ most
C = np.column_stack([np.arange(4) - 1.5, np.zeros(4), np.zeros(4)])
CALLS = [
    ("vembarect", (P, [10, 10], S, 0, M)),
    ("vembacirc_p", (P, 5, S, 0, M, 2)),
    ("vembasphere_f", (P, [10, 40], S, 0, M)),
    ("vembacylind_d_p", (P, [10, 12, 20], S, 0, M, 3)),
    ("vemba_arr_rect", (P, [0.8, 5], C, S, 0, M, "x", 30, "off", [0, 0], "off", 0, 0)),
    ("vemba_arr_annu_p", (P, [1, 2, 3, 4], S, 0, M, "on", 20, "off", [], 0, 2)),
]


@pytest.mark.parametrize("name, args", CALLS, ids=[c[0] for c in CALLS])
def test_cells_is_the_model_of_one_call(name, args):
    f = getattr(vemba, name)
    point = f(*args)
    footprint = f(*args, cells="footprint")
    assert not np.array_equal(point, footprint)
    assert vemba.vemba_cellmodel() == "point" and variable() == b"point"
    assert np.array_equal(f(*args), point)
    old = vemba.vemba_cellmodel("footprint")
    try:
        assert np.array_equal(f(*args), footprint)
        assert np.array_equal(f(*args, cells="point"), point)
        assert vemba.vemba_cellmodel() == "footprint"
    finally:
        vemba.vemba_cellmodel(old)


def interrupted_call():
    long = (np.column_stack([np.zeros(500), np.zeros(500), np.full(500, 20.0)]), [10, 10],
            [0.002, 0.002, 0.01, 3000], 0, M)

    def stop():
        while not vemba._vemba.running():
            pass
        vemba.interrupt()
    t = threading.Thread(target=stop, daemon=True)
    t.start()
    try:
        vemba.vembarect(*long, cells="footprint")
    finally:
        t.join()


# Calls that fail, each with the exception it raises.
FAILING = [
    ("refused", lambda: vemba.vembarect(P, [10], S, 0, M, cells="footprint"), ValueError),
    ("out of bounds", lambda: vemba.vembarect(P, [10, 10], [0.5, 0.5, 0.01, 100], 0, M,
                                              cells="footprint"), vemba.OutOfBoundsError),
    ("interrupted", interrupted_call, KeyboardInterrupt),
]


@pytest.mark.parametrize("setting", [b"point", b"footprint", b"Footprint ", None])
@pytest.mark.parametrize("case", [f[0] for f in FAILING])
def test_the_setting_is_as_it_was_after_a_failed_call(case, setting, capsys):
    _, call, error = next(f for f in FAILING if f[0] == case)
    if setting is None:
        os.environ.pop("VEMBA_CELL_MODEL", None)
    else:
        os.environ["VEMBA_CELL_MODEL"] = setting.decode()
    with pytest.raises(error):
        call()
    assert variable() == setting
    assert vemba.vembarect(P, [10, 10], S, 0, M, cells="point") is not None
    assert variable() == setting


NOT_DISCRETISED = sorted(set(vemba.FUNCTIONS) - set(vemba.CELLS))


def test_the_discretised_functions_are_the_sir_functions():
    assert len(vemba.FUNCTIONS) == 50 and len(vemba.DISCRETISED) == 28
    assert all(n.startswith(("vemba_arr_", "vembarect", "vembacirc", "vembaline", "vembasphere",
                             "vembacylind")) for n in vemba.DISCRETISED)


@pytest.mark.parametrize("name", NOT_DISCRETISED)
def test_other_functions_refuse_the_keyword(name):
    with pytest.raises(TypeError, match=rf"^{name}\(\) takes no keyword 'cells': the cell model "
                                        "applies to the discretised SIR functions and the "
                                        "pulse-echo functions only"):
        getattr(vemba, name)(cells="footprint")
    assert vemba.vemba_cellmodel() == "point"


@pytest.mark.parametrize("value, error", [("Footprint", ValueError), ("", ValueError),
                                          (1, TypeError), (b"footprint", TypeError)])
def test_cells_takes_the_two_names_only(value, error):
    with pytest.raises(error, match="cells must be"):
        vemba.vembarect(P, [10, 10], S, 0, M, cells=value)
    assert variable() == b"point"


def test_the_setting_is_the_environment_variable():
    assert vemba.vemba_cellmodel("footprint") == "point"
    assert variable() == b"footprint" and os.environ["VEMBA_CELL_MODEL"] == "footprint"
    os.environ["VEMBA_CELL_MODEL"] = "point"
    assert vemba.vemba_cellmodel() == "point"
