"""The Python signatures of the toolbox's functions, read from the synopsis of their help texts.

Each synopsis line names a form of the call, such as

    [H, ERR] = vembarect(P, [A B], [DX DY DT NT], DELAY, [V CP ALPHA], ERR_LEVEL)

A bracketed argument is a vector of named values (a packed argument); every name becomes a
parameter of its own, in lower case: vembarect(p, a, b, dx, dy, dt, nt, delay, v, cp, alpha,
err_level=None). The names that every form has come first and are required, the others follow
with the default None (not given); N_CPU is never required (all cores by default, see
threads()), and NAME, VALUE, ... takes the remaining keywords as option pairs.

A call is turned back into the arguments of one form: the first form whose names are exactly
those given, each packed argument a list of its values. Positional arguments in the Octave
form (a vector where a form has a packed argument) are passed as they are.

Only the standard library is used: the build writes the type stubs from this module too.
"""
import os
import re

# A synopsis line: optional outputs, "=", the name and its argument list.
_FORM = re.compile(r"^\s*(?:\[[^\]]*\]\s*=|\w+\s*=)?\s*(\w+)\((.*)\)\s*$")
_OPTIONS = "..."


class Form:
    """One form of a call: its arguments in order, each a tuple of names (one name, or the
    names of a packed argument), and whether NAME, VALUE, ... pairs may follow."""

    def __init__(self, slots, options):
        self.slots = slots
        self.options = options
        self.names = [n for s in slots for n in s]

    def __repr__(self):
        return "Form(%r)" % (self.slots,)


class Signature:
    """The forms of one function and its parameters in the order of the Python signature."""

    def __init__(self, name, forms):
        self.name = name
        self.forms = forms
        order = []
        for f in sorted(forms, key=lambda f: -len(f.names)):
            for n in f.names:
                if n not in order:
                    order.append(n)
        common = set.intersection(*(set(f.names) for f in forms)) if forms else set()
        # In the order of the longest form, the names every form has first.
        self.required = [n for n in order if n in common and n != "n_cpu"]
        self.optional = [n for n in order if n not in self.required]
        self.parameters = self.required + self.optional
        self.options = any(f.options for f in forms)
        self.threaded = "n_cpu" in order
        # Where a packed argument stands in any form: a vector there marks the Octave form.
        self.packed_at = set()
        for f in forms:
            for i, s in enumerate(f.slots):
                if len(s) > 1:
                    self.packed_at.add(i)

    def form_of(self, given):
        """The form and its slots for the names given (N_CPU added when the form has it): the
        first form whose names are exactly those, or else the first that holds them all and
        lacks only trailing ones (trailing arguments, or the trailing values of its last packed
        argument before them), which the plug-in takes as optional. Returns (form, slots) or
        (None, None)."""
        names = set(given)
        for f in self.forms:
            want = set(f.names)
            if want == (names | {"n_cpu"} if "n_cpu" in want else names):
                return f, f.slots
        for f in self.forms:
            if not names <= set(f.names):
                continue
            slots = [s for s in f.slots]
            while slots and all(n not in names and n != "n_cpu" for n in slots[-1]):
                slots.pop()
            trimmed = []
            for i, slot in enumerate(slots):
                if len(slot) > 1 and i == max(j for j, t in enumerate(slots) if len(t) > 1):
                    while len(slot) > 1 and slot[-1] not in names:
                        slot = slot[:-1]
                trimmed.append(slot)
            if all(n in names or n == "n_cpu" for s in trimmed for n in s):
                return f, trimmed
        return None, None

    def describe(self):
        """The forms as Python calls, for messages."""
        out = []
        for f in self.forms:
            params = [n for n in f.names if n != "n_cpu"]
            if f.options:
                params.append("**options")
            out.append("%s(%s)" % (self.name, ", ".join(params)))
        return "; ".join(out)


def _split(arglist):
    """The top-level arguments of an argument list (brackets kept together)."""
    out, depth, cur = [], 0, ""
    for ch in arglist:
        if ch == "[":
            depth += 1
        elif ch == "]":
            depth -= 1
        if ch == "," and depth == 0:
            out.append(cur.strip())
            cur = ""
        else:
            cur += ch
    if cur.strip():
        out.append(cur.strip())
    return out


def forms_of(name, help_text):
    """The forms of the synopsis lines of help_text (the first block of lines that call the
    function, after its one-line summary if it has one; continued lines joined)."""
    lines, cur = [], ""
    for line in help_text.split("\n"):
        if not line.strip():
            if any(_FORM.match(x) for x in lines + [cur]):
                break
            lines, cur = [], ""
            continue
        if cur and cur.count("(") > cur.count(")"):
            cur += " " + line.strip()
        else:
            if cur:
                lines.append(cur)
            cur = line.strip()
    if cur:
        lines.append(cur)
    forms = []
    for line in lines:
        m = _FORM.match(line)
        if not m or m.group(1) != name:
            continue
        slots, options = [], False
        for arg in _split(m.group(2)):
            if arg == _OPTIONS:
                options = True
            elif arg in ("NAME", "VALUE"):
                continue
            elif arg.startswith("["):
                slots.append(tuple(p.lower() for p in arg.strip("[]").split()))
            else:
                slots.append((arg.lower(),))
        forms.append(Form(slots, options))
    return forms


def signature_of(name, help_text):
    return Signature(name, forms_of(name, help_text))


def threads():
    """The number of cores this process may run on: the default of N_CPU."""
    try:
        return len(os.sched_getaffinity(0))
    except (AttributeError, OSError):
        return os.cpu_count() or 1
