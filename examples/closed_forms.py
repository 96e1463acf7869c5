"""The discretised plug-ins against the closed forms, in Python: examples/closed_forms.m.

vembacirc (a piston of radius 5 mm) against anscirc, and vembarect (a 10 x 8 mm piston) against
the mean of anrect over each sample interval, at a point on the axis and one off it, 20 mm in
front of the piston, each at two cell sizes; a table of the relative L2 errors goes to the
standard output:

    PYTHONPATH=build/python /usr/bin/python3 examples/closed_forms.py [png path]

The picture goes to build/closed_forms_py.png by default. The script exits with an error when
the finer cells do not bring every error below 3 % and below that of the coarser cells.
"""
import os
import sys

import matplotlib
matplotlib.use("Agg")                    # off screen
import matplotlib.pyplot as plt          # noqa: E402
import numpy as np                       # noqa: E402

import vemba                             # noqa: E402

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
png = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "build", "closed_forms_py.png")

# The pistons and the medium.
R = 5.0                                  # radius of the circular piston, mm
a, b = 10.0, 8.0                         # sides of the rectangular piston along x and y, mm
v, cp = 1.0, 1540.0                      # normal velocity (m/s), sound speed (m/s)
dt = 0.01                                # sampling period, us (100 MHz)
cells = [0.1, 0.025]                     # cell sides, mm
n = 16                                   # trapezoid sub-intervals of anscirc
sub = 256                                # instants of anrect averaged over each sample interval

# The points, mm, and the columns: from 12.5 us (the direct wave arrives at 12.99 us) to 15 us
# (past the farthest corner of the rectangle seen from the off-axis point, 14.47 us).
x = [0.0, 4.0]
P = np.array([[x[0], 0, 20], [x[1], 0, 20]])
delay = 12.5                             # us
nt = 250
t = delay + np.arange(nt) * dt

fine = vemba.anrect(p=P, a=a, b=b, dt=dt / sub, nt=nt * sub, delay=delay - dt / 2 + dt / sub / 2,
                    v=v, cp=cp)
ref = [vemba.anscirc(p=P, r=R, dt=dt, nt=nt, delay=delay, v=v, cp=cp, n=n),
       fine.reshape(nt, sub, 2).mean(axis=1)]
h = [[vemba.vembacirc(p=P, r=R, dx=c, dy=c, dt=dt, nt=nt, delay=delay, v=v, cp=cp, alpha=0)
      for c in cells],
     [vemba.vembarect(p=P, a=a, b=b, dx=c, dy=c, dt=dt, nt=nt, delay=delay, v=v, cp=cp, alpha=0)
      for c in cells]]


def relerr(approx, exact):
    """The relative L2 error of each column."""
    return np.sqrt(np.sum((approx - exact) ** 2, axis=0) / np.sum(exact ** 2, axis=0))


short = ["vembacirc", "vembarect"]
refname = [f"anscirc, n = {n}", "interval mean of anrect"]
print(f"Relative L2 error against the closed form (dt = {dt:g} us, c = {cp:g} m/s, z = 20 mm):\n")
print(f"  plug-in     cell (mm)   x = {x[0]:g} mm     x = {x[1]:g} mm")
err = np.zeros((2, len(cells), 2))
for p in range(2):
    for k, c in enumerate(cells):
        err[p, k] = relerr(h[p][k], ref[p])
        print(f"  {short[p]:<10s}  {c:8.3f}   {err[p, k, 0]:10.2e}   {err[p, k, 1]:10.2e}")

# The finer cells must bring each error below 3 % and below that of the coarser cells.
ok = np.all(err[:, 1] < 0.03) and np.all(err[:, 1] < err[:, 0])

# The plot: a row per piston, a column per point.
colours = [(0.85, 0.33, 0.10), (0.35, 0.70, 0.95)]
widths = [1, 3]
titles = [f"vembacirc, R = {R:g} mm", f"vembarect, {a:g} x {b:g} mm"]
fig, axes = plt.subplots(2, 2, figsize=(10, 7))
for p in range(2):
    for i in range(2):
        ax = axes[p, i]
        for k, c in enumerate(cells):
            ax.plot(t, h[p][k][:, i], "-", color=colours[k], linewidth=widths[k],
                    label=f"cells {c:g} mm: error {err[p, k, i]:.1e}")
        ax.plot(t, ref[p][:, i], "k-", linewidth=1, label=refname[p])
        ax.grid(True)
        ax.set_xlim(12.9, 14.6)
        ax.set_xticks([13, 13.5, 14, 14.5])
        ax.set_ylim(0, 2300)
        ax.set_xlabel("t [us]")
        ax.set_ylabel("SIR [m/s]")
        ax.set_title(f"{titles[p]}; point x = {x[i]:g}, z = 20 mm", fontsize=10)
        ax.legend(loc="upper right", fontsize=8)
fig.tight_layout()
os.makedirs(os.path.dirname(os.path.abspath(png)), exist_ok=True)
fig.savefig(png, dpi=100)
print(f"\nPlot written to {png}")
if not ok:
    sys.exit("closed_forms.py: the discretised responses do not approach the closed forms")
