"""Every function has a numpydoc docstring of its own whose examples run, a signature that names
its parameters, and Octave's help text at hand (octave_help), made at build time from the same
.m file that Octave's help prints."""
import doctest
import glob
import inspect
import os
import pydoc

import pytest

import vemba

validate = pytest.importorskip("numpydoc.validate").validate

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
FAMILIES = ["analytic", "arr", "echo", "imaging", "model", "signal", "single"]
HELP_FILES = {os.path.splitext(os.path.basename(p))[0]: p
              for f in FAMILIES for p in glob.glob(os.path.join(ROOT, f, "*.m"))}



def test_one_function_per_help_file():
    assert sorted(HELP_FILES) == sorted(vemba.FUNCTIONS) and len(vemba.FUNCTIONS) == 50
    assert all(callable(getattr(vemba, n)) for n in vemba.FUNCTIONS)
    assert set(vemba.FUNCTIONS) <= set(vemba.__all__)


# What numpydoc's validation asks that these docstrings do otherwise: the summary on the line of
# the opening quotes.
IGNORED = {"GL01"}


@pytest.mark.parametrize("name", sorted(HELP_FILES))
def test_each_function_has_its_own_numpydoc_docstring(name):
    f = getattr(vemba, name)
    assert f.__name__ == name and f.__module__ == "vemba"
    errors = [e for e in validate(f"vemba.{name}")["errors"] if e[0] not in IGNORED]
    assert errors == []
    first = f.__doc__.split("\n", 1)[0]
    assert first.endswith(".") and len(first) <= 79
    shown = pydoc.render_doc(f, renderer=pydoc.plaintext)
    assert first in shown


@pytest.mark.parametrize("name", sorted(HELP_FILES))
def test_docstring_examples_run(name):
    f = getattr(vemba, name)
    finder = doctest.DocTestFinder(recurse=False)
    runner = doctest.DocTestRunner(optionflags=doctest.NORMALIZE_WHITESPACE | doctest.ELLIPSIS)
    tests = finder.find(f, name, globs={})
    assert tests and tests[0].examples
    for t in tests:
        runner.run(t)
    assert runner.failures == 0


@pytest.mark.parametrize("name", sorted(HELP_FILES))
def test_signature_and_octave_help(name):
    with open(HELP_FILES[name], encoding="utf-8") as f:
        lines = [line.rstrip("\n") for line in f]
    # The help block's lines behind their leader "%  " (the summary's behind "% ").
    block = [line for line in lines[:next(k for k, line in enumerate(lines)
                                         if not line.startswith("%") or line.startswith("%!"))]]
    assert block[0].startswith("% " + name.upper() + "  ")
    text = "\n".join(line[3:] if line.startswith("%  ") else "" for line in block[1:]).strip()
    assert text and text in vemba.octave_help(name)
    f = getattr(vemba, name)
    keywords = ("nout", "cells") if name in vemba.CELLS else ("nout",)
    if name.endswith("_p") or name.startswith("mt") or name == "vemba_envelope":
        keywords = ("workers",) + keywords
    params = inspect.signature(f).parameters.values()
    assert tuple(p.name for p in params if p.kind == p.KEYWORD_ONLY) == keywords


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


def test_the_package_docstring_example_runs():
    finder = doctest.DocTestFinder(recurse=False)
    runner = doctest.DocTestRunner(optionflags=doctest.NORMALIZE_WHITESPACE)
    (test,) = finder.find(vemba, "vemba", globs={})
    assert test.examples
    runner.run(test)
    assert runner.failures == 0
