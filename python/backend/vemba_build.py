"""The build backend that pip runs for `pip install .` (PEP 517), on the standard library alone.

pyproject.toml names this module with `backend-path`, and asks for no build requirements, so pip's
isolated build needs no package index. A wheel is built by CMake (found on PATH), with the
Python-only configuration of the toolbox for the interpreter that runs this backend (the one that
runs pip): the build folder is a temporary one, the target `python_package` (the extension and the
package's files), and `cmake --install --component python` lays the package out for the wheel,
which is then written here: vemba/ and vemba-VERSION.dist-info/ with METADATA, WHEEL and RECORD.
The version, the summary and the description are those of package/DESCRIPTION, as the Octave
package's are.

CMake builds with CMAKE_BUILD_PARALLEL_LEVEL jobs when that is set, otherwise on every core.
"""
import base64
import gzip
import hashlib
import io
import os
import re
import shutil
import subprocess
import sys
import sysconfig
import tarfile
import tempfile
import time
import zipfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
NAME = "vemba"

# What the sdist leaves out: build folders and what builds and runs leave in the tree.
SDIST_SKIP_TOP = re.compile(r"^(build.*|dist|\.git)$")
SDIST_SKIP_ANY = re.compile(r"^(__pycache__|octave-workspace|.*\.pyc|.*~)$")


def _description():
    """The fields of package/DESCRIPTION (continuation lines joined with single spaces)."""
    fields = {}
    key = None
    with open(os.path.join(ROOT, "package", "DESCRIPTION"), encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line[:1] in (" ", "\t") and key:
                fields[key] += " " + line.strip()
            elif ":" in line:
                key, value = line.split(":", 1)
                key = key.strip()
                fields[key] = value.strip()
    return fields


def _version():
    version = _description().get("Version", "")
    if not re.fullmatch(r"[0-9]+\.[0-9]+\.[0-9]+", version):
        raise RuntimeError(f"package/DESCRIPTION: no version of the form 1.2.3 ({version!r})")
    return version


def _dist_info():
    return f"{NAME}-{_version()}.dist-info"


def _metadata():
    fields = _description()
    return (
        "Metadata-Version: 2.1\n"
        f"Name: {NAME}\n"
        f"Version: {_version()}\n"
        f"Summary: {fields.get('Title', '')}\n"
        f"Author: {fields.get('Author', '')}\n"
        f"License: {fields.get('License', '')}\n"
        "Classifier: Programming Language :: Python :: 3\n"
        "Classifier: Programming Language :: C++\n"
        "Classifier: Operating System :: POSIX :: Linux\n"
        "Classifier: Topic :: Scientific/Engineering :: Physics\n"
        "Requires-Dist: numpy\n"
        "Description-Content-Type: text/plain\n"
        "\n"
        f"{fields.get('Description', '')}\n"
        "\n"
        "This is the Python package: the same functions as the module vemba, on NumPy arrays.\n")


def _tag():
    """The wheel's tag for this interpreter: cpXY-cpXY-<platform>, as its extension is built."""
    if sys.implementation.name != "cpython":
        raise RuntimeError(f"vemba builds for CPython only, not {sys.implementation.name}")
    soabi = sysconfig.get_config_var("SOABI") or ""
    match = re.fullmatch(r"cpython-([0-9]+[a-z]*)-.*", soabi)
    if not match:
        raise RuntimeError(f"no CPython ABI in SOABI {soabi!r}")
    python = f"cp{sys.version_info[0]}{sys.version_info[1]}"
    platform = re.sub(r"[^A-Za-z0-9]", "_", sysconfig.get_platform())
    return f"{python}-cp{match.group(1)}-{platform}"


def _wheel_file():
    return ("Wheel-Version: 1.0\n"
            f"Generator: vemba_build ({_version()})\n"
            "Root-Is-Purelib: false\n"
            f"Tag: {_tag()}\n")


def _date_time():
    """The time stamp of every archive member: SOURCE_DATE_EPOCH's, else 1980-01-01."""
    epoch = os.environ.get("SOURCE_DATE_EPOCH")
    if epoch:
        return max(int(epoch), 315532800)
    return 315532800


def _run(command, **kwargs):
    print("+", " ".join(command), flush=True)
    subprocess.run(command, check=True, **kwargs)


def _cmake_build(build, stage):
    """Builds the Python package in BUILD and installs it into STAGE (STAGE/vemba)."""
    cmake = shutil.which("cmake")
    if not cmake:
        raise RuntimeError("cmake not found on PATH (Debian: apt-get install cmake)")
    _run([cmake, "-S", ROOT, "-B", build, "-DCMAKE_BUILD_TYPE=Release",
          "-DVEMBA_OCTAVE=OFF", "-DVEMBA_TESTS=OFF", "-DVEMBA_BENCH=OFF",
          "-DVEMBA_SANITIZED_TWIN=OFF", "-DVEMBA_PYTHON=ON", "-DVEMBA_PYTHON_REQUIRED=ON",
          f"-DPython3_EXECUTABLE={sys.executable}", "-DVEMBA_PYTHON_INSTALL_DIR=.",
          "-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON",
          "-DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON"])
    command = [cmake, "--build", build, "--target", "python_package"]
    if not os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL"):
        cores = len(os.sched_getaffinity(0)) if hasattr(os, "sched_getaffinity") else None
        command += ["--parallel", str(cores or os.cpu_count() or 1)]
    _run(command)
    _run([cmake, "--install", build, "--component", "python", "--prefix", stage])


def _record_line(path, data):
    digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
    return f"{path},sha256={digest},{len(data)}\n"


def _write_wheel(path, stage):
    """Writes the wheel PATH from the package folder STAGE/vemba and the metadata."""
    dist_info = _dist_info()
    members = []
    package = os.path.join(stage, NAME)
    for folder, dirs, files in os.walk(package):
        dirs[:] = sorted(d for d in dirs if d != "__pycache__")
        for file in sorted(files):
            full = os.path.join(folder, file)
            with open(full, "rb") as f:
                data = f.read()
            mode = 0o755 if os.stat(full).st_mode & 0o111 else 0o644
            members.append((os.path.relpath(full, stage).replace(os.sep, "/"), data, mode))
    if not any(re.fullmatch(rf"{NAME}/_vemba\..*", name) for name, _, _ in members):
        raise RuntimeError(f"the build left no extension _vemba in {package}")
    with open(os.path.join(ROOT, "package", "COPYING"), "rb") as f:
        members.append((f"{dist_info}/COPYING", f.read(), 0o644))
    members.append((f"{dist_info}/METADATA", _metadata().encode(), 0o644))
    members.append((f"{dist_info}/WHEEL", _wheel_file().encode(), 0o644))
    members.append((f"{dist_info}/top_level.txt", f"{NAME}\n".encode(), 0o644))

    date_time = time.gmtime(_date_time())[:6]
    record = ""
    with zipfile.ZipFile(path + ".tmp", "w", zipfile.ZIP_DEFLATED) as wheel:
        for name, data, mode in members:
            info = zipfile.ZipInfo(name, date_time)
            info.external_attr = (0o100000 | mode) << 16
            info.compress_type = zipfile.ZIP_DEFLATED
            wheel.writestr(info, data)
            record += _record_line(name, data)
        name = f"{dist_info}/RECORD"
        record += f"{name},,\n"
        info = zipfile.ZipInfo(name, date_time)
        info.external_attr = (0o100000 | 0o644) << 16
        info.compress_type = zipfile.ZIP_DEFLATED
        wheel.writestr(info, record.encode())
    os.replace(path + ".tmp", path)


# The hooks of PEP 517.

def get_requires_for_build_wheel(config_settings=None):
    return []


def get_requires_for_build_sdist(config_settings=None):
    return []


def prepare_metadata_for_build_wheel(metadata_directory, config_settings=None):
    folder = os.path.join(metadata_directory, _dist_info())
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "METADATA"), "w", encoding="utf-8") as f:
        f.write(_metadata())
    with open(os.path.join(folder, "WHEEL"), "w", encoding="utf-8") as f:
        f.write(_wheel_file())
    return _dist_info()


def build_wheel(wheel_directory, config_settings=None, metadata_directory=None):
    name = f"{NAME}-{_version()}-{_tag()}.whl"
    with tempfile.TemporaryDirectory(prefix="vemba-wheel-") as scratch:
        stage = os.path.join(scratch, "stage")
        _cmake_build(os.path.join(scratch, "build"), stage)
        with open(os.path.join(stage, NAME, "_version.py"), encoding="utf-8") as f:
            if f'__version__ = "{_version()}"' not in f.read():
                raise RuntimeError("the built _version.py is not package/DESCRIPTION's version")
        os.makedirs(wheel_directory, exist_ok=True)
        _write_wheel(os.path.join(wheel_directory, name), stage)
    return name


def build_sdist(sdist_directory, config_settings=None):
    """The source tree as vemba-VERSION.tar.gz: every file but build folders and leftovers."""
    top = f"{NAME}-{_version()}"
    name = f"{top}.tar.gz"
    mtime = _date_time()

    def add(tar, arcname, data, mode):
        info = tarfile.TarInfo(f"{top}/{arcname}")
        info.size = len(data)
        info.mode = mode
        info.mtime = mtime
        info.type = tarfile.REGTYPE
        tar.addfile(info, io.BytesIO(data))

    os.makedirs(sdist_directory, exist_ok=True)
    path = os.path.join(sdist_directory, name)
    with open(path + ".tmp", "wb") as raw, \
            gzip.GzipFile(fileobj=raw, mode="wb", filename="", mtime=mtime) as packed, \
            tarfile.open(fileobj=packed, mode="w", format=tarfile.PAX_FORMAT) as tar:
        for folder, dirs, files in os.walk(ROOT):
            relative = os.path.relpath(folder, ROOT)
            if relative == ".":
                dirs[:] = [d for d in dirs if not SDIST_SKIP_TOP.match(d)]
                files = [f for f in files if not SDIST_SKIP_TOP.match(f) and f != "PKG-INFO"]
            dirs[:] = sorted(d for d in dirs if not SDIST_SKIP_ANY.match(d))
            for file in sorted(files):
                full = os.path.join(folder, file)
                if SDIST_SKIP_ANY.match(file) or not os.path.isfile(full):
                    continue
                with open(full, "rb") as f:
                    data = f.read()
                mode = 0o755 if os.stat(full).st_mode & 0o111 else 0o644
                add(tar, os.path.normpath(os.path.join(relative, file)).replace(os.sep, "/"),
                    data, mode)
        add(tar, "PKG-INFO", _metadata().encode(), 0o644)
    os.replace(path + ".tmp", path)
    return name
