#!/usr/bin/python3
"""The constants of the arctangent and inverse hyperbolic sine of core/exact_rect.h.

Each polynomial is the minimax one (absolute error, by the Remez exchange in 60-digit arithmetic
with mpmath) of the odd function's remainder after its leading term, as a polynomial in s = x^2:
  atan(x)  = x + x s P(s),  0 <= s <= (tan(pi/8) / 2)^2, 8 coefficients (error 6.6e-19 of x)
                            0 <= s <= 1/32^2,              4 coefficients (error 6.3e-19 of x)
  asinh(x) = x + x s A(s),  0 <= s <= 1/16,              8 coefficients (error 3.4e-18 of x)
                            0 <= s <= 1/32^2,              4 coefficients (error 1.6e-19 of x)
  log(1 + g) = 2 atanh(r) = 2 r + r R(z), R(z) = z Q(z), z = r^2, r = g / (2 + g),
  |r| <= (sqrt 2 - 1) / (sqrt 2 + 1),                    7 coefficients (error 4.5e-18 of 2 r)
and the breakpoints' arctangents and ln 2 are split into a double and the rounded remainder.
Prints the C++ tables. Run with Debian's python3 (mpmath): python3 scripts/fit_exact_math.py
"""
import mpmath as mp

mp.mp.dps = 60


def remez(g, lo, hi, n, iters=40):
    """The n coefficients (lowest degree first) of the minimax polynomial of g on [lo, hi]."""
    m = n + 1
    xs = [(lo + hi) / 2 - (hi - lo) / 2 * mp.cos(mp.pi * i / (m - 1)) for i in range(m)]
    grid = [lo + (hi - lo) * mp.mpf(i) / 4000 for i in range(4001)]
    c = None
    for _ in range(iters):
        A = mp.matrix(m, m)
        b = mp.matrix(m, 1)
        for i, x in enumerate(xs):
            for j in range(n):
                A[i, j] = x**j
            A[i, n] = (-1)**i
            b[i] = g(x)
        sol = mp.lu_solve(A, b)
        c = [sol[j] for j in range(n)]
        vals = [mp.polyval(c[::-1], x) - g(x) for x in grid]
        # The extrema of the error, one per run of one sign, the m largest kept.
        ext = [0] + [i for i in range(1, len(grid) - 1)
                     if (vals[i] - vals[i - 1]) * (vals[i + 1] - vals[i]) <= 0] + [len(grid) - 1]
        runs = []
        for i in ext:
            if runs and mp.sign(vals[runs[-1]]) == mp.sign(vals[i]):
                if abs(vals[i]) > abs(vals[runs[-1]]):
                    runs[-1] = i
            else:
                runs.append(i)
        while len(runs) > m:
            runs.pop(0 if abs(vals[runs[0]]) < abs(vals[runs[-1]]) else -1)
        if len(runs) < m:
            break
        xs = [grid[i] for i in runs]
    return c, max(abs(v) for v in vals)


def remainder(f, lead):
    # (f(x) - x) / x^3 as a function of s = x^2, its limit at 0 given.
    def g(s):
        if s == 0:
            return lead
        r = mp.sqrt(s)
        return (f(r) - r) / (s * r)
    return g


def log_q(z):
    if z == 0:
        return mp.mpf(2) / 3
    r = mp.sqrt(z)
    return (2 * mp.atanh(r) - 2 * r) / (r * z)


def table(name, c):
    print(f"constexpr double {name}[{len(c)}] = {{")
    print(",\n".join(f"    {float(x).hex()}  /* {mp.nstr(x, 17)} */" for x in c) + "};")


def split(name, x):
    hi = float(x)
    print(f"constexpr double {name}_hi = {hi.hex()}, {name}_lo = {float(x - mp.mpf(hi)).hex()};")


t1 = mp.mpf(float(mp.tan(mp.pi / 8)))  # the breakpoints as doubles
t3 = mp.mpf(float(mp.tan(3 * mp.pi / 8)))
reduced = (mp.mpf(float(t1)) / 2)**2
lr = (mp.sqrt(2) - 1) / (mp.sqrt(2) + 1)
for name, g, hi, n in [("kAtanP", remainder(mp.atan, mp.mpf(-1) / 3), reduced, 8),
                       ("kAtanP4", remainder(mp.atan, mp.mpf(-1) / 3), mp.mpf(1) / 1024, 4),
                       ("kAsinhA", remainder(mp.asinh, mp.mpf(-1) / 6), mp.mpf(1) / 16, 8),
                       ("kAsinhA4", remainder(mp.asinh, mp.mpf(-1) / 6), mp.mpf(1) / 1024, 4),
                       ("kLogQ", log_q, lr**2, 7)]:
    c, err = remez(g, mp.mpf(0), hi, n)
    print(f"// minimax error {mp.nstr(err, 3)}")
    table(name, c)
print(f"constexpr double kTan1 = {float(t1).hex()}, kTan3 = {float(t3).hex()};")
print(f"constexpr double kTanB2 = {float(mp.tan(3 * mp.pi / 16)).hex()}, "
      f"kTanB3 = {float(mp.tan(5 * mp.pi / 16)).hex()};")
split("kAtan1", mp.atan(t1))
split("kAtan2", mp.pi / 4)
split("kAtan3", mp.atan(t3))
split("kAtan4", mp.pi / 2)
ln2 = mp.log(2)
ln2_hi = mp.floor(ln2 * 2**42) / 2**42  # 42 bits: e ln2_hi is exact for |e| < 2^11
print(f"constexpr double kLn2_hi = {float(ln2_hi).hex()}, kLn2_lo = {float(ln2 - ln2_hi).hex()};")
