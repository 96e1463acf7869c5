"""The gallery's Python scripts run headless and end without an error (each checks what its
picture shows)."""
import os
import pathlib
import subprocess
import sys

import pytest

pytest.importorskip("matplotlib")

ROOT = pathlib.Path(__file__).resolve().parents[2]


@pytest.mark.parametrize("script", ["beam_array.py", "closed_forms.py", "plane_wave_image.py"])
def test_example_runs(script, tmp_path):
    png = tmp_path / (pathlib.Path(script).stem + ".png")
    env = dict(os.environ, MPLBACKEND="Agg", MPLCONFIGDIR=str(tmp_path / "mpl"))
    done = subprocess.run([sys.executable, str(ROOT / "examples" / script), str(png)], env=env,
                          capture_output=True, text=True, timeout=600)
    assert done.returncode == 0, done.stdout + done.stderr
    assert png.stat().st_size > 10000
