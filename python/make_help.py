"""Writes the help texts of the plug-ins as a Python module, for the package's docstrings.

    python3 make_help.py OUT.py NAME.m ...

Each help file is the text that Octave's help prints, every line behind a comment leader ("%  ",
or "##  ");
the module holds that text (the leaders stripped) by function name: HELP["vembarect"].
"""
import os
import sys


def help_text(path):
    """The leading block of comment lines (## or %), up to the test and demo blocks (%!), each
    without its leader and the two spaces after it."""
    lines = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("##"):
                line = line[2:]
            elif line.startswith("%") and not line.startswith("%!"):
                line = line[1:]
            else:
                break
            lines.append(line[2:] if line.startswith("  ") else line.lstrip())
    while lines and not lines[-1].strip():
        lines.pop()
    return "\n".join(lines) + "\n"


def main(out, paths):
    texts = {os.path.splitext(os.path.basename(p))[0]: help_text(p) for p in paths}
    with open(out + ".tmp", "w", encoding="utf-8") as f:
        f.write("# Generated at build time by python/make_help.py from the plug-ins' help files.\n")
        f.write("HELP = {\n")
        for name in sorted(texts):
            f.write(f"    {name!r}: {texts[name]!r},\n")
        f.write("}\n")
    os.replace(out + ".tmp", out)


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit("usage: make_help.py OUT.py NAME.m ...")
    main(sys.argv[1], sys.argv[2:])
