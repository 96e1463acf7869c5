"""Calls release the GIL while they compute, take turns between threads, and end on Ctrl-C
(SIGINT) or vemba.interrupt() with KeyboardInterrupt, leaving Python's signal handlers exactly as
they were."""
import ctypes
import os
import signal
import sys
import threading
import time

import numpy as np
import pytest

import vemba

# A call of about a minute here (800 points before a 10 x 10 mm piston of 2 um cells), which the
# tests always end early.
LONG = (np.column_stack([np.zeros(800), np.zeros(800), np.full(800, 20.0)]), [10, 10],
        [0.002, 0.002, 0.01, 3000], 0, [1, 1500, 0])
SHORT = ([[0, 0, 20], [3, 0, 20], [12, 0, 20]], [10, 10], [0.05, 0.05, 0.01, 2000], 0,
         [1, 1500, 0])


class Call(threading.Thread):
    """A call on a thread of its own; what it returned or raised is kept."""

    def __init__(self, name, args):
        super().__init__(daemon=True)
        self.name_, self.args = name, args
        self.result = self.error = None

    def run(self):
        try:
            self.result = getattr(vemba, self.name_)(*self.args)
        except BaseException as e:  # noqa: B902 -- KeyboardInterrupt is what is looked for
            self.error = e


def wait_until_running(thread=None):
    """Polls until a call computes (the thread, when given, is still alive)."""
    for _ in range(3000):
        if vemba._vemba.running():
            return
        assert thread is None or thread.is_alive(), "the call ended before it was seen running"
        time.sleep(0.01)
    pytest.fail("no call started")


def test_python_threads_run_while_a_call_computes():
    call = Call("vembarect", LONG)
    call.start()
    wait_until_running(call)
    # This thread runs Python code while the call computes.
    total = sum(k * k for k in range(200_000))
    assert total == sum(k * k for k in range(200_000))
    assert call.is_alive() and vemba._vemba.running()
    assert vemba.interrupt() is True
    call.join(30)
    assert not call.is_alive()
    assert isinstance(call.error, KeyboardInterrupt) and call.error.args == ("CTRL-C pressed!",)
    assert vemba.interrupt() is False and not vemba._vemba.running()


def test_calls_from_several_threads_take_turns_and_give_the_same_results():
    expected = vemba.vembarect(*SHORT)
    calls = [Call(name, SHORT + ((2,) if name.endswith("_p") else ()))
             for name in ["vembarect", "vembarect_p"] * 4]
    for c in calls:
        c.start()
    for c in calls:
        c.join(60)
    for c in calls:
        assert c.error is None and np.array_equal(c.result, expected)


# struct sigaction of glibc on Linux: handler, mask, flags, restorer.
class Sigaction(ctypes.Structure):
    _fields_ = [("handler", ctypes.c_void_p), ("mask", ctypes.c_ulong * 16),
                ("flags", ctypes.c_int), ("restorer", ctypes.c_void_p)]


def handlers():
    libc = ctypes.CDLL(None, use_errno=True)
    seen = []
    for s in (signal.SIGINT, signal.SIGTERM, signal.SIGABRT):
        a = Sigaction()
        assert libc.sigaction(int(s), None, ctypes.byref(a)) == 0
        # The kernel keeps 64 signals' worth of the mask; glibc leaves the rest undefined.
        seen.append((a.handler, a.flags, a.mask[0]))
    return seen


linux_only = pytest.mark.skipif(not sys.platform.startswith("linux"), reason="glibc's sigaction")


def send_sigint_once_running():
    def send():
        wait_until_running()
        time.sleep(0.2)
        os.kill(os.getpid(), signal.SIGINT)
    t = threading.Thread(target=send, daemon=True)
    t.start()
    return t


@linux_only
@pytest.mark.parametrize("name, extra", [("vembarect", ()), ("vembarect_p", (4,)),
                                         ("mtconv", ())])
def test_sigint_ends_a_call_on_the_main_thread(name, extra, capsys):
    if name == "mtconv":
        args = (np.ones((25000, 320), order="F"), np.ones(25000), 4)
    else:
        args = LONG + extra
    before = handlers()
    sender = send_sigint_once_running()
    with pytest.raises(KeyboardInterrupt) as caught:
        getattr(vemba, name)(*args)
    sender.join()
    assert caught.value.args == ("CTRL-C pressed!",)
    assert handlers() == before
    assert signal.getsignal(signal.SIGINT) is signal.default_int_handler
    out = capsys.readouterr().out
    if extra or name == "mtconv":
        assert "bailing out!" in out
    # Python's own handler acts again: a SIGINT now is an ordinary KeyboardInterrupt.
    with pytest.raises(KeyboardInterrupt) as again:
        os.kill(os.getpid(), signal.SIGINT)
        for _ in range(1000):
            time.sleep(0.01)
    assert again.value.args == ()
    # And the short calls give what they gave.
    assert np.array_equal(vemba.vembarect(*SHORT), vemba.vembarect_p(*SHORT, 3))


@linux_only
def test_sigint_ends_a_call_on_another_thread_and_reaches_the_main_thread():
    call = Call("vembarect", LONG)
    call.start()
    wait_until_running(call)
    with pytest.raises(KeyboardInterrupt):
        os.kill(os.getpid(), signal.SIGINT)
        while call.is_alive():
            time.sleep(0.01)
    call.join(30)
    assert not call.is_alive()
    assert isinstance(call.error, KeyboardInterrupt) and call.error.args == ("CTRL-C pressed!",)
