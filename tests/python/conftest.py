"""Shared set-up of the Python tests: the package from build/python (PYTHONPATH, as CTest sets
it, or the build folder beside the sources), and every test leaves the cell model as it found it."""
import os
import sys

import pytest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

try:
    import vemba  # noqa: F401
except ImportError:
    sys.path.insert(0, os.path.join(ROOT, "build", "python"))
    import vemba  # noqa: F401


@pytest.fixture(autouse=True)
def same_cell_model():
    before = os.environ.get("VEMBA_CELL_MODEL")
    model = vemba.vemba_cellmodel()
    yield
    vemba.vemba_cellmodel(model)
    if before is None:
        os.environ.pop("VEMBA_CELL_MODEL", None)
    else:
        os.environ["VEMBA_CELL_MODEL"] = before
