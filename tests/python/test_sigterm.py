"""A SIGTERM during a call ends the process as it ends it without one: by the signal, with
Python's default handling, or through the handler that Python code installed (then the call ends
with KeyboardInterrupt and the process goes on)."""
import os
import signal
import subprocess
import sys
import textwrap

import vemba

# The call: about a minute of cells, which the signal always ends early.
SCRIPT = textwrap.dedent("""
    import os, signal, sys, threading, time
    import numpy as np
    import vemba
    handled = []
    if sys.argv[1] == "handler":
        signal.signal(signal.SIGTERM, lambda s, f: handled.append(s))
    def send():
        while not vemba._vemba.running():
            time.sleep(0.01)
        threading.Timer(0.3, os.kill, (os.getpid(), signal.SIGTERM)).start()
    threading.Thread(target=send, daemon=True).start()
    P = np.column_stack([np.zeros(800), np.zeros(800), np.full(800, 20.0)])
    try:
        vemba.{name}(P, [10, 10], [0.002, 0.002, 0.01, 3000], 0, [1, 1500, 0]{more})
    except KeyboardInterrupt:
        print("interrupted")
    print("went on", handled == [signal.SIGTERM])
""")


def run(name, more, mode):
    code = SCRIPT.format(name=name, more=more)
    env = dict(os.environ, PYTHONPATH=os.path.dirname(os.path.dirname(vemba.__file__)))
    return subprocess.run([sys.executable, "-c", code, mode], capture_output=True, text=True,
                          env=env, timeout=120)


def test_the_default_handling_ends_the_process_by_the_signal():
    for name, more in [("vembarect", ""), ("vembarect_p", ", 4")]:
        r = run(name, more, "default")
        assert r.returncode == -signal.SIGTERM, (name, r.returncode, r.stdout, r.stderr)
        assert "went on" not in r.stdout, name


def test_a_handler_of_pythons_sees_the_signal_and_the_process_goes_on():
    for name, more in [("vembarect", ""), ("vembarect_p", ", 4")]:
        r = run(name, more, "handler")
        assert r.returncode == 0, (name, r.stderr)
        lines = [line for line in r.stdout.split("\n") if "bailing out" not in line]
        assert lines[:2] == ["interrupted", "went on True"], (name, r.stdout)
