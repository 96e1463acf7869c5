"""A process that ends, or forks, while other threads are inside calls or waiting for them: it
exits as Python does with daemon threads, and a forked child makes calls of its own, with
Python's signal handlers and the process's cell model as they are outside a call. Each case runs
in a process (and process group) of its own."""
import os
import signal
import subprocess
import sys

import pytest

HERE = os.path.dirname(os.path.abspath(__file__))
linux_only = pytest.mark.skipif(not sys.platform.startswith("linux"), reason="fork, glibc")

# What every script starts with: the package, and the calls and helpers of test_threads.
PRELUDE = """\
import os, signal, sys, threading, time, warnings
import numpy as np
import vemba
from test_threads import LONG, SHORT, handlers, wait_until_running
# Python 3.12 and later warn of a fork in a process with threads, which is what is tried here.
warnings.filterwarnings("ignore", "This process .* is multi-threaded", DeprecationWarning)

def long_call(**keywords):
    # The long call on a daemon thread; what it raises lands in the list.
    seen = []
    def run():
        try:
            vemba.vembarect(*LONG, **keywords)
        except BaseException as e:
            seen.append(e)
    thread = threading.Thread(target=run, daemon=True)
    thread.start()
    return thread, seen

def wait_until_guarded(before):
    # Until the plug-in's signal guard holds SIGTERM: a fork now copies its handlers too.
    for _ in range(3000):
        if handlers()[1] != before[1]:
            return
        time.sleep(0.01)
    raise AssertionError("the call's guard never took SIGTERM over")
"""


def run_alone(code, timeout=120):
    """Runs PRELUDE + code in a Python process of its own; returns (status, stdout, stderr). A
    process that outlasts timeout hangs: it is killed with every process it started."""
    env = dict(os.environ, PYTHONPATH=os.pathsep.join([HERE] + sys.path))
    p = subprocess.Popen([sys.executable, "-c", PRELUDE + code], stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE, text=True, env=env, start_new_session=True)
    try:
        out, err = p.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        os.killpg(p.pid, signal.SIGKILL)
        out, err = p.communicate()
        pytest.fail(f"the process hung\n--- stdout\n{out}\n--- stderr\n{err}")
    finally:
        # The processes it left behind, such as the workers of a pool that would not end.
        try:
            os.killpg(p.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
    return p.returncode, out, err


EXIT = """
def calls(name, args, loop):
    while True:
        getattr(vemba, name)(*args)
        if not loop:
            break
for _ in range({threads}):
    threading.Thread(target=calls, args=({name!r}, {args}, {loop}), daemon=True).start()
wait_until_running()
time.sleep(0.2)
print("ENDING", flush=True)
{end}
"""

# Daemon threads inside a call or waiting for one (or, in a loop of short calls, ending a call
# and taking the GIL back while the interpreter finalizes) as the main thread ends.
EXITS = [
    ("two long calls", "vembarect", "LONG", 2, False, "", 0),
    ("three threaded calls", "vembarect_p", "LONG + (4,)", 3, False, "", 0),
    ("short calls in a loop", "vembarect", "SHORT", 3, True, "", 0),
    ("sys.exit(3)", "vembarect", "LONG", 2, False, "sys.exit(3)", 3),
]


@pytest.mark.parametrize("name, args, threads, loop, end, status",
                         [e[1:] for e in EXITS], ids=[e[0] for e in EXITS])
def test_the_process_exits_as_python_does_with_daemon_threads_in_calls(name, args, threads, loop,
                                                                      end, status):
    code = EXIT.format(name=name, args=args, threads=threads, loop=loop, end=end)
    got, out, err = run_alone(code)
    assert (got, out) == (status, "ENDING\n"), err
    assert err == ""


FORK = """
vemba.vemba_cellmodel("point")
before = handlers()
expected = vemba.vembarect(*SHORT)
caller, seen = long_call(cells="footprint")
wait_until_running()
wait_until_guarded(before)
# And one more thread waiting for the call lock.
threading.Thread(target=lambda: vemba.vembarect(*SHORT), daemon=True).start()
time.sleep(0.2)

def child():
    # No call runs here; Python's handlers and the process's cell model are back.
    assert not vemba._vemba.running() and vemba.interrupt() is False
    assert handlers() == before
    assert vemba.vemba_cellmodel() == "point" and os.environ.get("VEMBA_CELL_MODEL") == "point"
    assert np.array_equal(vemba.vembarect(*SHORT), expected)
    assert np.array_equal(vemba.vembarect_p(*SHORT, 2), expected)
    # The forking thread is the child's main thread: a SIGINT ends its call, and only the call.
    def send():
        wait_until_running()
        time.sleep(0.2)
        os.kill(os.getpid(), signal.SIGINT)
    threading.Thread(target=send, daemon=True).start()
    try:
        vemba.vembarect(*LONG)
        raise AssertionError("the call in the child was not interrupted")
    except KeyboardInterrupt as e:
        assert e.args == ("CTRL-C pressed!",)
    # No second KeyboardInterrupt follows, as one would (handed on) after a call off the main
    # thread.
    for _ in range(50):
        time.sleep(0.01)
    assert handlers() == before
    print("CHILD:OK", flush=True)
    # Python's SIGTERM (the default action) ends the child.
    os.kill(os.getpid(), signal.SIGTERM)
    time.sleep(60)

def fork():
    pid = os.fork()
    if pid == 0:
        try:
            child()
        except BaseException:
            import traceback
            traceback.print_exc()
            sys.stderr.flush()
        os._exit(1)
    return pid

pids = []
if {from_thread}:
    forker = threading.Thread(target=lambda: pids.append(fork()))
    forker.start()
    forker.join()
else:
    pids.append(fork())
_, status = os.waitpid(pids[0], 0)
assert os.WIFSIGNALED(status) and os.WTERMSIG(status) == signal.SIGTERM, status
# The call in the parent goes on, and ends as it would have.
assert vemba._vemba.running() and vemba.interrupt() is True
caller.join(60)
assert len(seen) == 1 and isinstance(seen[0], KeyboardInterrupt), seen
print("PARENT:OK", flush=True)
"""


@linux_only
@pytest.mark.parametrize("from_thread", [False, True], ids=["main thread", "another thread"])
def test_a_forked_child_starts_without_the_call_of_another_thread(from_thread):
    status, out, err = run_alone(FORK.format(from_thread=from_thread))
    assert (status, out) == (0, "CHILD:OK\nPARENT:OK\n"), err
    assert err == ""


POOL = """
import multiprocessing

def short(k):
    return vemba.vembarect_p(*SHORT, 2) if k % 2 else vemba.vembarect(*SHORT)

def call_and_sleep(k):
    short(k)
    started.put(k)
    time.sleep(600)

expected = vemba.vembarect(*SHORT)
before = handlers()
caller, seen = long_call()
wait_until_running()
wait_until_guarded(before)
context = multiprocessing.get_context("fork")
started = context.Queue()
pool = context.Pool(2)
results = pool.map_async(short, range(6)).get(60)
assert len(results) == 6 and all(np.array_equal(r, expected) for r in results)
print("MAP:OK", flush=True)
# Both workers busy: terminate() ends them with SIGTERM, and waits for them.
sleeping = [pool.apply_async(call_and_sleep, (k,)) for k in range(2)]
assert sorted(started.get(timeout=60) for _ in range(2)) == [0, 1]
ender = threading.Thread(target=pool.terminate, daemon=True)
ender.start()
ender.join(60)
assert not ender.is_alive(), "Pool.terminate() did not end"
print("TERMINATE:OK", flush=True)
assert vemba.interrupt() is True
caller.join(60)
assert len(seen) == 1 and isinstance(seen[0], KeyboardInterrupt), seen
"""


@linux_only
def test_a_fork_pool_works_and_terminates_while_a_thread_is_inside_a_call():
    status, out, err = run_alone(POOL)
    assert (status, out) == (0, "MAP:OK\nTERMINATE:OK\n"), err
    assert err == ""
