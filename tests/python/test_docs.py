"""Every function has its help text as its docstring, made at build time from the same .m file
that Octave's help prints."""
import glob
import inspect
import os
import pydoc

import pytest

import vemba

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
FAMILIES = ["analytic", "arr", "echo", "imaging", "model", "signal", "single"]
HELP_FILES = {os.path.splitext(os.path.basename(p))[0]: p
              for f in FAMILIES for p in glob.glob(os.path.join(ROOT, f, "*.m"))}


def test_one_function_per_help_file():
    assert sorted(HELP_FILES) == sorted(vemba.FUNCTIONS) and len(vemba.FUNCTIONS) == 50
    assert all(callable(getattr(vemba, n)) for n in vemba.FUNCTIONS)
    assert set(vemba.FUNCTIONS) <= set(vemba.__all__)


@pytest.mark.parametrize("name", sorted(HELP_FILES))
def test_docstring_holds_the_help_text(name):
    with open(HELP_FILES[name], encoding="utf-8") as f:
        lines = [line.rstrip("\n") for line in f]
    assert all(line.startswith("##") for line in lines)
    text = "\n".join(line[4:] if line.startswith("##  ") else "" for line in lines).rstrip()
    f = getattr(vemba, name)
    assert f.__name__ == name and f.__module__ == "vemba"
    assert text in f.__doc__
    keywords = ("nout", "cells") if name in vemba.CELLS else ("nout",)
    if name.endswith("_p") or name.startswith("mt") or name == "vemba_envelope":
        keywords = ("workers",) + keywords
    params = inspect.signature(f).parameters.values()
    assert tuple(p.name for p in params if p.kind == p.KEYWORD_ONLY) == keywords
    shown = pydoc.render_doc(f, renderer=pydoc.plaintext)
    assert text.splitlines()[0] in shown


def test_the_readme_example_runs():
    with open(os.path.join(ROOT, "README.md"), encoding="utf-8") as f:
        readme = f.read()
    section = readme[readme.index("\n## Python\n"):]
    code = section[section.index("```python\n") + 10:]
    code = code[:code.index("```")]
    names = {}
    exec(compile(code, "README.md", "exec"), names)
    assert names["h"].shape == (2000, 2) and names["err"] == 0
    assert names["y"].shape == (2099, 2) and names["y"].any()
