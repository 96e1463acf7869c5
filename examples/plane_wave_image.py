"""From the array to the image, in Python: the chain of examples/plane_wave_image.m.

A linear array of 64 elements (0.25 x 5 mm, pitch 0.3 mm) fires 9 plane waves (-8:2:8 degrees,
vemba_txlaw) into a phantom of 2,000 scatterers with a cyst of radius 3 mm at 20 mm depth and
three point targets; vemba_pulse_echo_p simulates every element's RF for every transmit,
vemba_das_p beamforms it on a 0.05 mm grid (F/1.5 Hann receive aperture) compounded over the
transmits, and vemba_envelope log-compresses it to 50 dB:

    PYTHONPATH=build/python /usr/bin/python3 examples/plane_wave_image.py [png path]

The picture goes to build/plane_wave_image_py.png by default. The script exits with an error
when the compound image does not show what it should: the cyst's mean level 20 dB or more below
the speckle around it, and each point target's peak within 0.1 mm of its place.
"""
import os
import sys
import time

import matplotlib
matplotlib.use("Agg")                    # off screen
import matplotlib.pyplot as plt          # noqa: E402
import numpy as np                       # noqa: E402

import vemba                             # noqa: E402

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
png = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "build", "plane_wave_image_py.png")
cores = float(len(os.sched_getaffinity(0)))

# The array and its transmits.
N, pitch = 64, 0.3
C = np.column_stack([(np.arange(N) - (N - 1) / 2) * pitch, np.zeros(N), np.zeros(N)])
sides, cp, dt, cell = [0.25, 5], 1540.0, 0.01, 0.05
angles = np.arange(-8.0, 9.0, 2.0).reshape(-1, 1)
tau, w_tx = vemba.vemba_txlaw(C, "plane", angles, cp, nout=2)

# The phantom: scatterers spread evenly (a fixed sequence), none inside the cyst, and three point
# targets 20 times as strong.
n = 2000
k = np.arange(1, 3 * n + 1)
S = np.column_stack([(k * 0.6180339887) % 1 * 16 - 8, np.zeros(3 * n),
                     10 + (k * 0.7548776662) % 1 * 20])
cyst, radius = np.array([0.0, 0.0, 20.0]), 3.0
S = S[np.hypot(S[:, 0] - cyst[0], S[:, 2] - cyst[2]) > radius][:n]
targets = np.array([[-4.0, 0, 15], [0, 0, 25], [4, 0, 15]])
A = np.concatenate([np.cos(k[:n] * 2.3999632) + np.sin(k[:n] * 1.1), [20.0, 20, 20]])
S = np.vstack([S, targets])

# The wavelet, and the delay of its peak, which the beamformer takes off.
t = np.arange(40) * dt
burst = np.sin(2 * np.pi * 5 * t)
ir = burst * (0.5 - 0.5 * np.cos(2 * np.pi * np.arange(40) / 40))
w = np.convolve(np.convolve(burst, ir), ir)
lag = np.argmax(np.abs(w)) * dt

start = time.perf_counter()
rf, t0 = vemba.vemba_pulse_echo_p(S, A, "rect", sides, C, tau, w_tx, [], [], [], [cell, cell, dt],
                                  [1, cp, 0], w, cores, nout=2, cells="footprint")
t0 = float(t0[0, 0])
x, z = np.meshgrid(np.arange(-8, 8.0001, 0.05), np.arange(10, 30.0001, 0.05))
P = np.column_stack([x.ravel(order="F"), np.zeros(x.size), z.ravel(order="F")])
each = vemba.vemba_das_p(rf, [t0 - lag, dt], C, C, "plane", angles, cp, P, cores,
                         "fnumber", 1.5, "window", "hann", "compound", "each")
compound = each.sum(axis=1)
grid = lambda v: v.reshape(x.shape, order="F")          # noqa: E731
e = vemba.vemba_envelope(grid(compound), cores)
b = vemba.vemba_envelope(grid(compound), cores, 50)
b_one = vemba.vemba_envelope(grid(each[:, 4]), cores, 50)
print(f"RF {rf.shape}, image {x.shape}, whole chain in {time.perf_counter() - start:.2f} s")

# What the image shows.
r = np.hypot(x - cyst[0], z - cyst[2])
inside, ring = r < radius - 0.5, (r > radius + 0.5) & (r < radius + 2.5)
contrast = 10 * np.log10(np.mean(e[inside] ** 2) / np.mean(e[ring] ** 2))
print(f"cyst: {contrast:.1f} dB against the speckle around it")
ok = contrast < -20
for tx, _, tz in targets:
    near = np.hypot(x - tx, z - tz) < 1
    at = np.unravel_index(np.argmax(np.where(near, e, 0)), e.shape)
    miss = np.hypot(x[at] - tx, z[at] - tz)
    print(f"target ({tx:g}, {tz:g}) mm: peak at ({x[at]:.2f}, {z[at]:.2f}) mm, {miss:.3f} mm away")
    ok = ok and miss <= 0.1

fig, axes = plt.subplots(1, 2, figsize=(10, 6.5))
extent = [x[0, 0], x[0, -1], z[-1, 0], z[0, 0]]
for ax, image, title in zip(axes, [b_one, b], ["one plane wave (0 degrees)",
                                               f"{len(angles)} plane waves compounded"]):
    ax.imshow(image, cmap="gray", vmin=-50, vmax=0, extent=extent, aspect="equal")
    ax.set_xlabel("x [mm]")
    ax.set_ylabel("z [mm]")
    ax.set_title(title)
os.makedirs(os.path.dirname(os.path.abspath(png)), exist_ok=True)
fig.savefig(png, dpi=100)
print(f"Plot written to {png}")
if not ok:
    sys.exit("plane_wave_image.py: the image is not what it should be")
