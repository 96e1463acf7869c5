#!/usr/bin/env python3
"""Writes the seed inputs of fuzz_sir into fuzz/seeds/ (run once; the files are kept in the tree).

Each seed is spelled in the byte layout that fuzz_sir.cc reads (see the comment at its top):
header bytes, then per argument its kind, dimensions and values. Values are palette indexes of the
argument's position (kept in the same order as in fuzz_sir.cc).
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))

# Palette indexes, as in fuzz_sir.cc.
ROWS = {1: 0, 2: 1, 3: 2, 5: 3, 10: 4, 0: 5, 4: 6, 7: 7, 16: 8, 31: 9, 64: 10, 100: 11, 200: 12,
        1000: 13, 8: 14}
SIDE = {10: 0, 5: 1, 2: 2, 1: 3, 0.5: 4, 3: 5, 20: 6}
CELL = {0.5: 0, 0.25: 1, 1: 2, 2: 3, 0.1: 4, 0.2: 5, 0.05: 6}
DT = {0.01: 0, 0.02: 1, 0.05: 2, 0.1: 3}
NT = {4000: 0, 2000: 1, 1000: 2, 500: 3, 100: 4, 10: 5, 1: 6, 0: 7}
DELAY = {0: 0, 10: 1, 15: 2, 19: 3, 20: 4}
VELOCITY = {1: 0}
SPEED = {1500: 0}
ALPHA = {0: 0, 0.5: 3, 1: 4}
CPUS = {1: 0, 2: 1, 3: 2, 4: 3, 8: 4, 16: 5}
KEYWORDS = {"stop": 0, "warn": 1, "ignore": 2}
DBL_MAX = 0x80 | 31  # a value byte: the largest finite double, from the palette of awkward numbers
TWIN_CPUS = {1: 0, 2: 1, 3: 2, 4: 3, 7: 4, 16: 5}


def header(parallel, nlhs, twin, with_level, twin_cpus=1):
    h0 = int(parallel) | nlhs << 1 | int(twin) << 3 | (1 if with_level else 0) << 4
    return bytes([h0, TWIN_CPUS[twin_cpus]])


def fill(values=(), pattern=0):
    """Fill byte: the first len(values) elements given (palette indexes), the rest by pattern
    (0: the position's first value, 2: points on a line x = -15 .. 15 mm)."""
    return bytes([len(values) | pattern << 3]) + bytes(values)


def points(rows, line=True):
    return bytes([0, ROWS[rows], 0]) + fill(pattern=2 if line else 0)


def natural(*values):
    return bytes([0, 0]) + fill(values)


def sides(a=10, b=10):
    return natural(SIDE[a], SIDE[b])


def sampling(dx=0.5, dy=0.5, dt=0.01, nt=4000):
    return natural(CELL[dx], CELL[dy], DT[dt], NT[nt])


def delay(d=0):
    return bytes([0, 0, 0]) + fill([DELAY[d]])


def material(alpha=0):
    return natural(VELOCITY[1], SPEED[1500], ALPHA[alpha])


def cpus(n):
    return natural(CPUS[n])


def level(word):
    return bytes([0, 0, KEYWORDS[word]])


def level_with_nul(word, tail):
    return bytes([0, 2, KEYWORDS[word], len(tail)]) + tail


SEEDS = {
    # vembarect at one point 30 mm in front of a 10 x 10 mm piston: every byte left at 0.
    "serial_one_point": header(False, 0, False, False),
    # vembarect_p on 100 points, the far cells of the outer points past the end of 500 samples,
    # "warn", [h, err].
    "parallel_line_warn": header(True, 2, False, True) + points(100) + sides() +
    sampling(nt=500) + delay(19) + material() + cpus(4) + level("warn"),
    # vembarect on 31 points compared with vembarect_p on 3 threads, "ignore", [h, err].
    "serial_twin_ignore": header(False, 2, True, True, twin_cpus=3) + points(31) + sides() +
    sampling(dx=1, dy=1, nt=2000) + delay() + material() + level("ignore"),
    # vembarect on 31 points at "warn", some cells past the end of 500 samples, compared with
    # vembarect_p on 7 threads and with the lossless model.
    "serial_twin_warn": header(False, 2, True, True, twin_cpus=7) + points(31) + sides() +
    sampling(dx=1, dy=1, nt=500) + delay(19) + material() + level("warn"),
    # vembarect_p stopping at the first cell out of bounds, compared with vembarect.
    "parallel_twin_stop": header(True, 1, True, False) + points(10) + sides() +
    sampling(dx=1, dy=1, nt=100) + delay() + material() + cpus(3),
    # The attenuated path, 3 x 3 cells at 3 points, compared with vembarect_p on 2 threads.
    "attenuated_twin": header(False, 1, True, False, twin_cpus=2) + points(3) + sides(3, 3) +
    sampling(dx=1, dy=1, dt=0.05, nt=1000) + delay() + material(alpha=0.5),
    # The main workload's piston and sampling on 16 points, compared with vembarect_p.
    "serial_twin_line": header(False, 2, True, False, twin_cpus=4) + points(16) + sides() +
    sampling(),
    # Every cell past 100 samples at the stop level: the call ends with an empty error.
    "parallel_stop": header(True, 1, False, False) + points(10) + sides() + sampling(nt=100) +
    delay() + material() + cpus(2),
    # An error level with a NUL and more bytes after the keyword.
    "option_nul": header(False, 1, False, True) + points(1) + sides() + sampling() + delay() +
    material() + level_with_nul("stop", b"xy"),
    # Regression: side b and cell side dy both the largest finite double (one row of cells) are
    # refused as "cell sizes dx and dy too small for the piston sides" (b/2 + dy overflows in the
    # test for too many cells).
    "regression_too_fine_overflow": header(False, 1, False, False) + points(1) +
    natural(SIDE[10], DBL_MAX) + natural(CELL[0.5], DBL_MAX, DT[0.01], NT[4000]) + delay() +
    material(),
    # Far more cells than 100 ms allow: the watchdog's interrupt ends the call.
    "parallel_interrupted": header(True, 1, False, False) + points(1000) + sides() +
    sampling(dx=0.05, dy=0.05) + delay() + material() + cpus(4),
}


def main():
    out = os.path.join(HERE, "seeds")
    os.makedirs(out, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(out, name + ".bin"), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
