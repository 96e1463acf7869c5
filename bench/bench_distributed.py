"""Throughput of vemba.distributed against the threaded plug-in on one machine.

    PYTHONPATH=build/python /usr/bin/python3 bench/bench_distributed.py [--points 100000]
        [--workers N] [--dx 0.25 0.1 0.05] [--chunk 1000] [--repeat 3]

The field: a 10 x 10 mm vembarect piston, the points on a grid of the x-z plane (x -15 .. 15 mm,
z 5 .. 45 mm), each column starting 1 us before the arrival from the piston's centre line
(a DELAY per point), the sample count the longest response's. Timed, best of --repeat:
  threaded     vembarect_p with N_CPU = N, in this process;
  distributed  vemba.distributed.sir on a LocalCluster of N worker processes of one thread each
               (N = the machine's cores unless --workers), started and warmed up beforehand,
               the whole (nt, no) matrix assembled in this process.
For each cell side: the points per second of both, the ratio distributed / threaded, and whether
the two matrices agree bit for bit (exit status 1 if not). A task's cost is its points' cells;
its overhead (scheduling, and moving nt x chunk doubles to this process) is not, so the ratio
grows with the cells per point.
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
    parser.add_argument("--dx", type=float, nargs="+", default=[0.25, 0.1, 0.05],
                        help="cell sides to run, mm (the first is the headline figure)")
    parser.add_argument("--chunk", type=int, default=1000)
    parser.add_argument("--repeat", type=int, default=3)
    opts = parser.parse_args()

    import vemba
    from dask.distributed import Client, LocalCluster
    from vemba.distributed import sir

    n = opts.workers
    start = time.perf_counter()
    cluster = LocalCluster(n_workers=n, threads_per_worker=1, processes=True,
                           dashboard_address=None, worker_dashboard_address=None)
    client = Client(cluster)
    P, args = field(10 * n, opts.dx[0])
    sir(client, "vembarect", P, *args, chunk=10)                       # warm-up
    t_start = time.perf_counter() - start
    print(f"vembarect, 10 x 10 mm, {opts.points} points, a DELAY per point; {n} cores; "
          f"cluster of {n} worker processes x 1 thread started and warmed up in {t_start:.1f} s; "
          f"chunk {opts.chunk}; best of {opts.repeat}")
    print(f"{'dx mm':>6} {'cells':>6} {'nt':>4} {'threaded s':>10} {'points/s':>10} "
          f"{'distrib. s':>10} {'points/s':>10} {'ratio':>6}  same bits")
    failed = False
    try:
        for dx in opts.dx:
            P, args = field(opts.points, dx)
            cells = round(10 / dx) ** 2
            vemba.vembarect_p(P[:100], *args[:2], args[2][:100], args[3], n)   # warm-up
            t_threaded, ref = best(lambda: vemba.vembarect_p(P, *args, n), opts.repeat)
            t_dist, got = best(lambda: sir(client, "vembarect", P, *args, chunk=opts.chunk),
                               opts.repeat)
            same = (got.dtype == ref.dtype and got.shape == ref.shape
                    and got.tobytes() == ref.tobytes())
            failed |= not same
            print(f"{dx:6.3g} {cells:6d} {args[1][3]:4d} {t_threaded:10.3f} "
                  f"{len(P) / t_threaded:10,.0f} {t_dist:10.3f} {len(P) / t_dist:10,.0f} "
                  f"{t_threaded / t_dist:6.2f}  {'yes' if same else 'NO'}")
            del ref, got
    finally:
        client.close()
        cluster.close()
    return 1 if failed else 0


if __name__ == "__main__":
    raise SystemExit(main())
