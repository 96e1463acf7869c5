#!/usr/bin/env python3
"""Writes the seed inputs of fuzz_sir into fuzz/seeds/ (run again whenever the byte layout
changes; the files are kept in the tree).

Each seed is spelled in the byte layout that fuzz_sir reads (see the comment at the top of
fuzz/driver.cc): the entry byte and the flag byte, then per argument its kind, dimensions and
values. Values are palette indexes of the argument's position and texts are keyword indexes
(kept in the same order as in fuzz/driver.cc, the signal plug-ins' texts as in fuzz/signal.cc
and the cell models as in fuzz/model.cc).
"""
import base64
import os

HERE = os.path.dirname(os.path.abspath(__file__))

# The entries, by their numbers in the fuzzer's table (each family's file gives its own).
ENTRIES = ["vembarect", "vembarect_p", "vembacirc", "vembacirc_p", "vembaline", "vembaline_p",
           "vembarect_f", "vembarect_f_p", "vembacirc_f", "vembacirc_f_p", "vemba_apodwin",
           "vembasphere_f", "vembasphere_d", "vembasphere_f_p", "vembasphere_d_p",
           "vembacylind_f", "vembacylind_d", "vembacylind_f_p", "vembacylind_d_p",
           "vemba_arr_rect", "vemba_arr_rect_p", "vemba_arr_circ", "vemba_arr_circ_p",
           "vemba_arr_cylind_f", "vemba_arr_cylind_d", "vemba_arr_cylind_f_p",
           "vemba_arr_cylind_d_p", "vemba_arr_annu", "vemba_arr_annu_p", "anrect", "ancirc",
           "anscirc", "vemba_att", "bfsum", "bfsum_arr", "synfoc", "synfoc_p", "mtconv", "mtcopy",
           "mtfftconv", "mtsumfftconv", "vemba_cellmodel", "vemba_txlaw", "vemba_timewin",
           "vemba_pressure", "vemba_pulse_echo", "vemba_pulse_echo_p"]

# Palette indexes, as in fuzz/driver.cc (palette(), natural_dims()).
ROWS = {1: 0, 2: 1, 3: 2, 5: 3, 10: 4, 0: 5, 4: 6, 7: 7, 16: 8, 31: 9, 64: 10, 100: 11, 200: 12,
        1000: 13, 8: 14}
SIDE = {10: 0, 5: 1, 2: 2, 1: 3, 0.5: 4, 3: 5, 20: 6, 0.1: 7, 7.3: 8, 12.5: 9}
RADIUS = {5: 0, 2.5: 1, 1: 2, 10: 3, 0.5: 4, 0.1: 5, 3: 6}
CURVATURE = {30: 0, 10: 1, 5.5: 2, 20: 3, 100: 4, 5.01: 5, 2.6: 6, 7.5: 7}
CHORD = {8: 0, 2: 1, 10: 2, 20.000001: 3, 4: 4, 20: 5, 19.99: 6, 60: 7, 6: 8, 1: 9}
BEND = {10: 0, 30: 1, 5: 2, 4: 3, 1: 4, 0.5: 5, 3: 6, 2: 7}
CELL = {0.5: 0, 0.25: 1, 1: 2, 2: 3, 0.1: 4, 0.2: 5, 0.05: 6}
DT = {0.01: 0, 0.02: 1, 0.05: 2, 0.1: 3}
NT = {4000: 0, 2000: 1, 1000: 2, 500: 3, 100: 4, 10: 5, 1: 6, 0: 7}
DELAY = {0: 0, 10: 1, 15: 2, 19: 3, 20: 4}
VELOCITY = {1: 0}
SPEED = {1500: 0}
ALPHA = {0: 0, 0.5: 3, 1: 4}
FOCAL = {20: 0, 30: 1, 10: 2, 50: 3, 0: 4, 5: 5, -20: 6}
CPUS = {1: 0, 2: 1, 3: 2, 4: 3, 8: 4, 16: 5, 2.7: 8, 1e6: 9, 7: 11}
CPUS_BELOW_ONE = 7  # 0.9, in the palette of CPU counts
SAMPLES = {4: 0, 0: 1, 1: 2, 2: 3, 2.9: 4, 5: 5, 64: 6, 100: 7, 1000: 8, -0.5: 9, 16777217: 15}
PARAM = {0: 0, 1: 1, 2: 2, 0.5: 3, -1: 4}
ELEMENT_ROWS = {1: 0, 2: 1, 3: 2, 4: 3, 5: 4, 8: 5, 16: 6, 0: 7, 7: 8, 10: 9, 32: 10, 64: 11,
                128: 15}
RADII_COUNT = {1: 0, 3: 1, 5: 2, 2: 3, 0: 4, 7: 5, 4: 6, 9: 7, 11: 11, 6: 12}
CENTRE_X = {0: 0, 1: 1, -1: 2, 2: 3, -2: 4, 0.5: 5, -0.5: 6, 5: 7, -5: 8, 10: 9, 0.25: 10, 3: 11}
CENTRE_Y = {0: 0, 1: 1, -1: 2, 0.5: 3, 2: 4, -2: 5, 5: 6}
CENTRE_Z = {0: 0, 1: 1, -1: 2, 0.5: 3, 2: 4, -5: 5, 10: 6, 0.1: 7}
ELEMENT_DELAY = {0: 0, 0.1: 1, 0.5: 2, 1: 3, -0.2: 4, 2: 5, 5: 6, -1: 7, 0.05: 8, 10: 9}
ANGLE = {0: 0, 10: 1, -10: 2, 30: 3, 90: 4, -45: 5, 5: 6, 60: 7}
WEIGHT = {1: 0, 0.5: 1, 0: 2, 2: 3, -1: 4, 0.25: 5, 1.5: 6, 0.75: 7}
INTERVALS = {10: 0, 1: 1, 2: 2, 4: 3, 100: 4, 1000: 5, 0: 6, 0.5: 7}
RING = {1: 0, 2: 1, 3: 2, 0.5: 3, 1.5: 4, 2.5: 5, 4: 6, 5: 7, 0: 8, 10: 9}
LEVELS = {"stop": 0, "warn": 1, "ignore": 2}
ARR_METHODS = {"off": 0, "x": 1, "y": 2, "xy": 3, "x+y": 4, "ud": 5}
STEERS = {"off": 0, "x": 1, "y": 2, "xy": 3}
APODS = {"off": 0, "ud": 1, "triangle": 2, "gauss": 3, "raised": 4, "simply": 5, "clamped": 6}
ANNU_METHODS = {"off": 0, "on": 1, "ud": 2}
METHODS = {"off": 0, "x": 1, "y": 2, "xy": 3, "x+y": 4}
WINDOWS = {"off": 0, "triangle": 1, "gauss": 2, "raised": 3, "simply": 4, "clamped": 5, "ud": 6}
CELL_MODELS = {"point": 0, "footprint": 1, "exact": 2}
# The environments a vemba_cellmodel call starts from (None: VEMBA_CELL_MODEL unset).
PRIOR_MODELS = {None: 0, "point": 1, "footprint": 2, "": 3, "Footprint": 4, "footprint ": 5,
                "pointfootprint": 6, "x": 7}
NAN = 0x80  # a value byte: NaN, from the palette of awkward numbers
INF = 0x80 | 1  # a value byte: +Inf, from the palette of awkward numbers
TINY = 0x80 | 12  # a value byte: 1e-300, from the palette of awkward numbers
DBL_MAX = 0x80 | 31  # a value byte: the largest finite double, from the palette of awkward numbers
TWIN_CPUS = {1: 0, 2: 1, 3: 2, 4: 3, 7: 4, 16: 5, 2.7: 6}
# Synthetic aperture focusing.
IMAGE_ROWS = {1: 0, 2: 1, 3: 2, 5: 3, 10: 4, 0: 5, 4: 6, 7: 7, 16: 8, 31: 9, 64: 10, 100: 11,
              200: 12, 1000: 13, 16385: 14, 20000: 15}
SCAN_M = {1000: 0, 500: 1, 100: 2, 4: 3, 3: 4, 2: 5, 1: 6, 0: 7, 2000: 8, 10: 9, 50: 10, 420: 11,
          4096: 12, 200: 13, 5: 14, 64: 15}
SCAN_N = {31: 0, 16: 1, 1: 2, 3: 3, 0: 4, 8: 5, 64: 6, 2: 7, 5: 8, 10: 9, 32: 10, 7: 11, 61: 12,
          100: 13, 4: 14, 21: 15}
SAMPLE = {1: 0, 0: 1, -1: 2, 0.5: 3, 2: 4, 1000: 5, 0.25: 6, -3: 7, 1e-3: 8, 7: 9, -0.5: 10, 3: 11}
SCAN_X = {0: 0, 3: 1, -3: 2, 5: 3, -5: 4, 1: 5, -1: 6, 10: 7, -10: 8, 2.5: 9, 4: 10, 15: 11,
          -15: 12, 0.5: 13}
SCAN_Y = {0: 0, 4: 1, -4: 2, 1: 3, -1: 4, 2: 5, 5: 6, 0.5: 7}
SCAN_Z = {0: 0, 1: 1, -1: 2, 5: 3, 0.5: 4, 30: 5, -2: 6, 10: 7}
SCAN_DELAY = {0: 0, 1: 1, -1: 2, 5: 3, 0.5: 4, 10: 5, -0.25: 6, 2: 7, 20: 8}
SCAN_DT = {0.1: 0, 0.05: 1, 0.025: 2, 0.2: 3, 0.01: 4, 0.5: 5, 1: 6, 0.04: 7}
APERTURE = {10: 0, 5: 1, 2: 2, 20: 3, 0: 4, -1: 5, 8: 6, 6: 7, 3: 8, 1: 9, 30: 10, 0.5: 11,
            100: 12, 12: 13}
X = {0: 0, 5: 1, -5: 2, 10: 3, -15: 4, 15: 5, 2.5: 6, 1: 7, -1: 8, 0.1: 9}
Y = {0: 0, 2: 1, -2: 2, 5: 3, 0.5: 4}
Z = {30: 0, 20: 1, 10: 2, 5: 3, 1: 4, 0.1: 5, 0: 6, -30: 7, 50: 8, 100: 9, 2: 10}


def header(entry, nlhs, twin, with_level, twin_cpus=1):
    h1 = nlhs | int(twin) << 2 | (1 if with_level else 0) << 3 | TWIN_CPUS[twin_cpus] << 5
    return bytes([ENTRIES.index(entry), h1])


def fill(values=(), pattern=0, pokes=(), read=b""):
    """Fill byte: the first len(values) elements given (palette indexes), the rest by pattern
    (0: the position's first value, 1: the given ones repeated, 2: points on a line
    x = -15 .. 15 mm, 3: each read one by one), with the bytes the pattern reads, then pokes:
    (element index, value byte) pairs."""
    poked = b"".join(bytes([j & 0xFF, j >> 8, b]) for j, b in pokes)
    return bytes([len(values) | pattern << 3 | len(pokes) << 5]) + bytes(values) + read + poked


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


def radius(r=5):
    return natural(RADIUS[r])


def length(a=10):
    return natural(SIDE[a])


def cpus(n):
    return natural(CPUS[n])


def focal(f=20):
    return natural(FOCAL[f])


def level(word):
    return bytes([0, 0, LEVELS[word]])


def level_case(word, flips):
    """The level with the letters whose bits are set in flips in the other case."""
    return bytes([0, 1, LEVELS[word], flips])


def cap(r=5, rcurv=30):
    return natural(RADIUS[r], CURVATURE[rcurv])


def timing(dt=0.01, nt=2000):
    """[dt nt] of the closed forms and vemba_att."""
    return natural(DT[dt], NT[nt])


def an_material():
    """[v cp] of the closed forms."""
    return natural(VELOCITY[1], SPEED[1500])


def att_medium(alpha=0.5):
    """[cp alpha] of vemba_att."""
    return natural(SPEED[1500], ALPHA[alpha])


def speed():
    """cp of the delay-and-sum plug-ins."""
    return natural(SPEED[1500])


def intervals(n=10):
    return natural(INTERVALS[n])


def cylinder(a=10, b=8, r=10):
    return natural(SIDE[a], CHORD[b], BEND[r])


def level_with_nul(word, tail):
    return bytes([0, 2, LEVELS[word], len(tail)]) + tail


def method(word):
    return bytes([0, 0, METHODS[word]])


def method_blank_after(word):
    """The method with a blank after it (a small edit of the keyword)."""
    return bytes([0, 5, METHODS[word], 3])


def window(word):
    return bytes([0, 0, WINDOWS[word]])


def window_repeated(word, n_index):
    """The name repeated to a length: n_index 4 gives 39 characters, 5 gives 40."""
    return bytes([0, 6, n_index, WINDOWS[word]])


def cellmodel_header(nlhs, prior=None, count=None):
    """vemba_cellmodel from the environment prior: its one argument, or count arguments."""
    h1 = nlhs | (0 if count is None else 2) << 3 | PRIOR_MODELS[prior] << 5
    head = bytes([ENTRIES.index("vemba_cellmodel"), h1])
    return head if count is None else head + bytes([count])


def cell_model(word):
    return bytes([0, 0, CELL_MODELS[word]])


def cell_model_with_nul(word, tail):
    return bytes([0, 2, CELL_MODELS[word], len(tail)]) + tail


def samples(n):
    return natural(SAMPLES[n])


def param(p):
    return natural(PARAM[p])


def centres(n, xs=None, ys=None, zs=None):
    """n element centres: 1 mm apart on the x axis, or the given columns (palette indexes)."""
    if xs is None:
        return bytes([0, ELEMENT_ROWS[n], 0]) + fill(pattern=2)
    values = [CENTRE_X[v] for v in xs] + [CENTRE_Y[v] for v in ys] + [CENTRE_Z[v] for v in zs]
    # Every value read one by one (pattern 3): more than the 7 a fill byte can name.
    return bytes([0, ELEMENT_ROWS[n], 0, 3 << 3]) + bytes(values)


def arr_method(word):
    return bytes([0, 0, ARR_METHODS[word]])


def annu_method(word):
    return bytes([0, 0, ANNU_METHODS[word]])


def element_focal(values, other_count=False):
    """F, or the element delays after "ud" (ELEMENT_DELAY values); other_count gives the count
    that the method does not take."""
    return bytes([0, int(other_count), 0]) + fill(values)


def steer(word):
    return bytes([0, 0, STEERS[word]])


def angles(theta=0, phi=0):
    return natural(ANGLE[theta], ANGLE[phi])


def apod(word):
    return bytes([0, 0, APODS[word]])


def weights(values=()):
    """One weight per element (WEIGHT values; the rest 1)."""
    return bytes([0, 0, 0]) + fill([WEIGHT[w] for w in values])


def radii(n, values=None):
    """n radii: 1, 2, 3, ... mm, or the given ones."""
    if values is None:
        return bytes([0, RADII_COUNT[n], 0]) + fill(pattern=2)
    return bytes([0, RADII_COUNT[n], 0]) + fill([RING[r] for r in values])


def array_rest(focus="off", focal_values=(FOCAL[20],), steering="off", theta=0, phi=0,
               apodization="off", apod_weights=(), p=0):
    """Arguments 7 to 13 of an element array."""
    return (arr_method(focus) + element_focal(focal_values) + steer(steering) +
            angles(theta, phi) + apod(apodization) + weights(apod_weights) + param(p))


def bscan(m, n, samples=None, pokes=()):
    """An m x n B-scan: each A-scan a ramp over its samples with its column in the low bits, or
    the first 64 samples read one by one from the given SAMPLE values (cycled), the rest
    repeating them."""
    dims = bytes([0, SCAN_M[m], SCAN_N[n], 0])
    if samples is None:
        return dims + fill(pattern=2, pokes=pokes)
    read = bytes(SAMPLE[samples[k % len(samples)]] for k in range(min(64, m * n)))
    return dims + fill(pattern=3, pokes=pokes, read=read)


def line_scan(y=0, z=0, pokes=(), n=31):
    """n transducer positions on a line along x from -15 to 15 mm at one y and z."""
    read = bytes([SCAN_Y[y], SCAN_Z[z]]) if n > 0 else b""
    return bytes([0, 0]) + fill(pattern=2, pokes=pokes, read=read)


def scattered(xs, ys, zs):
    """Transducer positions given column by column (SCAN_X, SCAN_Y, SCAN_Z values)."""
    values = [SCAN_X[v] for v in xs] + [SCAN_Y[v] for v in ys] + [SCAN_Z[v] for v in zs]
    return bytes([0, 0]) + fill(pattern=3, read=bytes(values))


def scan_delay(values=(0,), per_scan=False, pokes=()):
    """One start time, or one per A-scan (the given ones repeated)."""
    return (bytes([0, int(per_scan), 0]) +
            fill([SCAN_DELAY[v] for v in values], pattern=1, pokes=pokes))


def image_points(rows, xs=None, ys=None, zs=None, pokes=()):
    """Observation points at y = 0 in rows of 31 along x from -15 mm 1 mm apart (one row 30 mm
    deep, or rows 0.5 mm apart from 5 mm down), or the given columns (X, Y, Z values)."""
    if xs is None:
        return bytes([0, IMAGE_ROWS[rows], 0]) + fill(pattern=2, pokes=pokes)
    values = [X[v] for v in xs] + [Y[v] for v in ys] + [Z[v] for v in zs]
    return bytes([0, IMAGE_ROWS[rows], 0]) + fill(pattern=3, pokes=pokes, read=bytes(values))


def aperture(a=10):
    return natural(APERTURE[a])


def synfoc(entry, nlhs=1, twin=False, twin_cpus=1, b=None, t=None, d=None, dt=0.1, pts=None,
           a=None, n_cpu=None):
    """A synfoc or synfoc_p call; by default a line scan of 31 positions 1 mm apart with a
    1000 x 31 B-scan, 31 points on the line 30 mm deep in its plane, a = 10 mm."""
    dt_arg = dt if isinstance(dt, bytes) else natural(SCAN_DT[dt])
    out = (header(entry, nlhs, twin, False, twin_cpus) + (b or bscan(1000, 31)) +
           (t or line_scan()) + (d or scan_delay()) + dt_arg + speed() +
           (pts or image_points(31)) + (a or aperture(10)))
    if n_cpu is not None:
        out += n_cpu
    return out

# The signal plug-ins.
SIG_ROWS = {1: 0, 2: 1, 3: 2, 5: 3, 8: 4, 0: 5, 31: 6, 33: 7, 47: 8, 48: 9, 64: 10, 100: 11, 159: 12,
            160: 13, 257: 14, 1009: 15}
SIG_COLS = {1: 0, 2: 1, 3: 2, 4: 3, 5: 4, 7: 5, 8: 6, 0: 7, 16: 8, 17: 9, 33: 13, 64: 14, 100: 15}
KERNEL_LEN = {1: 0, 2: 1, 3: 2, 5: 3, 0: 4, 7: 5, 16: 6, 31: 7, 32: 8, 33: 9, 48: 10, 64: 11, 100: 12,
              160: 13, 200: 14, 1100: 15}
KERNEL_SHAPES = {"column": 0, "row": 1, "matrix": 2, "scalar": 3}
PAGE_COUNT = {2: 0, 1: 1, 3: 2, 0: 3, 4: 4, 5: 7}
DEST_DIMS = {1: 0, 2: 1, 3: 2, 4: 3, 5: 4, 8: 5, 10: 6, 16: 7, 0: 8, 7: 9, 31: 10, 100: 11, 64: 15}
SIGNAL_TEXTS = {"=": 0, "+=": 1, "-=": 2, "exported": 3, "(fftw_wisdom junk)": 4,
                "(fftw-3.3.10 fftw_wisdom #x0 #x0 #x0 #x0\n)": 5, "fftw_wisdom": 6, "==": 7,
                "+=x": 8, " +=": 9, "*=": 10, "": 11, "(fftw_wisdom)": 12, "+ =": 13}
SIGNAL = {1: 0, -1: 1, 0.5: 2, 2: 3, 0: 4, 3: 5, "-0": 6, 0.25: 7, -2: 8, 1e-3: 9, 7: 10, 1e3: 11}
PRIOR = {0.25: 0, 0: 1, "-0": 2, 1: 3, -1: 4, 0.5: 5, 1e3: 6, 3: 7}
HUGE = 0x80 | 3  # a value byte: 1e300, from the palette of awkward numbers
TARGET_TWEAKS = {"exact": 0, "row more": 5, "row less": 6, "column more": 7}
BLOCK_TWEAKS = {"exact": 0, "row more": 4, "rows more": 5, "row less": 6, "column more": 7}


def sig_header(entry, nlhs=1, twin=False, form=0, twin_cpus=1, alias=None, count=None):
    """The entry, the flags (form 0: the first call form, 1: four arguments (mtcopy five), 2: the
    count byte, 3: every argument), the alias byte (alias = (t, s): argument t passed as the array
    of argument s, 1-based) and the count byte of form 2."""
    h1 = nlhs | int(twin) << 2 | form << 3 | TWIN_CPUS[twin_cpus] << 5
    a = alias[0] | alias[1] << 4 if alias else 0
    return bytes([ENTRIES.index(entry), h1, a]) + (bytes([count]) if form == 2 else b"")


def signals(m, n, pattern=2, values=(), pokes=(), layout=0):
    """M x N signals; pattern 2: three decimals in [-1, 1), no two neighbours alike."""
    return bytes([0, SIG_ROWS[m], SIG_COLS[n], layout]) + fill(values, pattern, pokes)


def kernel(k=1, shape="column", pattern=2, values=(), pokes=(), layout=0):
    return bytes([0, KERNEL_LEN[k] | KERNEL_SHAPES[shape] << 4, layout]) + fill(values, pattern,
                                                                                   pokes)


def target(tweak="exact", pattern=2, values=()):
    """The in-place target, of the exact shape or a row or column off; pattern 2: (j % 9) - 3.875."""
    return bytes([0, TARGET_TWEAKS[tweak], 0]) + fill(values, pattern)


def sig_text(word):
    return bytes([0, 0, SIGNAL_TEXTS[word]])


def text_arg(word):
    """A text at a position whose first layout is a matrix (the option-text kind)."""
    return bytes([10, 0, SIGNAL_TEXTS[word]])


def sig_text_with_nul(word, tail):
    return bytes([0, 2, SIGNAL_TEXTS[word], len(tail)]) + tail


def pages(m, n, l, two_d=False, pattern=2):
    return bytes([0, SIG_ROWS[m], SIG_COLS[n], PAGE_COUNT[l] | (8 if two_d else 0), 0]) + fill(
        pattern=pattern)


def page_kernels(k, layout=0):
    return bytes([0, KERNEL_LEN[k], layout]) + fill(pattern=2)


def dest(m, n):
    """mtcopy's destination: every element its own value."""
    return bytes([0, DEST_DIMS[m], DEST_DIMS[n], 0]) + fill(pattern=2)


def index(i):
    """A range element: the index i (1 to 4)."""
    return i - 1


def last(off=0):
    """A range element: the dimension less off (0 to 3)."""
    return 0x40 | off


BEYOND = 0x60  # the dimension + 1
ZERO = 0x80
NAN_INDEX = 0xE0  # NaN, from the palette of awkward numbers


def fraction(eighths):
    """A range element: 1 + eighths / 8."""
    return 0xA0 | eighths


def around(which):
    """A range element: the dimension -0.5, +0.5, +0.999 or -0.001."""
    return 0xC0 | {-0.5: 0, 0.5: 1, 0.999: 2, -0.001: 3}[which]


def copy_range(first, last_element, layout=0):
    return bytes([0, layout, first, last_element])


def block(tweak="exact"):
    """mtcopy's block, of the ranges' counts or other; every element its own value."""
    return bytes([0, BLOCK_TWEAKS[tweak], 0]) + fill(pattern=2)


def mtconv(m=31, n=4, k=5, shape="column", n_cpu=2, more=b"", **h):
    return sig_header("mtconv", **h) + signals(m, n) + kernel(k, shape) + cpus(n_cpu) + more


def mtfftconv(m=31, n=4, k=5, shape="column", n_cpu=2, more=b"", **h):
    return sig_header("mtfftconv", **h) + signals(m, n) + kernel(k, shape) + cpus(n_cpu) + more


def mtsumfftconv(m=31, n=4, l=2, k=5, n_cpu=2, more=b"", two_d=False, **h):
    return (sig_header("mtsumfftconv", **h) + pages(m, n, l, two_d) + page_kernels(k) +
            cpus(n_cpu) + more)


def mtcopy(m1=4, n1=3, rows=(index(2), index(3)), cols=(index(2), index(3)), b=None, n_cpu=2,
           **h):
    h.setdefault("nlhs", 0)
    return (sig_header("mtcopy", **h) + dest(m1, n1) + copy_range(*rows) + copy_range(*cols) +
            (b if b is not None else block()) + cpus(n_cpu))


# The pulse-echo plug-ins: palette and table indexes as in fuzz/driver.cc, keywords as in
# fuzz/echo.cc.
LAWS = {"focus": 0, "plane": 1, "diverging": 2, "single": 3}
SHAPES = {"rect": 0, "circ": 1, "cylind_f": 2, "cylind_d": 3, "line": 4, "sphere_f": 5,
          "sphere_d": 6}
UNITS = {"sir": 0, "pressure": 1}
ECHO_ELEMENTS = {1: 0, 2: 1, 3: 2, 4: 3, "[]": 4, 5: 5, 8: 6, 0: 7, 6: 12, 16: 13, 7: 14, 32: 15}
TRANSMITS = {1: 0, 2: 1, 3: 2, 4: 5, 0: 6, 5: 7}
SCATTERERS = {1: 0, 2: 1, 3: 2, 4: 3, 5: 4, 0: 5, 8: 6, 16: 7, 7: 11, 10: 12, 32: 13, 64: 15}
WAVELETS = {8: 0, 16: 1, 1: 2, 2: 3, 3: 4, 5: 5, 31: 6, 0: 7, 64: 8, 100: 9, 4: 10, 10: 11,
            200: 12, 1000: 15}
SIR_ROWS = {1: 0, 2: 1, 3: 2, 5: 3, 8: 4, 0: 5, 31: 6, 33: 7, 100: 8, 10: 9, 4: 10, 257: 11,
            16: 12, 7: 15}
SIR_COLS = {1: 0, 2: 1, 3: 2, 0: 3, 4: 4, 5: 5, 7: 7}
ECHO_SIDE = {1: 0, 0.5: 1, 2: 2, 0.25: 3, 0.3: 4, 5: 5, 0.1: 6, 1.5: 7, 10: 8, 3: 9, 0.05: 10,
             -0.5: 11}
ECHO_RADIUS = {0.5: 0, 1: 1, 0.25: 2, 2: 3, 0.1: 4, 3: 5, 5: 6, 0.3: 7, -0.5: 8, 0: 9, 1.5: 10,
               10: 11}
ECHO_CHORD = {1: 0, 0.5: 1, 2: 2, 4: 3, 4.000001: 4, 0: 5, 3.99: 6, 8: 7, -1: 8, 0.25: 9,
              1.5: 10, 20: 11}
ECHO_BEND = {2: 0, 5: 1, 1: 2, 10: 3, 0.5: 4, 1e4: 5, 0.25: 6, -2: 7, 3: 8, 1.999: 9, 20: 10,
             0.1: 11}
VIRTUAL_Z = {-10: 0, -5: 1, -20: 2, -1: 3, 0: 4, 10: 5, -100: 6, -0.5: 7, -2: 8, 5: 9}
ELEMENT_NUMBER = {1: 0, 2: 1, 3: 2, 4: 3, 5: 4, 6: 5, 7: 6, 8: 7, 0: 8, 1.5: 9, -1: 10, 9: 11}
DENSITY = {1000: 0, 1: 1, 1500: 2, 0: 3, -1: 4, 1e-3: 5, 2000: 6, 998.2: 7}
ECHO_T0 = {0: 0, 10: 1, 20: 2, 5: 3, -5: 4, 13.37: 5, 30: 6, 1: 7, -1e6: 8, 1e6: 9, 2.5: 10,
           40: 11}
KERNEL = {1: 0, 0.5: 1, -1: 2, 0.25: 3, 2: 4, 0: 5, 1.5: 6, -0.5: 7, 3: 8, 0.1: 9, -2: 10}
SPEEDS = {1500: 0, 1540: 1, 1480: 2}
ALPHAS = {0: 0, 0.5: 3, 1: 4, 0.1: 5}
VELOCITIES = {1: 0, 0.5: 1, 2: 2, -1: 3}
THREE_OUTPUTS = 3


def explicit(m, n):
    """An m x n double matrix of explicit dimensions (each of 0 .. 8), its values the position's
    first."""
    sizes = {0: 0, 1: 1, 2: 2, 3: 3, 4: 4, 5: 5, 6: 6, 7: 7, 8: 8}
    return bytes([1, 0, sizes[m], sizes[n]]) + fill()


def given(values):
    """A fill byte that gives the values (palette indexes or value bytes): up to 7 named in the
    fill byte, more read one by one (pattern 3)."""
    if len(values) <= 7:
        return fill(values)
    return bytes([3 << 3]) + bytes(values)


def echo_header(entry, nlhs=1, twin=False, form=0, twin_cpus=1, count=None):
    """A pulse-echo entry's flags: form 0 the fewest arguments, 1 one more, 2 the count byte
    after the flags, 3 every argument."""
    h1 = nlhs | int(twin) << 2 | form << 3 | TWIN_CPUS[twin_cpus] << 5
    return bytes([ENTRIES.index(entry), h1]) + (bytes([count]) if form == 2 else b"")


def e_centres(n, xs=None, ys=None, zs=None):
    """n element centres 1 mm apart on x (pattern 2), the given ones, or [] (n = "[]")."""
    if n == "[]":
        return bytes([0, ECHO_ELEMENTS["[]"], 0]) + fill()
    if xs is None:
        return bytes([0, ECHO_ELEMENTS[n], 0]) + fill(pattern=2)
    return bytes([0, ECHO_ELEMENTS[n], 0]) + given(
        [CENTRE_X[v] for v in xs] + [CENTRE_Y[v] for v in ys] + [CENTRE_Z[v] for v in zs])


def law(word, flips=0):
    return bytes([0, 0, LAWS[word]]) if not flips else bytes([0, 1, LAWS[word], flips])


def law_par(t, values=(), two=False, empty=False, column=False, pattern=0):
    """The law's T rows (TRANSMITS) of values given as palette indexes: points, angles (two: both
    THETA and PHI), element numbers (empty: [], column: a column)."""
    b = TRANSMITS[t] | (8 if two or empty else 0) | (16 if column else 0)
    return bytes([0, b, 0]) + (given(values) if values else fill(pattern=pattern))


def e_shape(word):
    return bytes([0, 0, SHAPES[word]])


def rx_shape(word=None):
    """The receiving shape, or [] (None)."""
    return bytes([0, 1]) if word is None else bytes([0, 0, 0, SHAPES[word]])


def e_geometry(values=None):
    """The geometry (palette indexes of the shape's values), or [] (None; a receiving one)."""
    if values is None:
        return bytes([0, 1, 0]) + fill()
    return bytes([0, 0, 0]) + fill(values)


def rect_geometry(a=0.5, b=1):
    return e_geometry([ECHO_SIDE[a], ECHO_SIDE[b]])


def e_cells(dx=0.1, dy=0.1, dt=0.02):
    return bytes([0, 0]) + fill([CELL[dx], CELL[dy], DT[dt]])


def tau(t, values=(), pattern=0, rows_more=False, empty=False):
    """N x T delays (ELEMENT_DELAY indexes, the rest by pattern), a row more, or []."""
    b = (7 if empty else 6 if rows_more else 0) | TRANSMITS[t] << 3
    return bytes([0, b, 0]) + (given(values) if len(values) > 7 else fill(values, pattern))


def e_weights(kind="per", values=(), pattern=0):
    """N x T weights ("per"), N x 1 ("one"), a column more ("more") or [] (WEIGHT indexes)."""
    b = {"per": 0, "one": 1, "more": 2, "[]": 3}[kind]
    return bytes([0, b, 0]) + fill(values, pattern)


def scatterers(n, xs, ys, zs):
    return bytes([0, SCATTERERS[n], 0]) + given(
        [X[v] for v in xs] + [Y[v] for v in ys] + [Z[v] for v in zs])


def amplitudes(kind="per", values=()):
    """One per scatterer ("per", WEIGHT indexes), one more ("more") or [] ("[]")."""
    b = {"per": 0, "more": 2, "[]": 3}[kind]
    return bytes([0, b, 0]) + fill(values)


def e_medium(v=1, cp=1500, alpha=0, rho=None):
    values = [VELOCITIES[v], SPEEDS[cp], ALPHAS[alpha]]
    if rho is not None:
        values.append(DENSITY[rho])
    return bytes([0, int(rho is not None), 0]) + fill(values)


def wavelet(n, values=()):
    """NW samples: three decimals in [-1, 1) (pattern 2), or the given ones (KERNEL indexes)."""
    return bytes([0, WAVELETS[n], 0]) + (fill(values) if values else fill(pattern=2))


def e_window(t0=None, nt=None):
    """[T0 NT], or [] (None)."""
    if t0 is None:
        return bytes([0, 1, 0]) + fill()
    return bytes([0, 0, 0]) + fill([ECHO_T0[t0], NT[nt]])


def units(word, flips=0):
    return bytes([0, 0, UNITS[word]]) if not flips else bytes([0, 1, UNITS[word], flips])


def txlaw(c, word, par, cp=1500, apod=None, nlhs=2, form=None):
    form = (1 if apod is not None else 0) if form is None else form
    return (echo_header("vemba_txlaw", nlhs, form=form) + c + law(word) + par +
            natural(SPEEDS[cp]) + (apod or b""))


def timewin(shape, geometry, c=None, cells=None, cp=1500, t=None, w=None, pts=None, nlhs=2,
            **h):
    form = 0 if t is None else 1 if w is None else 3
    return (echo_header("vemba_timewin", nlhs, form=form, **h) + (pts or points(5)) +
            e_shape(shape) + geometry + (c or e_centres("[]")) +
            (cells or e_cells(0.05, 0.05, 0.01)) + natural(SPEEDS[cp]) + (t or b"") + (w or b""))


def h_matrix(m, n):
    return bytes([0, SIR_ROWS[m], SIR_COLS[n], 0]) + fill(pattern=2)


def p_medium(dt=0.01, rho=1000, cp=None, other=False):
    values = [DT[dt], DENSITY[rho]] + ([SPEEDS[cp]] if cp is not None else [])
    return bytes([0, 7 if other else 0, 0]) + fill(values)


def p_delay(values=(0,), per=False):
    return bytes([0, int(per), 0]) + fill([DELAY[d] for d in values], pattern=1)


def hrx(m, cols="same"):
    return bytes([0, SIR_ROWS[m] | {"same": 0, "one": 2, "more": 3}[cols] << 4, 0]) + fill(
        pattern=2)


def pressure(h, v, medium, d, rx=None, nlhs=2):
    return (echo_header("vemba_pressure", nlhs, form=0 if rx is None else 1) + h + v + medium +
            d + (rx or b""))


# Three scatterers 5 to 20 mm deep, near the axis.
THREE_SCATTERERS = scatterers(3, (0, 1, -1), (0, 0, 0.5), (10, 20, 5))


def pulse_echo(entry="vemba_pulse_echo", s=None, a=None, shape="rect", geometry=None, c=None,
               t=None, w=None, rxs=None, rxg=None, rxc=None, cells=None, medium=None, wl=None,
               n_cpu=None, window=None, unit=None, nlhs=2, twin=True, twin_cpus=3, form=None):
    """A pulse-echo call; by default 4 elements of 0.5 x 1 mm 1 mm apart, fired at once, receiving
    with themselves, three scatterers, cells of 0.1 mm, 0.02 us, an 8-sample wavelet."""
    threaded = entry == "vemba_pulse_echo_p"
    tail = (window or b"") + (unit or b"")
    if form is None:
        form = 0 if not tail else 1 if unit is None else 3
    out = (echo_header(entry, nlhs, twin, form, twin_cpus) + (s or THREE_SCATTERERS) +
           (a or amplitudes("[]")) + e_shape(shape) + (geometry or rect_geometry()) +
           (c or e_centres(4)) + (t or tau(1)) + (w or e_weights("[]")) + (rxs or rx_shape()) +
           (rxg or e_geometry()) + (rxc or e_centres("[]")) + (cells or e_cells()) +
           (medium or e_medium()) + (wl or wavelet(8)))
    if threaded:
        out += n_cpu or cpus(4)
    return out + tail


SEEDS = {
    # vembarect at one point 30 mm in front of a 10 x 10 mm piston: every byte left at 0.
    "serial_one_point": header("vembarect", 0, False, False),
    # vembarect_p on 100 points, the far cells of the outer points past the end of 500 samples,
    # "warn", [h, err].
    "parallel_line_warn": header("vembarect_p", 2, False, True) + points(100) + sides() +
    sampling(nt=500) + delay(19) + material() + cpus(4) + level("warn"),
    # vembarect on 31 points compared with vembarect_p on 3 threads, "ignore", [h, err].
    "serial_twin_ignore": header("vembarect", 2, True, True, twin_cpus=3) + points(31) + sides() +
    sampling(dx=1, dy=1, nt=2000) + delay() + material() + level("ignore"),
    # vembarect on 31 points at "warn", some cells past the end of 500 samples, compared with
    # vembarect_p on 7 threads and with the lossless model.
    "serial_twin_warn": header("vembarect", 2, True, True, twin_cpus=7) + points(31) + sides() +
    sampling(dx=1, dy=1, nt=500) + delay(19) + material() + level("warn"),
    # vembarect_p stopping at the first cell out of bounds, compared with vembarect.
    "parallel_twin_stop": header("vembarect_p", 1, True, False) + points(10) + sides() +
    sampling(dx=1, dy=1, nt=100) + delay() + material() + cpus(3),
    # The attenuated path, 3 x 3 cells at 3 points, compared with vembarect_p on 2 threads.
    "attenuated_twin": header("vembarect", 1, True, False, twin_cpus=2) + points(3) + sides(3, 3) +
    sampling(dx=1, dy=1, dt=0.05, nt=1000) + delay() + material(alpha=0.5),
    # The main workload's piston and sampling on 16 points, compared with vembarect_p.
    "serial_twin_line": header("vembarect", 2, True, False, twin_cpus=4) + points(16) + sides() +
    sampling(),
    # Every cell past 100 samples at the stop level: the call ends with an empty error.
    "parallel_stop": header("vembarect_p", 1, False, False) + points(10) + sides() +
    sampling(nt=100) + delay() + material() + cpus(2),
    # An error level with a NUL and more bytes after the keyword.
    "option_nul": header("vembarect", 1, False, True) + points(1) + sides() + sampling() +
    delay() + material() + level_with_nul("stop", b"xy"),
    # Regression: side b and cell side dy both the largest finite double: one row of cells at
    # y = 0 (b/2 + dy overflows; the test for too many cells must not).
    "regression_too_fine_overflow": header("vembarect", 1, False, False) + points(1) +
    natural(SIDE[10], DBL_MAX) + natural(CELL[0.5], DBL_MAX, DT[0.01], NT[4000]) + delay() +
    material(),
    # Far more cells than 100 ms allow: the watchdog's interrupt ends the call.
    "parallel_interrupted": header("vembarect_p", 1, False, False) + points(1000) + sides() +
    sampling(dx=0.05, dy=0.05) + delay() + material() + cpus(4),
    # vembacirc on 31 points, some cells past the end of 500 samples at "warn", compared with
    # vembacirc_p on 7 threads, at the ignore level and with the lossless model.
    "circ_twin_warn": header("vembacirc", 2, True, True, twin_cpus=7) + points(31) + radius(5) +
    sampling(dx=0.25, dy=0.25, nt=500) + delay(19) + material() + level("warn"),
    # vembacirc_p stopping at cells out of bounds, compared with vembacirc.
    "circ_p_twin_stop": header("vembacirc_p", 1, True, False) + points(10) + radius(5) +
    sampling(dx=1, dy=1, nt=100) + delay() + material() + cpus(3),
    # A radius whose square overflows: "Argument 2 must hold a finite radius!".
    "circ_radius_overflow": header("vembacirc", 1, False, False) + points(1) + natural(DBL_MAX),
    # vembaline at "ignore" on 16 points, compared with vembaline_p and the model.
    "line_twin_ignore": header("vembaline", 2, True, True, twin_cpus=4) + points(16) +
    length(10) + sampling(dx=0.1, nt=1000) + delay(15) + material() + level("ignore"),
    # vembaline_p with a line width dy of NaN: only dx is tested, every amplitude is NaN.
    "line_p_nan_width": header("vembaline_p", 1, True, False) + points(3) + length(10) +
    natural(CELL[0.5], NAN, DT[0.01], NT[4000]) + delay() + material() + cpus(2),
    # vembarect_f focused along x at "warn" on 31 points (the x law delays every cell, and the
    # far cells of the outer points land past 1000 samples), compared with vembarect_f_p and the
    # model.
    "rect_f_twin_x_warn": header("vembarect_f", 2, True, True, twin_cpus=3) + points(31) +
    sides(10, 5) + sampling(dx=0.5, dy=0.5, nt=1000) + delay(15) + material() + method("x") +
    focal(20) + level("warn"),
    # vembarect_f_p with "x+y" and F = 50: the cells arrive before the column starts (stop).
    "rect_f_p_twin_xpy_stop": header("vembarect_f_p", 1, True, False) + points(10) + sides() +
    sampling(dx=0.5, dy=0.5, nt=4000) + delay() + material() + method("x+y") + focal(50) +
    cpus(4),
    # vembacirc_f with "xy" on 16 points, compared with vembacirc_f_p and the model.
    "circ_f_twin_xy": header("vembacirc_f", 2, True, False, twin_cpus=2) + points(16) +
    radius(5) + sampling(dx=0.25, dy=0.25) + delay() + material() + method("xy") + focal(20),
    # vembacirc_f_p with "y" and F = 0, compared with vembacirc_f.
    "circ_f_p_twin_y": header("vembacirc_f_p", 1, True, False) + points(5) + radius(2.5) +
    sampling(dx=0.1, dy=0.1) + delay() + material() + method("y") + focal(0) + cpus(2),
    # A focusing method with a blank after it: "Unknown focusing method!".
    "rect_f_method_blank": header("vembarect_f", 1, False, False) + points(1) + sides() +
    sampling() + delay() + material() + method_blank_after("xy") + focal(),
    # Windows: triangle on 4 samples, raised with p = 0.5 on 1000, gauss with p = 2 on 64.
    "apodwin_triangle": header("vemba_apodwin", 1, False, False) + window("triangle") +
    samples(4) + param(0),
    "apodwin_raised": header("vemba_apodwin", 0, False, False) + window("raised") +
    samples(1000) + param(0.5),
    "apodwin_gauss_2_9": header("vemba_apodwin", 1, False, False) + window("gauss") +
    samples(2.9) + param(2),
    # "ud" is refused; a name of 40 characters does not fit; n = NaN gives an empty column;
    # n = 2^24 + 1 is refused.
    "apodwin_ud": header("vemba_apodwin", 1, False, False) + window("ud") + samples(4) +
    param(0),
    "apodwin_name_40": header("vemba_apodwin", 1, False, False) + window_repeated("clamped", 5) +
    samples(4) + param(0),
    "apodwin_nan_length": header("vemba_apodwin", 1, False, False) + window("simply") +
    natural(NAN) + param(0),
    "apodwin_too_long": header("vemba_apodwin", 1, False, False) + window("off") +
    samples(16777217) + param(0),
    # vemba_cellmodel: a query without outputs (ans), settings with and without the previous
    # model asked for, from an unset variable and from texts that read as "point"; a name with a
    # NUL after it; refusals: two inputs, two outputs, a number, a 2 x 5 char array, a name
    # with its letters' case changed.
    "cellmodel_query": cellmodel_header(0, prior="footprint", count=0),
    "cellmodel_set_footprint": cellmodel_header(1) + cell_model("footprint"),
    "cellmodel_set_point_no_output": cellmodel_header(0, prior="Footprint") +
    cell_model("point"),
    "cellmodel_name_nul": cellmodel_header(1, prior="footprint") +
    cell_model_with_nul("point", b"zz"),
    "cellmodel_two_inputs": cellmodel_header(1, count=2) + cell_model("point") +
    cell_model("point"),
    "cellmodel_two_outputs": cellmodel_header(2, count=0),
    "cellmodel_number": cellmodel_header(1, prior="point") + bytes([1, 0, 1, 1]) + fill(),
    "cellmodel_char_matrix": cellmodel_header(1) + bytes([6, 1, 0, 2, 5]),
    "cellmodel_case": cellmodel_header(1, prior="x") + bytes([0, 1, CELL_MODELS["footprint"], 1]),
    # vembasphere_f (R = 5, Rcurv = 30) on 31 points through its centre of curvature at "warn",
    # the delay that of the centre's distance (the cells nearer than it land before the column),
    # compared with vembasphere_f_p on 7 threads and with the model.
    "sphere_f_twin_warn": header("vembasphere_f", 2, True, True, twin_cpus=7) + points(31) +
    cap(5, 30) + sampling(dx=0.25, dy=0.25, nt=500) + delay(20) + material() + level("warn"),
    # vembasphere_d_p on 10 points at "ignore", compared with vembasphere_d.
    "sphere_d_p_twin_ignore": header("vembasphere_d_p", 2, True, True) + points(10) +
    cap(5, 10) + sampling(dx=0.5, dy=0.5, nt=2000) + delay(10) + material() + cpus(3) +
    level("ignore"),
    # Rcurv just above R: the corners past the sphere give heights and areas that are not numbers.
    "sphere_f_rim_nan": header("vembasphere_f", 2, True, True, twin_cpus=2) + points(5) +
    cap(5, 5.01) + sampling(dx=0.5, dy=0.5, nt=4000) + delay() + material() + level("warn"),
    # "Warn": the threaded caps' unknown-level text names the plug-in.
    "sphere_f_p_level_case": header("vembasphere_f_p", 1, False, True) + points(1) + cap() +
    sampling() + delay() + material() + cpus(2) + level_case("warn", 1),
    # Rcurv NaN: "Argument 2 must hold a finite radius and radius of curvature!".
    "sphere_d_rcurv_nan": header("vembasphere_d", 1, False, False) + points(1) +
    natural(RADIUS[5], NAN),
    # vembacylind_f with b = 2R (the half cylinder) on 31 points at "warn", the far cells of the
    # outer points past 1000 samples, compared with vembacylind_f_p on 3 threads and the model.
    "cylind_f_twin_half_warn": header("vembacylind_f", 2, True, True, twin_cpus=3) + points(31) +
    cylinder(10, 20, 10) + sampling(dx=0.5, dy=0.5, nt=1000) + delay(10) + material() +
    level("warn"),
    # The convex half cylinder at "ignore" on 16 points: the cells near the rim face away.
    # Compared with vembacylind_d_p on 2 threads and with the model.
    "cylind_d_twin_half_ignore": header("vembacylind_d", 2, True, True, twin_cpus=2) +
    points(16) + cylinder(10, 20, 10) + sampling(dx=0.5, dy=0.5, nt=2000) + delay(10) +
    material() + level("ignore"),
    # vembacylind_d_p stopping at cells out of bounds, compared with vembacylind_d.
    "cylind_d_p_twin_stop": header("vembacylind_d_p", 1, True, False) + points(10) +
    cylinder(10, 8, 10) + sampling(dx=0.5, dy=0.5, nt=100) + delay() + material() + cpus(4),
    # dy above R: no row, zero columns; compared with vembacylind_f.
    "cylind_f_p_dy_above_r": header("vembacylind_f_p", 2, True, False) + points(3) +
    cylinder(10, 1, 0.5) + sampling(dx=0.5, dy=1, nt=1000) + delay() + material() + cpus(2),
    # b just above 2R: the geometry text once the arguments have passed; without points, an empty
    # matrix.
    "cylind_f_chord_above": header("vembacylind_f", 1, False, False) + points(1) +
    cylinder(10, 20.000001, 10) + sampling() + delay() + material(),
    "cylind_d_chord_above_no_points": header("vembacylind_d", 2, True, False) + points(0) +
    cylinder(10, 20.000001, 10) + sampling() + delay() + material(),
    # dy of 1e-300: far too many angular steps across the opening.
    "cylind_f_too_fine": header("vembacylind_f", 1, False, False) + points(1) + cylinder() +
    natural(CELL[0.5], TINY, DT[0.01], NT[4000]) + delay() + material(),
    # vemba_arr_rect: 8 elements of 1 x 5 mm 1 mm apart on x, focused along x at 20 mm, on 10
    # points at "warn" (the far cells of the outer points past 100 samples); compared with
    # vemba_arr_rect_p on 3 threads, at the ignore level and with the model.
    "arr_rect_twin_x_warn": header("vemba_arr_rect", 2, True, True, twin_cpus=3) + points(10) +
    sides(1, 5) + centres(8) + sampling(dx=0.25, dy=0.5, nt=100) + delay(20) + material() +
    array_rest("x") + level("warn"),
    # vemba_arr_rect_p with xy focusing at 30 mm, xy steering (10, -10) degrees and gauss
    # weights (p = 2) on 4 elements; compared with vemba_arr_rect.
    "arr_rect_p_twin_steer_gauss": header("vemba_arr_rect_p", 1, True, False) + points(5) +
    sides(1, 5) + centres(4) + sampling(dx=0.25, dy=0.5, nt=4000) + delay() + material() +
    array_rest("xy", (FOCAL[30],), "xy", 10, -10, "gauss", (), 2) + cpus(3),
    # vemba_arr_circ: 3 discs off the axis and out of the plane, "ud" delays and weights, at
    # "ignore"; compared with vemba_arr_circ_p on 2 threads and with the model.
    "arr_circ_twin_ud_ignore": header("vemba_arr_circ", 2, True, True, twin_cpus=2) + points(5) +
    radius(1) + centres(3, [-2, 0, 2], [0, 1, -1], [0, 2, 0]) +
    sampling(dx=0.1, dy=0.1, nt=4000) + delay() + material() +
    array_rest("ud", (ELEMENT_DELAY[0.1], ELEMENT_DELAY[0.5], ELEMENT_DELAY[-0.2]), "off", 0, 0,
               "ud", (1, 0.5, -1)) + level("ignore"),
    # One concave cylinder element at the origin, every method off, at "warn": the model's bits
    # and vembacylind_f's; compared with vemba_arr_cylind_f_p on 2 threads.
    "arr_cylind_f_single_warn": header("vemba_arr_cylind_f", 2, True, True, twin_cpus=2) +
    points(5) + cylinder(5, 4, 10) + centres(1) + sampling(dx=0.25, dy=0.25, nt=1000) +
    delay(15) + material() + array_rest() + level("warn"),
    # vemba_arr_cylind_d_p: 4 convex elements, x+y focusing, x steering and clamped weights;
    # compared with vemba_arr_cylind_d.
    "arr_cylind_d_p_twin_clamped": header("vemba_arr_cylind_d_p", 1, True, False) + points(5) +
    cylinder(5, 4, 10) + centres(4) + sampling(dx=0.5, dy=0.25, nt=4000) + delay() +
    material() + array_rest("x+y", (FOCAL[20],), "x", 10, 0, "clamped") + cpus(2),
    # b above 2R: the convex arrays' "y-width" text after every argument test.
    "arr_cylind_d_chord_above": header("vemba_arr_cylind_d", 1, False, False) + points(1) +
    cylinder(10, 20.000001, 10) + centres(2) + sampling() + delay() + material() + array_rest(),
    # "ud" focusing with one delay for 3 elements: a line on the console, then the length text.
    "arr_rect_ud_length": header("vemba_arr_rect", 1, False, False) + points(1) + sides(1, 5) +
    centres(3) + sampling() + delay() + material() + arr_method("ud") +
    element_focal((ELEMENT_DELAY[0.1],), other_count=True) + steer("off") + angles() +
    apod("off") + weights() + param(0),
    # The annular array: a disc and two rings (radii 1 .. 5 mm) focused at 20 mm with triangle
    # weights on 10 points at "warn"; compared with vemba_arr_annu_p, the ignore level and the
    # model.
    "annu_twin_on_triangle_warn": header("vemba_arr_annu", 2, True, True, twin_cpus=3) +
    points(10) + radii(5) + sampling(dx=0.25, dy=0.25, nt=100) + delay(20) + material() +
    annu_method("on") + focal(20) + apod("triangle") + weights() + param(0) + level("warn"),
    # vemba_arr_annu_p: no centre disc, one ring from 1 to 3 mm, "ud" delays and weights;
    # compared with vemba_arr_annu.
    "annu_p_twin_ud": header("vemba_arr_annu_p", 1, True, False) + points(5) +
    radii(3, [0, 1, 3]) + sampling(dx=0.1, dy=0.1, nt=4000) + delay() + material() +
    annu_method("ud") + element_focal((ELEMENT_DELAY[0], ELEMENT_DELAY[0.5], ELEMENT_DELAY[0])) +
    apod("ud") + weights((1, 2, 0)) + param(0) + cpus(2),
    # One radius of 3 mm, every method off: vembacirc's disc one sample later.
    "annu_single_disc": header("vemba_arr_annu", 1, True, False) + points(5) + radii(1, [3]) +
    sampling(dx=0.1, dy=0.1, nt=4000) + delay() + material() + annu_method("off") + focal(20) +
    apod("off") + weights() + param(0),
    # The closed forms on 10 points along x at z = 30 mm: a 10 x 5 mm rectangle and a disc of
    # 5 mm, from 15 us on; anscirc with 10 trapezoids per sample, and with a count of NaN.
    "anrect_line": header("anrect", 1, False, False) + points(10) + sides(10, 5) +
    timing(0.01, 2000) + delay(15) + an_material(),
    "ancirc_line": header("ancirc", 1, False, False) + points(10) + radius(5) +
    timing(0.01, 2000) + delay(15) + an_material(),
    "anscirc_line": header("anscirc", 1, False, False) + points(10) + radius(5) +
    timing(0.01, 1000) + delay(19) + an_material() + intervals(10),
    "anscirc_nan_intervals": header("anscirc", 1, False, False) + points(1) + radius(5) +
    timing() + delay() + an_material() + natural(NAN),
    # vemba_att on 10 points, arriving 500 samples into 1000, and with no samples (0 x 10).
    "att_line": header("vemba_att", 1, False, False) + points(10) + timing(0.01, 1000) +
    delay(15) + att_medium(0.5),
    "att_no_samples": header("vemba_att", 1, False, False) + points(10) + timing(0.01, 0) +
    delay() + att_medium(1),
    # bfsum on 31 points along x at z = 30 mm from 20 us on, 100 samples at "warn": the points
    # near the axis land, the outer ones past the end.
    "bfsum_line_warn": header("bfsum", 2, False, True) + points(31) + timing(0.01, 100) +
    delay(20) + speed() + level("warn"),
    # No samples at "ignore": every point out of bounds, a 0 x 3 matrix.
    "bfsum_no_samples": header("bfsum", 2, False, True) + points(3) + timing(0.01, 0) + delay() +
    speed() + level("ignore"),
    # bfsum_arr: 8 elements 1 mm apart on x, focused along x at 20 mm, on 10 points at "warn",
    # the far elements of the outer points past 500 samples.
    "bfsum_arr_x_warn": header("bfsum_arr", 2, False, True) + points(10) + centres(8) +
    timing(0.01, 500) + delay(15) + speed() + array_rest("x") + level("warn"),
    # xy focusing at 30 mm, xy steering (10, -10) degrees and gauss weights (p = 2) on 4
    # elements, at the stop level.
    "bfsum_arr_steer_gauss": header("bfsum_arr", 1, False, False) + points(5) + centres(4) +
    timing(0.01, 4000) + delay() + speed() +
    array_rest("xy", (FOCAL[30],), "xy", 10, -10, "gauss", (), 2),
    # "ud" weights 1 and -1: the weights that land sum to zero, no centroid.
    "bfsum_arr_ud_zero_sum": header("bfsum_arr", 2, False, True) + points(1) + centres(2) +
    timing(0.01, 4000) + delay() + speed() +
    array_rest("off", (FOCAL[20],), "off", 0, 0, "ud", (1, -1)) + level("warn"),
    # "ud" focusing with one delay for 3 elements: a line on the console, then the length text.
    "bfsum_arr_ud_length": header("bfsum_arr", 1, False, False) + points(1) + centres(3) +
    timing() + delay() + speed() + arr_method("ud") +
    element_focal((ELEMENT_DELAY[0.1],), other_count=True) + steer("off") + angles() +
    apod("off") + weights() + param(0),
    # synfoc on a line scan and points in its plane, 1 mm apart (positions 5 mm from a point lie
    # exactly on the aperture's edge), against the help text's sum and synfoc_p on 3 threads.
    "synfoc_line_scan_twin": synfoc("synfoc", twin=True, twin_cpus=3),
    # The line 2 mm off the points' plane and 1 mm above it, per-scan start times, on 16
    # threads and against synfoc.
    "synfoc_p_line_off_plane_twin": synfoc("synfoc_p", twin=True, t=line_scan(y=2, z=1),
                                           d=scan_delay((0, 1, -0.25, 0.5), per_scan=True),
                                           n_cpu=cpus(16)),
    # 16 scattered positions (a 3-4-5 triangle puts (3, 4) and (-3, -4) 5 mm from the origin),
    # samples read one by one, points at several depths and off the plane; a = 10 and a = 0.
    "synfoc_scattered_twin": synfoc(
        "synfoc", twin=True, twin_cpus=2,
        b=bscan(420, 16, samples=[1, -1, 0.5, 2, 1000, 0.25, -3, 7, 3, -0.5, 1e-3, 0]),
        t=scattered([0, 3, -3, 5, -5, 1, -1, 10, 2.5, 4, 0.5, 3, -3, 0, 15, -15],
                    [0, 4, -4, 0, 0, 1, -1, 0, 2, 5, 0.5, -4, 4, 1, 0, 0],
                    [0, 0, 1, -1, 0, 5, 0.5, 0, -2, 0, 0, 1, 0, 10, 0, 0]),
        dt=0.2, pts=image_points(10, [0, 5, -5, 10, -15, 15, 2.5, 1, -1, 0.1],
                                 [0, 2, -2, 5, 0.5, 0, 0, 2, 0, 0],
                                 [30, 20, 10, 5, 1, 30, 20, 50, 100, 2])),
    "synfoc_p_aperture_zero": synfoc(
        "synfoc_p", twin=True,
        t=scattered([0, 0, 3, 0, 0], [0, 0, 4, 0, 0], [0, -1, 0, 1, 10]),
        b=bscan(1000, 5), pts=image_points(3, [0, 0, 5], [0, 0, 0], [30, 20, 10]), a=aperture(0),
        n_cpu=cpus(2)),
    # NaN entries: a position's x, a start time, a sample and a point's z; then a NaN, a negative
    # and an infinite aperture.
    "synfoc_nan_entries": synfoc(
        "synfoc", twin=True, twin_cpus=4, b=bscan(1000, 31, pokes=[(15 * 1000 + 400, NAN)]),
        t=line_scan(pokes=[(12, NAN)]), d=scan_delay((0,), per_scan=True, pokes=[(20, NAN)]),
        pts=image_points(31, pokes=[(2 * 31 + 7, NAN)])),
    "synfoc_nan_aperture": synfoc("synfoc", a=natural(NAN)),
    "synfoc_p_negative_aperture": synfoc("synfoc_p", a=aperture(-1), n_cpu=cpus(3)),
    "synfoc_infinite_aperture": synfoc("synfoc", twin=True, twin_cpus=7, a=natural(INF)),
    # Empty shapes: no points, no A-scans (a 1000 x 0 B-scan and 0 x 3 positions), A-scans of 3
    # samples (none readable) and of 4 (sample 2 alone).
    "synfoc_no_points": synfoc("synfoc", twin=True, pts=image_points(0)),
    "synfoc_p_no_scans": synfoc("synfoc_p", twin=True, b=bscan(1000, 0), t=line_scan(n=0),
                                n_cpu=cpus(4)),
    "synfoc_short_scans": synfoc("synfoc", twin=True, twin_cpus=2, b=bscan(3, 31), dt=1),
    "synfoc_p_four_samples": synfoc("synfoc_p", twin=True, b=bscan(4, 31), dt=1, n_cpu=cpus(1)),
    # More points than are ordered at a time, in rows 0.5 mm apart down to 269 and 327 mm:
    # synfoc and synfoc_p on one thread (two chunks each), compared. (More threads are slow here:
    # they share the coverage counters.)
    "synfoc_two_chunks_twin": synfoc("synfoc", twin=True, twin_cpus=1, b=bscan(1000, 16),
                                     t=line_scan(n=16), dt=0.5, pts=image_points(16385)),
    "synfoc_p_two_chunks_twin": synfoc("synfoc_p", twin=True, b=bscan(1000, 16),
                                       t=line_scan(n=16), dt=0.5, pts=image_points(20000),
                                       n_cpu=cpus(1)),
    # synfoc_p with a million CPUs on 100 points: one thread per point.
    "synfoc_p_thread_per_point": synfoc("synfoc_p", twin=True, pts=image_points(100),
                                        n_cpu=cpus(1e6)),
    # Argument errors: 16 positions for 31 A-scans, two start times, dt not a scalar, a CPU
    # count below 1 and one of Inf, one argument too few (the count byte after the flags) and
    # two outputs.
    "synfoc_positions_count": synfoc("synfoc", t=bytes([1, 0, 10, 3]) + fill()),
    "synfoc_delay_count": synfoc("synfoc", d=bytes([1, 0, 1, 2]) + fill()),
    "synfoc_p_dt_shape": synfoc("synfoc_p", dt=bytes([1, 0, 1, 2]) + fill(), n_cpu=cpus(2)),
    "synfoc_p_cpus_below_one": synfoc("synfoc_p", n_cpu=natural(CPUS_BELOW_ONE)),
    "synfoc_p_cpus_inf": synfoc("synfoc_p", n_cpu=natural(INF)),
    "synfoc_p_seven_arguments": bytes([ENTRIES.index("synfoc_p"), 1 | 2 << 3, 7]) +
    synfoc("synfoc_p")[2:],
    "synfoc_two_outputs": synfoc("synfoc", nlhs=2),
    # Far more readings than 100 ms allow (16000 A-scans of 4 samples, 1000 points, every
    # position within the aperture): the watchdog's interrupt ends the call.
    "synfoc_p_interrupted": synfoc("synfoc_p", b=bytes([1, 1, 4, 12, 10]) + fill(),
                                   pts=image_points(1000), a=natural(INF), n_cpu=cpus(4)),
    "synfoc_interrupted": synfoc("synfoc", b=bytes([1, 1, 4, 12, 10]) + fill(),
                                 pts=image_points(1000), a=natural(INF)),
    # mtconv against the help text's plain loop and on another CPU count: a column kernel on more
    # columns than threads; signals around the loop thresholds (47 and 48 samples, 159 against
    # 160, 160 against 200; 47 against 1100: more than one chunk of 1024 output samples).
    "mtconv_column_kernel_twin": mtconv(100, 8, 33, n_cpu=3, twin=True),
    "mtconv_short_signal_rows_twin": mtconv(47, 5, 48, twin=True, twin_cpus=4),
    "mtconv_block_loop_twin": mtconv(48, 3, 16, n_cpu=1, twin=True, twin_cpus=3),
    "mtconv_rows_159_160": mtconv(159, 2, 160, twin=True),
    "mtconv_blocks_160_200": mtconv(160, 2, 200, n_cpu=1),
    "mtconv_rows_chunks": mtconv(47, 2, 1100, twin=True, twin_cpus=1),
    # A kernel per column, a row kernel on fewer columns than threads, one sample per column.
    "mtconv_kernel_matrix_twin": mtconv(33, 4, 31, "matrix", twin=True, twin_cpus=16),
    "mtconv_row_kernel": mtconv(64, 3, 7, "row", n_cpu=16, twin=True, twin_cpus=2.7),
    "mtconv_one_sample_signals": mtconv(1, 17, 200, n_cpu=4),
    # Empty signals, kernels, and a 0 x 0 kernel for no columns.
    "mtconv_empty_signals": mtconv(0, 3, 5),
    "mtconv_empty_kernel": mtconv(8, 2, 0),
    "mtconv_no_columns": mtconv(5, 0, 0, "matrix"),
    # In place: "+=" and "-=" on a target, "=" on four arguments and with a fifth argument that
    # is no text; a mode with a NUL and bytes after it (read up to the NUL); -0 in the target
    # under "+=" with zero terms.
    "mtconv_in_place_add_twin": mtconv(31, 4, 5, nlhs=0, form=3, twin=True,
                                      more=target() + sig_text("+=")),
    "mtconv_in_place_subtract": mtconv(100, 3, 48, "matrix", nlhs=0, form=3,
                                       more=target() + sig_text("-=")),
    "mtconv_in_place_four": mtconv(33, 2, 33, nlhs=0, form=1, twin=True, twin_cpus=2,
                                   more=target()),
    "mtconv_in_place_mode_no_text": mtconv(5, 2, 3, nlhs=0, form=3,
                                           more=target() + bytes([1, 0, 1, 1]) + fill()),
    "mtconv_mode_nul": mtconv(8, 2, 2, nlhs=0, form=3, more=target() + sig_text_with_nul("+=", b"xy")),
    "mtconv_minus_zero_target": sig_header("mtconv", nlhs=0, form=3) + signals(3, 2) +
    kernel(2, values=(0,), pattern=1) + cpus(1) + target(values=(PRIOR["-0"],), pattern=1) +
    sig_text("+="),
    # NaN and Inf among the samples: the plain loop's bits (NaN for NaN).
    "mtconv_nan_inf": sig_header("mtconv", twin=True, twin_cpus=2) +
    signals(100, 3, pokes=[(5, NAN), (150, INF)]) + kernel(16, pokes=[(3, INF)]) + cpus(3),
    # Targets that are a source: A itself for a one-sample kernel, B itself for single samples
    # and a kernel matrix; an empty one passed as A is no source's data.
    "mtconv_target_is_signals": mtconv(31, 4, shape="scalar", nlhs=0, form=1, alias=(4, 1),
                                       more=target()),
    "mtconv_target_is_kernel": mtconv(1, 3, 7, "matrix", nlhs=0, form=1, alias=(4, 2),
                                      more=target()),
    "mtconv_empty_target_is_signals": mtconv(0, 3, shape="scalar", nlhs=0, form=1, alias=(4, 1),
                                             more=target()),
    # Refused targets: single, complex, a text, a row more, a column more; a mode that is only a
    # prefix.
    "mtconv_target_single": mtconv(nlhs=0, form=1, more=bytes([3, 0, 0, 0])),
    "mtconv_target_complex": mtconv(nlhs=0, form=3, more=bytes([2, 0, 0]) + fill() + fill() +
                                    sig_text("=")),
    "mtconv_target_text": mtconv(nlhs=0, form=1, more=text_arg("=")),
    "mtconv_target_row_more": mtconv(nlhs=0, form=1, more=target("row more")),
    "mtconv_target_column_more": mtconv(nlhs=0, form=3, more=target("column more") + sig_text("=")),
    "mtconv_mode_prefix": mtconv(nlhs=0, form=3, more=target() + sig_text("+=x")),
    # Refused counts and shapes: two arguments, two outputs, outputs in place, a CPU count below
    # 1, a kernel matrix of other columns (transposed).
    "mtconv_two_arguments": sig_header("mtconv", form=2, count=2) + signals(31, 4) + kernel(5),
    "mtconv_two_outputs": mtconv(nlhs=2),
    "mtconv_output_in_place": mtconv(nlhs=1, form=1, more=target()),
    "mtconv_cpus_below_one": sig_header("mtconv") + signals(31, 4) + kernel(5) +
    natural(CPUS_BELOW_ONE),
    "mtconv_kernel_columns": sig_header("mtconv") + signals(5, 3) + kernel(7, "matrix", layout=1) +
    cpus(2),
    # mtcopy: the help text's example against its region, on another CPU count; more block rows
    # than the range; the first row; the whole matrix; the last element; fractional elements.
    "mtcopy_example_twin": mtcopy(twin=True, twin_cpus=1),
    "mtcopy_more_rows": mtcopy(b=block("rows more")),
    "mtcopy_first_row": mtcopy(rows=(index(1), index(1)), cols=(index(1), index(3)), n_cpu=16,
                               twin=True, twin_cpus=2),
    "mtcopy_whole": mtcopy(5, 4, (index(1), last()), (index(1), last()), n_cpu=3),
    "mtcopy_last_element": mtcopy(5, 4, (last(), last()), (last(), last()), n_cpu=1),
    "mtcopy_fractions": mtcopy(8, 5, (fraction(7), around(-0.5)), (fraction(4), around(0.999))),
    # Refused ranges: reversed, 0, NaN last and first, beyond, three elements; a block a row short
    # and a column over; the block passed as the destination; a complex destination; an output,
    # four arguments and a NaN CPU count.
    "mtcopy_reversed": mtcopy(rows=(index(3), index(2))),
    "mtcopy_zero": mtcopy(rows=(ZERO, index(2))),
    "mtcopy_nan_last": mtcopy(rows=(index(2), NAN_INDEX)),
    "mtcopy_nan_first": mtcopy(cols=(NAN_INDEX, index(2))),
    "mtcopy_beyond": mtcopy(cols=(index(2), BEYOND)),
    "mtcopy_three_elements": sig_header("mtcopy", nlhs=0) + dest(4, 3) + bytes([1, 0, 1, 3]) +
    fill() + copy_range(index(1), index(2)) + block() + cpus(2),
    "mtcopy_block_row_less": mtcopy(b=block("row less")),
    "mtcopy_block_column_more": mtcopy(b=block("column more")),
    "mtcopy_block_is_destination": mtcopy(4, 3, (index(1), last()), (index(1), last()),
                                          alias=(4, 1)),
    "mtcopy_complex_destination": sig_header("mtcopy", nlhs=0) + bytes([2, 0, 0, 0]) + fill() +
    fill() + copy_range(index(1), index(1)) + copy_range(index(1), index(1)) + block() + cpus(1),
    "mtcopy_output": mtcopy(nlhs=1),
    "mtcopy_four_arguments": sig_header("mtcopy", nlhs=0, form=2, count=4) + dest(4, 3) +
    copy_range(index(1), index(2)) + copy_range(index(1), index(2)) + block(),
    "mtcopy_cpus_nan": sig_header("mtcopy", nlhs=0) + dest(4, 3) + copy_range(index(1), index(2)) +
    copy_range(index(1), index(2)) + block() + natural(NAN),
    # mtfftconv against the direct convolution and on another CPU count: prime convolution
    # lengths (1009 and 101 samples), a kernel matrix, a row kernel on fewer columns than
    # threads.
    "mtfftconv_prime_1009_twin": mtfftconv(1009, 2, 1, twin=True, twin_cpus=1),
    "mtfftconv_prime_101_twin": mtfftconv(100, 3, 2, n_cpu=1, twin=True, twin_cpus=3),
    "mtfftconv_kernel_matrix_twin": mtfftconv(64, 5, 16, "matrix", n_cpu=3, twin=True,
                                              twin_cpus=16),
    "mtfftconv_row_kernel": mtfftconv(33, 17, 31, "row", n_cpu=4, twin=True, twin_cpus=1),
    # Wisdom out, and in: an exported text as argument 4, in place as argument 5 and in the
    # six-argument form with "-="; the fake text refused, a text that fails the format test.
    "mtfftconv_two_outputs": mtfftconv(3, 2, 2, n_cpu=1, nlhs=2, twin=True, twin_cpus=2),
    "mtfftconv_wisdom_in_twin": mtfftconv(47, 3, 16, form=1, twin=True, more=text_arg("exported")),
    "mtfftconv_wisdom_in_place": mtfftconv(31, 4, 5, nlhs=0, form=2, count=5,
                                           more=target() + sig_text("exported")),
    "mtfftconv_six_arguments_twin": mtfftconv(64, 2, 7, nlhs=0, form=3, twin=True,
                                              more=target() + sig_text("exported") +
                                              sig_text("-=")),
    "mtfftconv_wisdom_junk": mtfftconv(form=1, more=text_arg("(fftw_wisdom junk)")),
    "mtfftconv_wisdom_junk_six": mtfftconv(nlhs=0, form=3, more=target() +
                                           sig_text("(fftw_wisdom junk)") + sig_text("=")),
    "mtfftconv_not_wisdom": mtfftconv(form=1, more=text_arg("fftw_wisdom")),
    "mtfftconv_six_mode_first": mtfftconv(nlhs=0, form=3, more=target() + sig_text("+=") +
                                          sig_text("+=")),
    # In place: "+=" and a text that only begins with "-=", on another CPU count; four arguments
    # (the wisdom forgotten first).
    "mtfftconv_in_place_add_twin": mtfftconv(100, 4, 7, nlhs=0, form=2, count=5, twin=True,
                                             twin_cpus=3, more=target() + sig_text("+=")),
    "mtfftconv_in_place_prefix": mtfftconv(31, 2, 16, "matrix", nlhs=0, form=2, count=5,
                                           more=target() + sig_text("+=x")),
    "mtfftconv_in_place_forget_twin": mtfftconv(48, 3, 33, nlhs=0, form=1, twin=True,
                                                twin_cpus=2, more=target()),
    # Empty signals, kernels, columns; the target passed as A; NaN, Inf and 1e300 samples.
    "mtfftconv_empty_signals": mtfftconv(0, 3, 5),
    "mtfftconv_empty_kernel": mtfftconv(8, 1, 0),
    "mtfftconv_no_columns": mtfftconv(31, 0, 5, nlhs=2),
    "mtfftconv_target_is_signals": mtfftconv(31, 4, shape="scalar", nlhs=0, form=1, alias=(4, 1),
                                             more=target()),
    "mtfftconv_nan_inf": sig_header("mtfftconv", twin=True) +
    signals(100, 3, pokes=[(5, NAN), (150, INF)]) + kernel(16, pokes=[(3, INF)]) + cpus(3),
    "mtfftconv_huge": sig_header("mtfftconv") + signals(31, 2, pokes=[(3, HUGE)]) +
    kernel(5, pokes=[(1, HUGE)]) + cpus(2),
    # Refused: a text target in the five-argument form, outputs in place, three outputs.
    "mtfftconv_target_text": mtfftconv(nlhs=0, form=2, count=5, more=text_arg("=") + sig_text("=")),
    "mtfftconv_output_in_place": mtfftconv(nlhs=1, form=1, more=target()),
    "mtfftconv_three_outputs": mtfftconv(nlhs=3),
    # mtsumfftconv: two pages against the direct sums, on another CPU count; one page (M x N x
    # 1); five pages and a prime length; two outputs.
    "mtsumfftconv_two_pages_twin": mtsumfftconv(64, 4, 2, 16, twin=True, twin_cpus=3),
    "mtsumfftconv_one_page": mtsumfftconv(100, 3, 1, 7, n_cpu=1, twin=True, twin_cpus=2),
    "mtsumfftconv_five_pages": mtsumfftconv(31, 3, 5, 7, n_cpu=4),
    "mtsumfftconv_two_outputs": mtsumfftconv(5, 2, 2, 3, nlhs=2, twin=True),
    # In place (added, the wisdom forgotten first) and with an exported text; exported wisdom
    # in; no pages, no kernel samples.
    "mtsumfftconv_in_place_twin": mtsumfftconv(47, 3, 3, 5, nlhs=0, form=1, twin=True,
                                               twin_cpus=1, more=target()),
    "mtsumfftconv_in_place_wisdom": mtsumfftconv(33, 2, 2, 2, nlhs=0, form=3,
                                                 more=target() + sig_text("exported")),
    "mtsumfftconv_wisdom_in": mtsumfftconv(8, 2, 2, 2, form=1, more=text_arg("exported")),
    "mtsumfftconv_no_pages": mtsumfftconv(31, 3, 0, 5, twin=True),
    "mtsumfftconv_empty_kernels": mtsumfftconv(31, 3, 2, 0),
    # Refused: two dimensions, kernels for other pages, a mode where wisdom belongs, the kernels
    # as the target.
    "mtsumfftconv_two_dimensions": mtsumfftconv(31, 3, 2, 5, two_d=True),
    "mtsumfftconv_kernel_count": sig_header("mtsumfftconv") + pages(31, 3, 3) +
    page_kernels(5, layout=1) + cpus(2),
    "mtsumfftconv_mode_text": mtsumfftconv(nlhs=0, form=3, more=target() + sig_text("+=")),
    "mtsumfftconv_target_is_kernels": mtsumfftconv(1, 2, 2, 16, nlhs=0, form=1, alias=(4, 2),
                                                   more=target()),
    # Regression: a CPU count of Inf is refused like one below 1 (the threaded SIR text).
    "regression_parallel_cpus_inf": header("vembarect_p", 1, False, False) + points(1) +
    sides() + sampling(nt=100) + delay() + material() + natural(INF),
}

def as_entry(entry, data):
    """A reproducer with its entry byte set to the entry's number: an entry byte is taken modulo
    the table's size, so a byte beyond it names another entry once the table grows."""
    return bytes([ENTRIES.index(entry)]) + data[1:]


# Reproducers found by the fuzzer, kept byte for byte (in this layout): an array call without
# points and with an enormous sample count (nothing per point may be made then), an annular
# ring delayed by exactly the whole column (its last sample lands on the first), and the one
# below.
SEEDS["regression_arr_no_points_huge_nt"] = base64.b64decode(
    "EwEABQAQAAACAwEAAAAQAAAEAAAAhgAAAAEAAAADAAAAAAAAAAAAAQAAAAAAAAIAAAAAAAAAAAAAAAEA")
SEEDS["regression_annu_shift_whole_column"] = base64.b64decode(
    "Gw0AAAAQAAAAAQIAAAQEBAAAAAAAAeBxPQrXo/AzwAAAAwAAAAAAAgAAAAENAAAAAAAAAAAAAQAAAAI=")
# vemba_arr_annu_p without a centre disc (radii 0, 1, 3) and with no samples (nt = 3e-294): the
# discs' bounds were never sized for columns of no samples, and the cleared centre disc wrote
# through a null pointer.
SEEDS["regression_annu_no_samples_no_centre_disc"] = base64.b64decode(
    "HAUAAwAQAAEAAwgAAgAABAQEAPwAAAABAAAAAwAAAAAAAgAAAAMAAgAAAAEQAAADAAMCAAABAAAAAQE=")
# synfoc_p with a subnormal sound speed (2.7e-309 m/s): depth bands so thin that a point's band
# overflowed to infinity and the bands' count to NaN.
SEEDS["regression_synfoc_p_subnormal_speed"] = base64.b64decode(
    "JAEBAQQMCgAAABAAAAAAAAkAAAABAAAADv////////cBAAAAAAIAAAAAAAAAAAAA"
    "AQAAAAkAAQMBABAAABAAAAANABAAAAEA")

# vembarect_f at a subnormal velocity (1.26e-321 m/s): the point model's first quotient
# n / (2 pi r) rounds to 0 where the footprint model keeps some amplitude, so the columns' sums
# differ by far more than the subnormal grid of the shares; the footprint check's tolerance now
# takes in the factors that follow a rounded intermediate.
SEEDS["regression_footprint_subnormal_velocity"] = base64.b64decode(
    "Bk4ACQAQAAACAAEAAAQAAAACAAAAAQIAAAP/AAE=")
# anrect at points above an edge of the piston (x = -5 mm of a 10 mm side, and a row of points
# with one on an edge), with a sample at the first arrival itself: the zero side of a corner
# rectangle gave the arccosine 0 / 0 there, a NaN sample.
# (Found as entry byte 155, anrect's in a table of 42 entries; given anrect's own number since
# the table grew.)
SEEDS["regression_anrect_above_edge_at_first_arrival"] = as_entry("anrect", base64.b64decode(
    "mxgAAAYDMgCThGNvbnYQAAMAAAAB"))
SEEDS["regression_anrect_row_over_an_edge"] = as_entry("anrect", base64.b64decode(
    "mwkuGwLLy8vLy8vLy5sJLhsCAAB2ZW1idmXLy8vLy8vLy23LYg=="))
# The footprint model at sampling periods so long (1.8e308 us, -1.2e308, -5.1e307) that 2 pi dt
# overflows: its amplitude unit 1000 / (2 pi dt) was 0, and every cell lost its amplitude.
SEEDS["regression_footprint_cap_huge_dt"] = base64.b64decode(
    "C44AAAAQAGwCeWkAeWxpX0AAEs6fAQ==")
SEEDS["regression_footprint_cylinder_huge_dt"] = base64.b64decode(
    "EC4ACAAAAAECAAAAEHZlbZ9iYWN5bGluZF9m//////8AAAAAAAAAAP//BQADABAAAF8BdgAAAAAAAAAIAAAAAAAAAA"
    "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAKgQEAP////////8ABf//////AADHJCYj////////////////////////////"
    "////RrUMBDABAw==")
SEEDS["regression_footprint_line_huge_negative_dt"] = base64.b64decode(
    "BA0AAAIAAAAAAP////////9m/wAAAAAAAAAAAAD/dmUAAGhlXwEAAAFl/2Zy///////////l/+//ZQA=")
SEEDS["regression_footprint_cylinder_negative_dt"] = base64.b64decode(
    "EC4AAPgAAAAA//////////8LEAD/AP///////xDS///vAAAAAP///////////////wEAAFEAAAAA/wAAAAAAGQUAAAAA"
    "AAAnAAD/Af////////////////////////v///////////////8AAFEAAAAA/wAAAAAAGAUAAAAAAAAnAAAAAA==")
# A footprint model cell that reaches from before the column to past it, in a column of no samples
# (nt = -3.6e304, saturated to -2^31): its last sample index nt - 1 overflowed the 32-bit range.
SEEDS["regression_footprint_no_samples_wide_cell"] = base64.b64decode(
    "EC4ACAAAAAECAAAAECsAAP////////8NDfPy8vLy8vH4/yn//////0a1DAQwAQM=")

# vembasphere_f seen from its centre of curvature, where every cell arrives at once, and here at
# the edge between two samples: the footprints, of rounding only, collapsed onto that edge, their
# first sample after their last, and the scalar code dropped every cell.
SEEDS["regression_footprint_cap_centre_on_a_sample_edge"] = base64.b64decode(
    "C44ACQAQAAACAAAAAV0EVlZWVlZWVlZWcGhlcmX3/wAAYHAAGbIS/////yj//wAA//8A//8AAAAAAAAAAAE=")

# ancirc at a point above the rim (y = R = 5 mm, z = 10.5 mm), with a sample at its first
# arrival z / cp = 7 us: the arccosine's argument there was 0 / 0, a NaN sample.
SEEDS["regression_ancirc_above_rim_at_first_arrival"] = base64.b64decode(
    "HgkAyCCYAABgYAAAdmVtYgEAAAAAAAAgYWVjdAAAAgAAOgAAAAAAAEDdAA==")

# vemba_arr_annu without points and with nt = 7.5e20 (2^31 - 1 samples): the plug-in gives its
# empty matrix, but the fuzzer's own annular model made the discs' columns of that length.
SEEDS["regression_annu_model_no_points_huge_nt"] = base64.b64decode(
    "GwUA1QAAAAAAAABfYXQtdGNvRXn//////wBEREREREQ=")

# vemba_arr_rect without points and with nt = 2^32 (now refused; the model's bug is the same
# for nt = 2^31 - 1): the fuzzer's own array model made an element column of that length.
SEEDS["regression_arr_model_no_points_huge_nt"] = base64.b64decode(
    "E04ABQB2AHZldWKYAgECAD8AGAQA75ycnJycnJycnJwjnJycnKWcnJy0tLS0tLS0tAAAAC0AAAAAAAAAAAAAAAAAAA"
    "AAAAAAAAAAAAAkZXVimAIBAgA/ABgEAO+cnJycmZmZmZmZmZmZmZycnJycnCOcnJycpZycnLS0tLS0tLS0AAAALQAA"
    "AAAAAAAAAAAAAAAAAAAAAAAAAAAAACQAAAA=")


# The pulse-echo plug-ins.
SEEDS.update({
    # vemba_txlaw: 8 elements 1 mm apart focused at 20 mm; 16 elements and three plane waves with
    # a weight of 0 and one of 0.5 (the aperture's centre moves); two angles each; two virtual
    # sources behind the array; every element in turn, and elements 1 to 3 with weights.
    "txlaw_focus": txlaw(e_centres(8), "focus", law_par(1, (X[0], Y[0], Z[20]))),
    "txlaw_plane_apod": txlaw(e_centres(16), "plane",
                              law_par(3, (ANGLE[0], ANGLE[10], ANGLE[-10])),
                              apod=weights((0, 0.5, 1, 1))),
    "txlaw_plane_two_angles": txlaw(e_centres(4, (0, 1, -1, 2), (0, 0, 1, 0), (0, 0, 0, 1)),
                                    "plane", law_par(2, (ANGLE[30], ANGLE[-45], ANGLE[10],
                                                         ANGLE[5]), two=True)),
    "txlaw_diverging": txlaw(e_centres(8), "diverging",
                             law_par(2, (X[0], X[5], Y[0], Y[0], VIRTUAL_Z[-10],
                                         VIRTUAL_Z[-5]))),
    "txlaw_single_every": txlaw(e_centres(5), "single", law_par(1, empty=True)),
    "txlaw_single_numbers_apod": txlaw(e_centres(4), "single", law_par(3, pattern=2),
                                       apod=weights((0.5, 2, 0, 1))),
    # Refused: a law in another case, sines whose squares sum to 2, element 0, a NaN centre, no
    # element of non-zero weight, a weight too many, three outputs, three arguments.
    "txlaw_law_case": echo_header("vemba_txlaw", 1) + e_centres(4) + law("focus", flips=1) +
    law_par(1) + natural(SPEEDS[1500]),
    "txlaw_sines_above_one": txlaw(e_centres(4), "plane",
                                   law_par(1, (ANGLE[90], ANGLE[90]), two=True)),
    "txlaw_element_zero": txlaw(e_centres(4), "single",
                                law_par(2, (ELEMENT_NUMBER[1], ELEMENT_NUMBER[0]))),
    "txlaw_nan_centre": txlaw(e_centres(2, (0, 1), (0, 0), (0, 0))[:-1] + bytes([NAN]), "focus",
                              law_par(1)),
    "txlaw_no_aperture": txlaw(e_centres(3), "focus", law_par(1),
                               apod=weights((0, 0, 0))),
    "txlaw_weights_count": txlaw(e_centres(3), "plane", law_par(1), apod=explicit(1, 4)),
    "txlaw_three_outputs": txlaw(e_centres(3), "focus", law_par(1), nlhs=THREE_OUTPUTS),
    "txlaw_three_arguments": echo_header("vemba_txlaw", 1, form=2, count=3) + e_centres(3) +
    law("focus") + law_par(1),

    # vemba_timewin: a single rectangle and 5 points 30 mm deep; an array of 8 rectangles with
    # two transmits of delays and per-transmit weights (against vemba_arr_rect); discs off the
    # plane z = 0 (they lie in it); convex cylinders off z = 0 (apex at -z_i) and a concave one;
    # lines and caps moved to their centres; points behind and beside.
    "timewin_rect_single": timewin("rect", rect_geometry(1, 2)),
    "timewin_rect_array_fired": timewin("rect", rect_geometry(0.5, 2), c=e_centres(8),
                                        t=tau(2, pattern=2), w=e_weights("per", (0, 1, 2, 3),
                                                                         pattern=1)),
    "timewin_circ_array_off_plane": timewin(
        "circ", e_geometry([ECHO_RADIUS[0.5]]), c=e_centres(3, (0, 1, -1), (0, 0.5, 0),
                                                              (0, 1, -5)),
        t=tau(1, (ELEMENT_DELAY[0], ELEMENT_DELAY[1], ELEMENT_DELAY[0.5]))),
    "timewin_cylind_d_array_off_plane": timewin(
        "cylind_d", e_geometry([ECHO_SIDE[1], ECHO_CHORD[2], ECHO_BEND[2]]),
        c=e_centres(3, (0, 1, -1), (0, 1, 0), (1, 2, -1)), cells=e_cells(0.1, 0.1, 0.01)),
    "timewin_cylind_f_single": timewin("cylind_f", e_geometry([ECHO_SIDE[2], ECHO_CHORD[1],
                                                               ECHO_BEND[5]])),
    "timewin_line_moved": timewin("line", e_geometry([ECHO_SIDE[2]]),
                                  c=e_centres(2, (1, -1), (0, 1), (0.5, 0)),
                                  t=tau(2, pattern=2)),
    "timewin_sphere_f_single": timewin("sphere_f", e_geometry([RADIUS[1], CURVATURE[10]]),
                                       cells=e_cells(0.1, 0.1, 0.01)),
    "timewin_sphere_d_moved": timewin("sphere_d", e_geometry([RADIUS[1], CURVATURE[5.5]]),
                                      c=e_centres(2, (0, 2), (0, 0), (1, 0)),
                                      cells=e_cells(0.1, 0.1, 0.01)),
    "timewin_points_around": timewin("rect", rect_geometry(1, 1), c=e_centres(4),
                                     pts=bytes([0, ROWS[4], 0]) + given(
                                         [X[0], X[5], X[-5], X[1], Y[0], Y[2], Y[-2], Y[0],
                                          Z[-30], Z[0], Z[1], Z[0.1]]),
                                     t=tau(1, pattern=2)),
    # Refused: an unknown shape, a geometry of another length, a chord above 2R, a TAU of
    # another row count, a W of another column count, DT of 0, three outputs.
    "timewin_unknown_shape": echo_header("vemba_timewin", 1) + points(5) +
    bytes([0, 1, SHAPES["rect"], 1]) + rect_geometry() + e_centres("[]") + e_cells() +
    natural(SPEEDS[1500]),
    "timewin_geometry_length": timewin("circ", explicit(1, 2)),
    "timewin_chord_above_2r": timewin("cylind_f", e_geometry([ECHO_SIDE[1], ECHO_CHORD[4.000001],
                                                              ECHO_BEND[2]])),
    "timewin_tau_rows": timewin("rect", rect_geometry(), c=e_centres(3),
                                t=tau(2, rows_more=True)),
    "timewin_weights_columns": timewin("rect", rect_geometry(), c=e_centres(3), t=tau(2),
                                       w=e_weights("more")),
    "timewin_dt_zero": timewin("rect", rect_geometry(), cells=bytes([0, 0]) +
                               fill([CELL[0.1], CELL[0.1], 0xC8])),
    "timewin_four_outputs": timewin("rect", rect_geometry(), nlhs=THREE_OUTPUTS + 1),
    "timewin_counts": timewin("rect", rect_geometry(), nlhs=3),
    # DT the largest double: DELAY = (floor(t1 / DT) - 2) * DT is -Inf (held finite only where
    # the times and DT are within 1e300 us).
    "timewin_dt_largest": timewin("sphere_d", e_geometry([RADIUS[1], CURVATURE[5.5]]),
                                  c=e_centres(2, (0, 2), (0, 0), (1, 0)),
                                  cells=bytes([0, 0]) + fill([CELL[0.1], CELL[0.1], DBL_MAX])),

    # vemba_pressure: the emitted pressure of three SIRs of 100 samples and an 8-sample velocity;
    # the two-way field of two columns with their receiving SIRs and a DELAY per column; one H
    # column for three HRX columns; no samples in H; no velocity samples.
    "pressure_emitted": pressure(h_matrix(100, 3), wavelet(8), p_medium(), p_delay()),
    "pressure_two_way": pressure(h_matrix(31, 2), wavelet(16), p_medium(cp=1540),
                                 p_delay((0, 10), per=True), hrx(33)),
    "pressure_one_h_column": pressure(h_matrix(31, 1), wavelet(5), p_medium(0.02, 998.2, 1500),
                                      bytes([0, 0, 0]) + fill([DELAY[10]]), hrx(10, "more")),
    "pressure_no_h_samples": pressure(h_matrix(0, 2), wavelet(8), p_medium(), p_delay()),
    "pressure_no_velocity": pressure(h_matrix(31, 2), wavelet(0), p_medium(cp=1500), p_delay(),
                                     hrx(8)),
    # Refused: a velocity matrix, a medium of another length, RHO 0, DELAY of another count, HRX
    # of other columns.
    "pressure_velocity_matrix": pressure(h_matrix(31, 2), explicit(2, 2), p_medium(), p_delay()),
    "pressure_medium_length": pressure(h_matrix(31, 2), wavelet(8), p_medium(other=True),
                                       p_delay()),
    "pressure_rho_zero": pressure(h_matrix(31, 2), wavelet(8), p_medium(rho=0), p_delay()),
    "pressure_delay_count": pressure(h_matrix(31, 3), wavelet(8), p_medium(), explicit(2, 1)),
    "pressure_rx_columns": pressure(h_matrix(31, 2), wavelet(8), p_medium(cp=1500), p_delay(),
                                    hrx(8, "more")),

    # vemba_pulse_echo: 4 rectangles receiving with themselves and three scatterers, against
    # vemba_pulse_echo_p on 3, 2 and 5 threads; two transmits of delays with per-transmit
    # weights, a window of its own and pressure units; discs transmitting and 2 rectangles
    # receiving; concave and convex cylinders (the convex ones off z = 0); attenuated; amplitudes
    # with a 0; vemba_pulse_echo_p on 4 threads against vemba_pulse_echo.
    "pulse_echo_rect": pulse_echo(),
    "pulse_echo_transmits_window_pressure": pulse_echo(
        t=tau(2, pattern=2), w=e_weights("per", (0, 1, 0, 3), pattern=1),
        medium=e_medium(rho=1000), window=e_window(10, 1000), unit=units("pressure")),
    "pulse_echo_circ_to_rect": pulse_echo(
        shape="circ", geometry=e_geometry([ECHO_RADIUS[0.5]]), c=e_centres(3),
        rxs=rx_shape("rect"), rxg=rect_geometry(0.5, 0.5), rxc=e_centres(2)),
    "pulse_echo_cylind_f": pulse_echo(
        shape="cylind_f", geometry=e_geometry([ECHO_SIDE[1], ECHO_CHORD[1], ECHO_BEND[2]]),
        c=e_centres(2), t=tau(1, (ELEMENT_DELAY[0], ELEMENT_DELAY[0.1]))),
    "pulse_echo_cylind_d_off_plane": pulse_echo(
        shape="cylind_d", geometry=e_geometry([ECHO_SIDE[1], ECHO_CHORD[1], ECHO_BEND[2]]),
        c=e_centres(2, (0, 1), (0, 1), (1, -1)), rxs=rx_shape("cylind_f")),
    "pulse_echo_attenuated": pulse_echo(s=scatterers(2, (0, 1), (0, 0), (5, 10)),
                                        medium=e_medium(alpha=0.5), wl=wavelet(5)),
    "pulse_echo_amplitudes": pulse_echo(a=amplitudes("per", (WEIGHT[1], WEIGHT[0], WEIGHT[-1])),
                                        wl=wavelet(3, (KERNEL[1], KERNEL[-1], KERNEL[0.5]))),
    "pulse_echo_p_four": pulse_echo("vemba_pulse_echo_p", t=tau(2, pattern=2), twin_cpus=2),
    # Refused: a line, a chord above 2R, TAU of another row count, cells too small for the
    # elements, a medium of two values, an empty wavelet, a window of three values, units in
    # another case, a CPU count below 1, 12 arguments.
    "pulse_echo_line": pulse_echo(shape="line"),
    "pulse_echo_chord": pulse_echo(shape="cylind_f", geometry=e_geometry(
        [ECHO_SIDE[1], ECHO_CHORD[4.000001], ECHO_BEND[2]])),
    "pulse_echo_tau_rows": pulse_echo(t=tau(1, rows_more=True)),
    "pulse_echo_cells_too_fine": pulse_echo(cells=bytes([0, 0]) + fill([TINY, TINY, DT[0.02]])),
    "pulse_echo_medium_two": pulse_echo(medium=explicit(1, 2)),
    "pulse_echo_empty_wavelet": pulse_echo(wl=wavelet(0)),
    "pulse_echo_window_three": pulse_echo(window=explicit(1, 3)),
    "pulse_echo_units_case": pulse_echo(window=e_window(), unit=units("sir", flips=1)),
    "pulse_echo_p_cpus_below_one": pulse_echo("vemba_pulse_echo_p", n_cpu=natural(CPUS_BELOW_ONE)),
    "pulse_echo_twelve_arguments": echo_header("vemba_pulse_echo", 1, form=2, count=12) +
    THREE_SCATTERERS,
})


# vemba_pulse_echo_p under the footprint model, scatterers 0.1 mm from an element of 0.5 mm
# cells: a cell's footprint reached past the window of its geometric bounds.
SEEDS["regression_pulse_echo_footprint_beside_cells"] = base64.b64decode("LkYAAgAYAAeysrKyslKysjSyslAAsrKysrKysrKysrKyJtE=")


# vemba_pressure with a subnormal velocity sample and SIR samples near 1e280: the stencil's
# rounding at the subnormals' step, amplified by the SIR, is within rounding of the model.
SEEDS["regression_pressure_subnormal_velocity"] = base64.b64decode("LAIABgEZn/8AQGB2ZW1iYV9hcnJfY2lyY/n5+fn5+fn5+fn5+fn5+fn5+fn5/fn5+fn5+fn5+fn5+fn5+fn5+fn5+S4uLi4uLi4uLi4uLi4uLi4uLi4uLi4uLi4uLi4uLi4uLi4uLi4uLi4uLi4uLi4uLi4uLi4uLi4uLi4uLi4uLi4uLi75+fn5+fn5+fn5+fn5+fkeCgAAAPn5AA==")


# vemba_pulse_echo with an ALPHA near the subnormals: the attenuation model's band width
# overflowed to Inf and every bin of the transmit SIRs became NaN.
SEEDS["regression_pulse_echo_subnormal_alpha"] = base64.b64decode("LUYAAQAGAAcAAAMCAAMAAAAAAAAAAAIBAAADABAAAAAAAAMAAAABAAEAAAAEAAAAAAMEBAEAAAADAAD99QUAEA==")

# vemba_pressure with a subnormal RHO: half of it is good to 2^-1074 only, within the
# model's tolerance.
SEEDS["regression_pressure_subnormal_density"] = base64.b64decode("LAIABgEZn/8AQGB2ZdjY2NjY2NjY2NjY2NjYbWJhX2Fycl9jaXJj+fn5+fn5+fn5+fn5+fn5+fn5+fn9+fn5+SP5+fn5+fn5+fn5+Pn5+fn5+S4uLi4uLi4uLi4uLi4uLi4uLi4uLi4uLi4uLi4uLi4uLi4uLi4uLi4uLi4uLi4uLi4uLi4uLi4uLi4uLi4uLi4uLi75+fn5+fn5+fn5+fn5+fkeCgAAAPn5AA==")

# vemba_timewin for a cap nearly a hemisphere under the footprint cell model: its cells at the
# rim spread over their slope, far beyond their size.
SEEDS["regression_timewin_cap_rim_slope"] = base64.b64decode("KwoAAwAQAAAFAAAA+v///ypiYWBfcHVsc2U=")

# vemba_pressure with a subnormal RHO over several columns.
SEEDS["regression_pressure_subnormal_density_columns"] = base64.b64decode("LAIABgEZn/8AQGB2ZW1iYV9hcnJfY2lyY/n5+fn5+fn5+fn5+fn5+fn5+fn5/fn5+fn5+fn5+fn5+fn5+fn5+fn5+S4uLi4uLi4uLi4uLi4uLi4uLi4sLi4uLi4uLi4uLi4uLi4uLi4uBS4uLi4uLi6DAAMAAAAAAAAAAAAAAC4uLi4uLi4uLi4uLi4uLi4uLi4uLi75+fn5+fn5+fn5+fn5+fkeCgAAAPn5AA==")


# vemba_timewin for a point at the centre of a disc, in its plane, under the footprint cell
# model: the nearest cells' footprints reach back before the point's own time 0.
SEEDS["regression_timewin_footprint_before_zero"] = base64.b64decode("KwIAAwBopAAAAAMEBGDIAAABAAEV")

# The footprint model's vector rows with a column of fewer than no samples (NT below 0): a row
# whose blocks reached nothing reported a span from NT, and the array's element loop read before
# its scratch column.
SEEDS["regression_footprint_span_negative_nt_1"] = base64.b64decode("E04ABAAQAAACAwEABQAQALa2tra2tra2tra2trYABAkAAAQAAAAAAAAAAAAAAAEAAAAB")
SEEDS["regression_footprint_span_negative_nt_2"] = base64.b64decode("FAUAAwAQAAACAwEAAwDGxsbGxsbGxsbGxsbGxsbGxsbGxsbGxsbGxsbGxsbGxsbGAQAABAEAAAYAAAECAAABAg==")


# vemba_pressure's two-way field of a velocity near the largest double (1.8e308 m/s) and an H of
# -4.7e-253: the plug-in's stencil, its scale folded in, overflows to -Inf where the help text's
# sum, scaled last, is -9.4e59; the fuzzer's model leaves out what such intermediates reach.
SEEDS["regression_pressure_scaled_stencil_overflow"] = base64.b64decode(
    "LAoABnZlbf//////////////////////////////////////////////////////////////////////////////"
    "/////////////////2KLi4uLi///////////HruLi4uLn4yPk2VyZV9mXwDN")

# vemba_pulse_echo attenuated with ALPHA = 5.4e-312 (subnormal), two transmits and a window of
# its own: the attenuation model's bins were not numbers, in every SIR plug-in alike; and
# vemba_timewin with cells of 1.4e166 mm, whose squared distances overflow to a window of
# infinite samples (its refusal allowed once a distance may pass 1e150 mm).
SEEDS["regression_pulse_echo_subnormal_alpha_window"] = base64.b64decode(
    "LV4AAgAYAAcIAAAEAgEDAAMAAAAAAAAAAAIBAAADABAACAAQAAAADAABAAMAAQABAAAABAAAAAADBAQBAAHk26Fo"
    "/38AAAAAAQAAAAAASwEA")
SEEDS["regression_timewin_cells_beyond_squares"] = base64.b64decode(
    "KwIAAwAACgEAEAAFAAwAAAEBAHZlbf///////////////////////////////////////87///92ZW1iYWN5bGn/"
    "//////////////////////////////////92ZW1iYXgqABAAABAAAAJ2ZW0wYV9hcnJfYW5u9QYGAAAAAQA=")

# vemba_pressure with subnormal velocities (1.2e-321 m/s) against an H of -1.6e202, and subnormal
# H samples (2e-323) in the two-way field: the stencil rounds to the subnormal grid, which the
# scale magnifies when applied last; the model scales the stencil first, as the plug-in does.
SEEDS["regression_pressure_subnormal_velocity_huge_sir"] = base64.b64decode(
    "igEAAOnp6enp6enp6enp6enp6enp6enp6enp6enp6enp6enp6enp6enp6enp6enp6emjAAAAAAAAAOnp6enp6enp"
    "6enp6enp6enpAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"
    "AAAAAAAAAADp6enp6enp6enpBgICAgIAAAADAQABAQ==")
SEEDS["regression_pressure_subnormal_sir"] = base64.b64decode(
    "LAoABnZlbf8EAAAAAAAAAAAAAAAAIAC0////////////////D///ALIAYP//DQ0NDf////////////////////8x"
    "/wAAAAAAAAAAAAAAAAAAAAAAALT//////////wAAAAAAAAAAAAAAAAUAAAAAAP///////////wAAAPr///92ZW3/"
    "BAAAAAAAAAAAAAAAACAAtP////////////8BAP//tEf//2VfZl8AzQ==")


# The windows of vemba_timewin and vemba_pulse_echo did not hold the footprint cell model's cells
# near an element or on a nearly hemispherical cap: the model spreads a cell over the times of
# its tangent plane, r0 +- (|dr/dx| dx + |dr/dy| dy) / 2 (a cap's slope in the gradient), which
# reach below the nearest distance of the cell (the distance is convex) and, near a cap's rim,
# beyond the half cell the windows widened their boxes by. A point 1 mm in front of a 2 x 2 mm
# rectangle of 0.5 mm cells (vembarect under the footprint model stopped 1 sample before the
# window); a scatterer 1 mm in front of its edge ("An echo fell outside its window!"); caps of
# RCURV = R (1 mm, cells of 0.5 mm) and RCURV = 5.01 mm for R = 5 mm (cells of 0.1 mm), points
# 30 mm deep (vembasphere_f 33 samples before the window, vembasphere_d 12 after).
ONE = 0xC0 | 10  # a value byte: 1, of the small numbers -4 .. 11.5
SEEDS.update({
    "regression_timewin_footprint_point_near": timewin(
        "rect", rect_geometry(2, 2), cells=e_cells(0.5, 0.5, 0.01),
        pts=bytes([0, ROWS[1], 0]) + given([X[0], Y[0], Z[1]])),
    "regression_pulse_echo_footprint_scatterer_near": pulse_echo(
        s=scatterers(1, (1,), (0,), (1,)), geometry=rect_geometry(2, 2), c=e_centres(1),
        cells=e_cells(0.5, 0.5, 0.01)),
    "regression_timewin_footprint_hemisphere": timewin(
        "sphere_f", e_geometry([RADIUS[1], ONE]), cells=e_cells(0.5, 0.5, 0.01)),
    "regression_timewin_footprint_cap_near_hemisphere": timewin(
        "sphere_d", e_geometry([RADIUS[5], CURVATURE[5.01]]), cells=e_cells(0.1, 0.1, 0.01)),
})

# vemba_pulse_echo with an element fired at a delay that is not a number, or centred at a z that
# is not one: its cells fell out of bounds ("An echo fell outside its window!"); such an element
# now takes no part. And a DT above half the largest double, where a window's start two samples
# before time 0 was -Inf: now refused (DT of at most 1e300 us).
SEEDS.update({
    "regression_pulse_echo_nan_delay": pulse_echo(
        t=tau(1, (ELEMENT_DELAY[0], NAN, ELEMENT_DELAY[0], ELEMENT_DELAY[0]))),
    "regression_pulse_echo_nan_centre_z": pulse_echo(
        c=e_centres(2, (0, 1), (0, 0), (0, 0))[:-1] + bytes([NAN])),
    "regression_pulse_echo_dt_largest": pulse_echo(
        cells=bytes([0, 0]) + fill([CELL[0.1], CELL[0.1], DBL_MAX])),
})

# vemba_timewin for a hemisphere (R = RCURV = 1 mm) of cells 0.125 x 0.5 mm under the footprint
# cell model, points 30 mm deep: the row at y = 0.75 mm ends in a cell centre 0.007 mm inside the
# rim, where the sphere's slope is 8.5, not the 1.1 half a diagonal inside it that the window
# took (vembasphere_f stopped 14 samples before the window); the window now takes the slope at
# the farthest cell point.
SEEDS["regression_timewin_footprint_hemisphere_rim_cell"] = base64.b64decode("KwIAAwAQAAAFAAAAAgLKAAQAAAAAAwoAAAAAAEI=")


# vemba_timewin for a hemisphere of rows too many to walk (DY subnormal): its rim's slope taken
# just inside the equator, not refused as an endless window.
SEEDS["regression_timewin_hemisphere_dense_rows"] = base64.b64decode("KwIAAwAQAAAFAAAAAgLKAAQAAAAAAwn/9wIAAEI=")


# The same hemisphere of cells 1e6 mm wide: their footprints, spread by the slope just inside the
# equator, need a window beyond 2^31 samples, which vemba_timewin refuses.
SEEDS["regression_timewin_hemisphere_huge_cells"] = base64.b64decode("KwIAAwAQAAAFAAAAAgLKAAQAAAAAA5Xn9/8KAGA=")


# vemba_timewin's window for a 4097 mm rectangle of one row of cells 0.5 x 4097 mm, and the SIR
# calls over it: every cell's footprint covers some 160,000 samples, and the watchdog's
# interrupt waited 10 s for the end of the row.
SEEDS["regression_footprint_wide_cells_interrupt"] = base64.b64decode("KwIAAwD0AB0AAsoJLhsC28sASpqampqampqampqampqampqampqampqampqampqampqampqampqampqampqampqampqampqampqampqampoC")


# vemba_arr_annu under the exact model with DT 7e-304 us and a point in the disc's plane on its
# rim: the rays behind the point leave the disc at once, rounding made their shares jump between
# all and nothing, and the disc's quadrature split without end.
SEEDS["regression_exact_disc_rim_in_plane"] = base64.b64decode("G0UAAxAuAAgAAAABAgD/NOZkEQBAYAAAANkQAAD//////6EAEAAAAHblbWJhcP9z////dmVtYmFjeS9paGVyZV9mAP///w8AAAD/")
# Two more of the same (annular arrays of other rings and points), found in the same search.
SEEDS["regression_exact_disc_rim_in_plane_2"] = base64.b64decode("G0UAAxAuAAgAAAABAgD/G5sRAEBgAAAAABAAAP////9c/6EAEAAAAHblbWJhc3Dv//92/2JlYW1jeS9paGVyZV9mAP///w8AAAD/")
SEEDS["regression_exact_disc_rim_in_plane_3"] = base64.b64decode("GwUAHO7///8n/////f//////////////////////////PJACACCUAAAABAgABAAQAAAAAAAAAAACAAAAAAAAAAAAAAAAAAAAAAAAAAD2AAAAAAAAAAAAAAAAMnYG6wAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA5OTkAAAAAAAAAAAAAAAAAAAAAAAAAIAIA///////sAAAAAAAAAA==")


# The same for a convex hemisphere of DY 1e-9 mm.
SEEDS["regression_timewin_convex_hemisphere_dense_rows"] = base64.b64decode("KwIAAwAAAALKAAIAAgTKAAAAAAADAAAAAgBSZbhjdAAAzxAAAAIAtbUAAA==")


# Caps whose slope has no finite bound (a subnormal radius of curvature): bounded as flat discs,
# not refused.
SEEDS["regression_timewin_cap_no_finite_slope_1"] = base64.b64decode("KwIAAwAQAAAFAAAAxP///yAEAAAAAP8hAQA=")
SEEDS["regression_timewin_cap_no_finite_slope_2"] = base64.b64decode("KwIAAwAQAAIFAAAAAAJ0/wQNAAAAAAAAAAAAAABYAAAAAAABAA==")
SEEDS["regression_timewin_cap_no_finite_slope_3"] = base64.b64decode("KwIAAwAQAAAGAADW1tb7AQAFAAYAAAAEAAMAAAMEBAAAAIEA")


# The exact cell model on surfaces whose every column lies in bounds, where its columns are held
# to their whole integrals: a disc on 16 points, compared with vembacirc_p on 3 threads; a
# focused rectangle with focusing "off" (an exact form); discs out of the plane focused along x
# with triangle weights; rectangles at three heights, xy focusing, y steering and raised weights.
SEEDS.update({
    "exact_circ_twin_ignore": header("vembacirc", 2, True, True, twin_cpus=3) + points(16) +
    radius(5) + sampling(dx=0.25, dy=0.25, nt=4000) + delay() + material() + level("ignore"),
    "exact_rect_f_off": header("vembarect_f", 2, True, False, twin_cpus=2) + points(10) +
    sides(10, 5) + sampling() + delay() + material() + method("off") + focal(20),
    "exact_arr_circ_focused": header("vemba_arr_circ", 2, True, False, twin_cpus=2) + points(5) +
    radius(1) + centres(3, [-2, 0, 2], [0, 1, -1], [0, 2, 0]) +
    sampling(dx=0.25, dy=0.25, nt=4000) + delay() + material() +
    array_rest("x", (FOCAL[20],), "off", 0, 0, "triangle"),
    "exact_arr_rect_heights": header("vemba_arr_rect", 2, True, False, twin_cpus=4) + points(5) +
    sides(1, 5) + centres(3, [-1, 0, 1], [0, 0.5, 0], [1, 0, -1]) +
    sampling(dx=0.25, dy=0.5, nt=4000) + delay() + material() +
    array_rest("xy", (FOCAL[30],), "y", 0, 10, "raised", (), 0.5),
})


def main():
    out = os.path.join(HERE, "seeds")
    os.makedirs(out, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(out, name + ".bin"), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
