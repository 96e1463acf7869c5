"""Writes the type stubs of the vemba package from the signatures its help texts give.

    python3 make_stubs.py OUT.pyi HELP.py

HELP.py is the module that make_help.py writes; the signatures are read from it as the package
reads them at run time (vemba/_signatures.py), so the stubs and the functions cannot disagree.
Every parameter that takes an option text is a str, every other one array-like (numbers,
sequences and arrays alike); nout=2 (and 3 where a function has a third output) returns a tuple.
"""
import importlib.util
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))

# The parameters that take a text.
TEXTS = {"err_level", "foc_met", "steer_met", "apod_met", "apod_type", "law", "shape", "rxshape",
         "mode", "units", "model", "wisdom_in"}
# What each function returns beyond its first output, by nout.
EXTRA = {
    "sir": ["int"],
    "fft": ["str"],
    "two_arrays": ["NDArray[np.float64]"],
    "timewin": ["NDArray[np.float64]", "NDArray[np.float64]"],
}


def load(name, path):
    spec = importlib.util.spec_from_file_location(name, path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def kind(name, discretised):
    if name in discretised or name in ("bfsum", "bfsum_arr"):
        return "sir"
    if name in ("mtfftconv", "mtsumfftconv"):
        return "fft"
    if name in ("vemba_pulse_echo", "vemba_pulse_echo_p", "vemba_pressure", "vemba_txlaw"):
        return "two_arrays"
    if name == "vemba_timewin":
        return "timewin"
    return None


def typed(p, optional):
    t = "int" if p == "n_cpu" else "str" if p in TEXTS else "ArrayLike"
    return f"{p}: {t} | None = ..." if optional else f"{p}: {t}"


def stub(sig, name, cells, discretised):
    """The function's overloads: the named form, then each Octave form that packs vectors (its
    arguments by position only, each packed one named by its values), for every nout."""
    forms = [[typed(p, False) for p in sig.required] + [typed(p, True) for p in sig.optional]]
    for f in sig.forms:
        # A form of as many arguments as the named one takes is one of its calls already
        # (ArrayLike holds a str too).
        if all(len(slot) == 1 for slot in f.slots) or len(f.slots) >= len(sig.required):
            continue
        args = []
        for slot in f.slots:
            joined = "_".join(slot)
            args.append(f"{joined}: ArrayLike" if len(slot) > 1 else typed(slot[0], False))
        if args + ["/"] not in forms:
            forms.append(args + ["/"])
    keywords = ["workers: int | None = ..."] if sig.threaded else []
    tail = (["cells: str | None = ..."] if name in cells else []) + \
        (["**options: Any"] if sig.options else [])
    first = "str" if name == "vemba_cellmodel" else "NDArray[np.float64]"
    extra = EXTRA.get(kind(name, discretised), [])
    results = [("nout: Literal[0, 1] | None = ...", first)]
    for k in range(len(extra)):
        results.append((f"nout: Literal[{k + 2}]", f"tuple[{', '.join([first] + extra[:k + 1])}]"))
    results.append(("nout: int", "Any"))
    if not extra:
        results = [("nout: int | None = ...", first)]
    out = []
    for k, params in enumerate(forms):
        for nout, result in results:
            # The call's own keywords after a bare *: nout is always one of them. The Octave
            # forms give the thread count by position.
            allp = params + ["*"] + (keywords if k == 0 else []) + [nout] + tail
            out.append(f"def {name}({', '.join(allp)}) -> {result}: ...")
    if len(out) > 1:
        out = [x for line in out for x in ("@overload", line)]
    return out


def main(out, help_path):
    sigs = load("_signatures", os.path.join(HERE, "vemba", "_signatures.py"))
    help_texts = load("_help", help_path).HELP
    init = open(os.path.join(HERE, "vemba", "__init__.py"), encoding="utf-8").read()
    # The package's own lists, read from its source as the package defines them.
    names = {}
    exec(compile(init[init.index("_SIR = ["):init.index("def _in_place")], "lists", "exec"),
         {}, names)
    discretised, cells, functions = names["DISCRETISED"], names["CELLS"], names["FUNCTIONS"]
    lines = [
        "# Generated at build time by python/make_stubs.py from the help texts' signatures.",
        "from typing import Any, Literal, overload",
        "",
        "import numpy as np",
        "from numpy.typing import ArrayLike, NDArray",
        "",
        "__version__: str",
        "FUNCTIONS: tuple[str, ...]",
        "CELLS: tuple[str, ...]",
        "DISCRETISED: tuple[str, ...]",
        "",
        "class OutOfBoundsError(RuntimeError):",
        "    report: str",
        "    offset: int | None",
        "    def __init__(self, report: str, offset: int | None = ...) -> None: ...",
        "",
        "def interrupt() -> bool: ...",
        "def octave_help(name: str) -> str: ...",
        "",
    ]
    for name in functions:
        sig = sigs.signature_of(name, help_texts[name])
        lines += stub(sig, name, cells, discretised)
    with open(out + ".tmp", "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    os.replace(out + ".tmp", out)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: make_stubs.py OUT.pyi HELP.py")
    main(sys.argv[1], sys.argv[2])
