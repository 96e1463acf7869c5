"""Working sets that cannot be had are errors of the call, never the end of the process: a
result larger than the machine's memory is refused before it is made, and an attenuated call
whose transforms do not fit the address space fails before FFTW's planner would abort."""
import subprocess
import sys
import textwrap

import pytest

import vemba

SCRIPT = textwrap.dedent("""
    import resource, sys
    import vemba
    resource.setrlimit(resource.RLIMIT_AS, (4 << 30, 4 << 30))
    calls = {
        "vemba_att": lambda: vemba.vemba_att([[0, 0, 20]], [0.01, 67108859], 0, [1500, 0.5]),
        "vembarect": lambda: vemba.vembarect([[0, 0, 20]], [2, 2], [0.01, 0.01, 0.01, 67108859],
                                             0, [1, 1500, 0.5]),
        "vembacirc_p": lambda: vemba.vembacirc_p([[0, 0, 20], [1, 0, 20]], 1,
                                                 [0.01, 0.01, 0.01, 67108859], 0, [1, 1500, 0.5], 2),
    }
    try:
        calls[sys.argv[1]]()
        print("no error")
    except MemoryError:
        print("MemoryError")
""")


@pytest.mark.parametrize("name", ["vemba_att", "vembarect", "vembacirc_p"])
def test_transforms_beyond_an_address_space_limit_raise_memory_error(name):
    r = subprocess.run([sys.executable, "-c", SCRIPT, name], capture_output=True, text=True,
                       timeout=300, env={"PYTHONPATH": ":".join(sys.path)})
    assert r.returncode == 0, (r.returncode, r.stderr[-500:])
    assert r.stdout.strip() == "MemoryError", r.stdout


def test_a_result_beyond_the_machines_memory_is_refused_with_its_size():
    points = [[0, 0, 20]] * 1000
    with pytest.raises(ValueError, match=r"^The result would need 16000\.0 GB, more than the "
                                         r"[0-9.]+ GB of this machine's memory!$"):
        vemba.vembarect(points, [2, 2], [0.5, 0.5, 0.01, 2**31 - 1], 0, [1, 1500, 0])
    with pytest.raises(ValueError, match=r"^The result would need 16000\.0 GB"):
        vemba.anrect(points, [2, 2], [0.01, 2**31 - 1], 0, [1, 1500])


NOUT = textwrap.dedent("""
    import resource
    import vemba
    resource.setrlimit(resource.RLIMIT_AS, (4 << 30, 4 << 30))
    for n in (10**9, 2**31 - 1):
        try:
            vemba.vembarect([[0, 0, 20]], [1, 1], [0.5, 0.5, 0.01, 2000], 0, [1, 1500, 0],
                            nout=n)
        except ValueError as e:
            print(e)
""")


def test_an_enormous_output_count_is_refused_before_anything_is_made():
    # Room for a slot per output asked for would need 8 or 16 GB.
    r = subprocess.run([sys.executable, "-c", NOUT], capture_output=True, text=True,
                       timeout=120, env={"PYTHONPATH": ":".join(sys.path)})
    assert r.returncode == 0, (r.returncode, r.stderr[-500:])
    assert r.stdout.split("\n")[:2] == ["Too many output arguments for vembarect !"] * 2, r.stdout
