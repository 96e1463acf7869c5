"""The type stubs: the package says it has them (py.typed), their named form is each function's
signature, and mypy (Debian's) accepts the calls of both forms and flags wrong ones."""
import ast
import inspect
import os
import subprocess
import sys
import textwrap

import pytest

import vemba

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PACKAGE = os.path.dirname(vemba.__file__)
pytest.importorskip("mypy")


def stubs():
    """The overloads of every function in the stub file, by name, as ast nodes."""
    with open(os.path.join(PACKAGE, "__init__.pyi"), encoding="utf-8") as f:
        tree = ast.parse(f.read())
    out = {}
    for node in tree.body:
        if isinstance(node, ast.FunctionDef):
            out.setdefault(node.name, []).append(node)
    return out


def test_the_named_form_of_each_stub_is_the_functions_signature():
    assert os.path.exists(os.path.join(PACKAGE, "py.typed"))
    found = stubs()
    for name in vemba.FUNCTIONS:
        first = found[name][0].args
        runtime = inspect.signature(getattr(vemba, name)).parameters.values()
        positional = [p.name for p in runtime if p.kind == p.POSITIONAL_OR_KEYWORD]
        keywords = [p.name for p in runtime if p.kind == p.KEYWORD_ONLY]
        assert [a.arg for a in first.args] == positional, name
        assert [a.arg for a in first.kwonlyargs] == keywords, name


def mypy(code, tmp_path):
    path = tmp_path / "use.py"
    path.write_text(textwrap.dedent(code))
    env = dict(os.environ, MYPYPATH=os.path.dirname(PACKAGE))
    return subprocess.run([sys.executable, "-m", "mypy", "--no-incremental",
                           "--ignore-missing-imports", "--cache-dir", str(tmp_path / "cache"),
                           str(path)], capture_output=True, text=True, env=env)


def test_mypy_accepts_both_forms_and_the_results_types(tmp_path):
    r = mypy("""
        import numpy as np
        import vemba
        P = np.array([[0.0, 0, 20]])
        h = vemba.vembarect(P, 10, 10, 0.1, 0.1, 0.01, 2000, 0, 1, 1500, 0)
        h2, err = vemba.vembarect(P, [10, 10], [0.1, 0.1, 0.01, 2000], 0, [1, 1500, 0], nout=2)
        e: int = err
        hp = vemba.vembarect_p(P, a=10, b=10, dx=0.1, dy=0.1, dt=0.01, nt=2000, delay=0, v=1,
                               cp=1500, alpha=0, workers=2, cells="exact")
        y = vemba.mtconv(np.ones(5), np.ones(3))
        m: str = vemba.vemba_cellmodel()
        img = vemba.vemba_das(np.zeros((10, 2, 1)), 0, 0.01, np.zeros((2, 3)), np.zeros((2, 3)),
                              "plane", [0, 0], 1500, np.zeros((1, 3)), fnumber=1.5)
        print(h.shape, h2.shape, hp.shape, y.shape, e, m, img.shape)
        """, tmp_path)
    assert r.returncode == 0, r.stdout + r.stderr


def test_mypy_flags_wrong_calls(tmp_path):
    r = mypy("""
        import vemba
        vemba.vembarect([[0, 0, 20]], 10, 10, 0.1, 0.1, 0.01, 2000, 0, 1, 1500)
        vemba.vembarect_p([[0, 0, 20]], 10, 10, 0.1, 0.1, 0.01, 2000, 0, 1, 1500, 0, workers="4")
        vemba.mtconv([1.0], [1.0], nargout=2)
        """, tmp_path)
    assert r.returncode == 1
    assert r.stdout.count("error:") >= 3, r.stdout
