"""pip installs the package from a clean source tree as a user does, offline: into a venv made with
--system-site-packages (which sees Debian's numpy), once with --no-build-isolation and once with
pip's own isolated build, both with --no-index, so that any attempt at an index fails. The clean
tree is the sdist of this one (the backend's build_sdist), unpacked. Each venv's interpreter then
imports vemba from another folder, without PYTHONPATH, and checks the version, the installed
files against RECORD, and one call's result against the build tree's.

The two installs run side by side, each with half of the cores unless CMAKE_BUILD_PARALLEL_LEVEL
says otherwise."""
import os
import re
import runpy
import subprocess
import sys
import tarfile

import numpy as np
import vemba

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

CALL = "vemba.vembarect([[0, 0, 20]], [10, 10], [0.1, 0.1, 0.01, 2000], 0, [1, 1500, 0])"

# Run by each venv's interpreter: argv[1] the version, argv[2] where to save the call's result.
CHECK = f"""
import base64, hashlib, importlib.metadata, os, sys
import numpy as np
import vemba

assert os.path.commonpath([vemba.__file__, sys.prefix]) == sys.prefix, vemba.__file__
assert vemba.__version__ == sys.argv[1], vemba.__version__
assert "__version__" in vemba.__all__
dist = importlib.metadata.distribution("vemba")
assert dist.version == sys.argv[1], dist.version
checked = 0
for file in dist.files:
    if file.hash is not None:
        data = file.locate().read_bytes()
        digest = base64.urlsafe_b64encode(hashlib.new(file.hash.mode, data).digest())
        assert digest.rstrip(b"=").decode() == file.hash.value, file
        assert len(data) == file.size, file
        checked += 1
assert checked >= 5, checked
h = {CALL}
np.save(sys.argv[2], h)
"""


def _version():
    with open(os.path.join(ROOT, "package", "DESCRIPTION"), encoding="utf-8") as f:
        return re.search(r"^Version:\s*(\S+)", f.read(), re.M).group(1)


def _build_sdist(folder):
    backend = runpy.run_path(os.path.join(ROOT, "python", "backend", "vemba_build.py"))
    return backend["build_sdist"](folder)


def _environment(jobs):
    # Nothing of the test's own Python set-up (PYTHONPATH names the build tree) nor of pip's.
    env = {k: v for k, v in os.environ.items() if not k.startswith(("PYTHON", "PIP_"))}
    env["PIP_DISABLE_PIP_VERSION_CHECK"] = "1"
    env.setdefault("CMAKE_BUILD_PARALLEL_LEVEL", str(jobs))
    return env


def _clean_tree(tmp_path, version):
    """The sdist of this tree, its members checked, unpacked: the folder of the tree."""
    name = _build_sdist(str(tmp_path / "sdist"))
    assert name == f"vemba-{version}.tar.gz"
    top = f"vemba-{version}"
    with tarfile.open(tmp_path / "sdist" / name) as tar:
        members = set(tar.getnames())
        for member in ["pyproject.toml", "CMakeLists.txt", "PKG-INFO", "README.md",
                       "package/DESCRIPTION", "package/COPYING", "python/make_help.py",
                       "python/backend/vemba_build.py", "python/vemba/__init__.py",
                       "host/python/module.cc", "single/vembarect.m", "core/host.h"]:
            assert f"{top}/{member}" in members, member
        for member in members:
            parts = member.split("/")
            assert parts[0] == top, member
            assert not re.match(r"build|\.git$|dist$", parts[1]), member
            assert "__pycache__" not in parts, member
        # The "data" filter where this Python has it (3.12, and the security releases before).
        keywords = {"filter": "data"} if hasattr(tarfile, "data_filter") else {}
        tar.extractall(tmp_path / "tree", **keywords)
    return tmp_path / "tree" / top


def test_pip_install_into_venvs(tmp_path):
    version = _version()
    assert vemba.__version__ == version
    tree = _clean_tree(tmp_path, version)
    cores = len(os.sched_getaffinity(0))
    env = _environment(max(1, cores // 2))

    routes = {"no-build-isolation": ["--no-build-isolation"], "isolated": []}
    venvs = {route: tmp_path / f"venv-{route}" for route in routes}
    for venv in venvs.values():
        subprocess.run([sys.executable, "-m", "venv", "--system-site-packages", str(venv)],
                       check=True, env=env, cwd=tmp_path)
    installs = {}
    for route, options in routes.items():
        log = open(tmp_path / f"pip-{route}.log", "w")
        python = str(venvs[route] / "bin" / "python")
        installs[route] = (log, subprocess.Popen(
            [python, "-m", "pip", "install", "--no-index", "--no-cache-dir", *options,
             str(tree)], stdout=log, stderr=subprocess.STDOUT, env=env, cwd=tmp_path))
    for route, (log, process) in installs.items():
        process.wait()
        log.close()
        text = (tmp_path / f"pip-{route}.log").read_text()
        assert process.returncode == 0, f"pip install ({route}) failed:\n{text[-6000:]}"
        assert f"Successfully installed vemba-{version}" in text, text[-3000:]

    expected = eval(CALL)
    assert expected.shape == (2000, 1) and expected.max() > 0
    elsewhere = tmp_path / "elsewhere"
    elsewhere.mkdir()
    for route, venv in venvs.items():
        saved = tmp_path / f"h-{route}.npy"
        check = subprocess.run([str(venv / "bin" / "python"), "-c", CHECK, version, str(saved)],
                               env=env, cwd=elsewhere, capture_output=True, text=True)
        assert check.returncode == 0, f"{route}:\n{check.stdout}{check.stderr}"
        h = np.load(saved)
        assert h.shape == (2000, 1) and h.max() > 0
        assert np.array_equal(h, expected), route
