"""Throughput of vemba.distributed against the threaded plug-in on one machine.

    PYTHONPATH=build/python /usr/bin/python3 bench/bench_distributed.py [--points 100000]
        [--workers N] [--dx 0.25] [--chunk 1000] [--repeat 3]

The field: a 10 x 10 mm vembarect piston, the points on a grid of the x-z plane (x -15 .. 15 mm,
z 5 .. 45 mm), each column starting 1 us before the arrival from the piston's centre line
(a DELAY per point), the sample count the longest response's. Timed, best of --repeat:
  threaded     vembarect_p with N_CPU = N, in this process;
  distributed  vemba.distributed.sir on a LocalCluster of N worker processes of one thread each
               (N = the machine's cores unless --workers), started and warmed up beforehand,
               the whole (nt, no) matrix assembled in this process.
Prints the points per second of both, the ratio distributed / threaded, and checks that the two
matrices agree bit for bit.
"""

import argparse
import math
import os
import time

import numpy as np


def field(n_points, dx):
    nx = max(1, int(round(math.sqrt(n_points * 30 / 40))))
    nz = int(math.ceil(n_points / nx))
    x, z = np.meshgrid(np.linspace(-15, 15, nx), np.linspace(5, 45, nz))
    P = np.column_stack([x.ravel(), np.zeros(x.size), z.ravel()])[:n_points]
    a = b = 10.0
    cp, dt = 1500.0, 0.05
    delay = P[:, 2] * 1000 / cp - 1.0
    far = np.sqrt(P[:, 2] ** 2 + (np.abs(P[:, 0]) + a / 2) ** 2 + (b / 2) ** 2)
    nt = int(math.ceil(((far * 1000 / cp) - delay).max() / dt)) + 4
    return P, ([a, b], [dx, dx, dt, nt], delay, [1.0, cp, 0.0])


def best(run, repeat):
    times, value = [], None
    for _ in range(repeat):
        start = time.perf_counter()
        value = run()
        times.append(time.perf_counter() - start)
        if _ < repeat - 1:
            del value
            value = None
    return min(times), value


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--points", type=int, default=100_000)
    parser.add_argument("--workers", type=int, default=os.cpu_count())
    parser.add_argument("--dx", type=float, default=0.25, help="cell side, mm")
    parser.add_argument("--chunk", type=int, default=1000)
    parser.add_argument("--repeat", type=int, default=3)
    opts = parser.parse_args()

    import vemba
    from dask.distributed import Client, LocalCluster
    from vemba.distributed import sir

    P, args = field(opts.points, opts.dx)
    n = opts.workers
    cells = int(10 // opts.dx) ** 2
    print(f"vembarect: {len(P)} points, {cells} cells of {opts.dx} mm each, "
          f"nt = {args[1][3]}, per-point DELAY; {n} cores")

    vemba.vembarect_p(P[:100], *args[:2], args[2][:100], args[3], n)          # warm-up
    t_threaded, ref = best(lambda: vemba.vembarect_p(P, *args, n), opts.repeat)

    start = time.perf_counter()
    cluster = LocalCluster(n_workers=n, threads_per_worker=1, processes=True,
                           dashboard_address=None, worker_dashboard_address=None)
    client = Client(cluster)
    client.run(lambda: __import__("vemba") and None)
    sir(client, "vembarect", P[:10 * n], *args[:2], args[2][:10 * n], args[3], chunk=10)
    t_start = time.perf_counter() - start
    try:
        t_dist, got = best(lambda: sir(client, "vembarect", P, *args, chunk=opts.chunk),
                           opts.repeat)
    finally:
        client.close()
        cluster.close()

    same = got.dtype == ref.dtype and got.shape == ref.shape and got.tobytes() == ref.tobytes()
    rate_threaded, rate_dist = len(P) / t_threaded, len(P) / t_dist
    print(f"threaded     vembarect_p, N_CPU {n}: {t_threaded:8.3f} s  "
          f"{rate_threaded:12,.0f} points/s")
    print(f"distributed  {n} workers x 1 thread, chunk {opts.chunk}: {t_dist:8.3f} s  "
          f"{rate_dist:12,.0f} points/s   (cluster start and warm-up {t_start:.1f} s)")
    print(f"ratio distributed / threaded: {rate_dist / rate_threaded:.2f}")
    print(f"bit for bit the same matrix: {'yes' if same else 'NO'}")
    return 0 if same else 1


if __name__ == "__main__":
    raise SystemExit(main())
