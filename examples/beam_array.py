"""The beam of a focused and steered linear array, in Python: examples/beam_array.m.

The peak of the spatial impulse response over the x-z plane, in dB, for 32 rectangular elements
(0.3 x 5 mm, pitch 0.4 mm) focused "x" at 30 mm and steered "x" by 10 degrees, from
vemba_arr_rect_p on every core this process may use:

    PYTHONPATH=build/python /usr/bin/python3 examples/beam_array.py [png path]

The picture goes to build/beam_array_py.png by default. The script exits with an error when the
beam beyond z = 15 mm is not strongest within 1 degree of the steering direction and within
0.15 F of the range where the delays put the focus.
"""
import os
import sys
import time

import matplotlib
matplotlib.use("Agg")                    # off screen
import matplotlib.pyplot as plt          # noqa: E402
from matplotlib.colors import ListedColormap  # noqa: E402
import numpy as np                       # noqa: E402

import vemba                             # noqa: E402

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
png = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "build", "beam_array_py.png")
cores = len(os.sched_getaffinity(0)) if hasattr(os, "sched_getaffinity") else os.cpu_count()

# The array: 32 elements of 0.3 x 5 mm at a pitch of 0.4 mm, centred on the x axis.
N, pitch = 32, 0.4                       # mm
a, b = 0.3, 5.0                          # element sides along x and y, mm
C = np.column_stack([(np.arange(N) - (N - 1) / 2) * pitch, np.zeros(N), np.zeros(N)])
F = 30.0                                 # focal distance, mm
theta = 10.0                             # steering angle, degrees, toward +x
v, cp = 1.0, 1540.0                      # normal velocity (m/s), sound speed (m/s)
cell = 0.05                              # mm
dt = 0.05                                # sampling period, us (20 MHz)

# The grid of points in the plane y = 0, mm.
x = -15 + np.arange(301) * 0.1
z = 5 + np.arange(181) * 0.25
xmax = np.max(np.abs(C[:, 0]))
half = np.array([xmax + a / 2, b / 2])   # half extents of the whole aperture
# The largest element delay, us: the focusing delay of the middle element plus the steering delay
# of the outermost one.
rad = np.deg2rad(theta)
extra = (np.sqrt(xmax ** 2 + F ** 2) - F + 2 * np.sin(abs(rad)) * xmax) * 1000 / cp

peak = np.zeros((z.size, x.size))
start = time.perf_counter()
for j, zj in enumerate(z):
    P = np.column_stack([x, np.zeros(x.size), np.full(x.size, zj)])
    # Each column starts half a microsecond before the earliest possible arrival (the nearest
    # point of the aperture) and lasts past the latest (its farthest corner, delayed the most).
    near = np.sqrt(np.maximum(np.abs(x) - half[0], 0) ** 2 + zj ** 2)
    far = np.sqrt((np.abs(x) + half[0]) ** 2 + half[1] ** 2 + zj ** 2)
    delay = near * 1000 / cp - 0.5
    nt = int(np.ceil((np.max(far - near) * 1000 / cp + extra + 1) / dt))
    h = vemba.vemba_arr_rect_p(p=P, a=a, b=b, c=C, dx=cell, dy=cell, dt=dt, nt=nt, delay=delay,
                               v=v, cp=cp, alpha=0, foc_met="x", foc_par=F, steer_met="x",
                               theta=theta, phi=0, apod_met="off", w=0, apod_par=0,
                               workers=cores)
    peak[j] = h.max(axis=0)
seconds = time.perf_counter() - start
print(f"{peak.size} points, {N} elements of {round(a / cell)} x {round(b / cell)} cells, "
      f"on {cores} threads: {seconds:.1f} s")

# Where the beam is strongest beyond the near field, and where the delays put the focus: the
# element waves meet, to second order in the element position, at the range F cos(theta)^2 on the
# line at theta from the z axis.
dB = 20 * np.log10(peak / peak.max())
deep = z >= 15
jz, ix = np.unravel_index(np.argmax(peak[deep]), peak[deep].shape)
xs, zs = x[ix], z[deep][jz]
focus = F * np.cos(rad) ** 2 * np.array([np.sin(rad), np.cos(rad)])
angle = np.degrees(np.arctan(xs / zs))
print(f"strongest beyond z = 15 mm: x = {xs:.2f} mm, z = {zs:.1f} mm ({angle:.1f} degrees); "
      f"focus of the delays: x = {focus[0]:.2f} mm, z = {focus[1]:.1f} mm")
# The beam must point in the steering direction and be strongest near the focus of the delays.
ok = abs(angle - theta) <= 1 and abs(np.hypot(xs, zs) - np.hypot(*focus)) <= 0.15 * F

# The plot, in the colours of Octave's jet(64).
k = np.arange(1, 65)[:, None]
jet = ListedColormap(
    np.clip(np.minimum(k + np.array([-24, -8, 8]), np.array([72, 56, 40]) - k) / 16, 0, 1))
fig, ax = plt.subplots(figsize=(6, 6))
dx, dz = x[1] - x[0], z[1] - z[0]
image = ax.imshow(np.maximum(dB, -40), cmap=jet, vmin=-40, vmax=0,
                  extent=[x[0] - dx / 2, x[-1] + dx / 2, z[-1] + dz / 2, z[0] - dz / 2],
                  interpolation="nearest")
fig.colorbar(image, ax=ax, label="peak of the SIR [dB]")
r = np.array([z[0], z[-1]]) / np.cos(rad)
ax.plot(r * np.sin(rad), r * np.cos(rad), "w--", linewidth=1.5, label=f"{theta:g} degrees")
ax.plot(*focus, "w+", markersize=12, markeredgewidth=2, label="focus of the delays")
ax.legend(loc="lower left", frameon=False, labelcolor="white")
ax.set_xlim(x[0], x[-1])
ax.set_ylim(z[-1], z[0])
ax.set_xlabel("x [mm]")
ax.set_ylabel("z [mm]")
ax.set_title(f"{N} elements, pitch {pitch:g} mm: focused at {F:g} mm, steered by {theta:g} deg",
             fontsize=10)
fig.tight_layout()
os.makedirs(os.path.dirname(os.path.abspath(png)), exist_ok=True)
fig.savefig(png, dpi=100)
print(f"Plot written to {png}")
if not ok:
    sys.exit("beam_array.py: the beam is not steered and focused where the delays put it")
