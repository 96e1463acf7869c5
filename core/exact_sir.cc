#include "exact_sir.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace vemba {

namespace {

constexpr double kPi = 3.14159265358979323846;
// K's constant: 1000 / (2 pi), per unit of the angular integral (mm) and of the strip width.
constexpr double kScale = 1000 / (2 * kPi);

// The limits of a difference: each at least k (no part of the plane is nearer), L1 <= L2.
void limits(double k, double& L1, double& L2) {
  L1 = std::max(L1, k);
  L2 = std::max(L2, k);
}

// Over the corner rectangle [0, u] x [0, v] with its vertex at the projection, the part of the
// angular integral where the edge X = u bounds the rays (0 <= theta <= atan(v / u)), differenced
// between L1 and L2 (k <= L1 <= L2). With a = sqrt(u^2 + k^2) and the corner's distance
// Rc = sqrt(a^2 + v^2), the edge point (u, Y) lies at distance sqrt(a^2 + Y^2); the sphere of
// radius L meets the edge at Y = e = sqrt(m^2 - a^2), m = L clamped to [a, Rc], at the angle
// theta_e = atan(e / u). Rays below theta_e end at the edge, above it on the sphere, so
//   dF = integral over [theta_1, theta_2] of (R_edge(theta) - L1) + (L2 - L1) (theta_c - theta_2)
// and the integral of R_edge = sqrt(u^2 sec^2 theta + k^2) is
//   u asinh(u tan theta / a) + k atan(k tan theta / R_edge).
// Every difference of the asinh and atan terms is formed in one function call from
// D = m2^2 - m1^2 (e2^2 - e1^2 = D, e2 m1 - e1 m2 = a^2 D / (e2 m1 + e1 m2)); where the interval
// passes the corner, e2 = v is exact and Rc rounded, so D = (v - e1)(v + e1) there. exact_rect.h
// evaluates the sides, a sample at a time or four consecutive samples at a time.
//
// The first term (the strip) depends on the edge line and the clamped limits alone, so the two
// corners on one edge share it while neither corner is reached; the second is the corner's own.

// One lane of double: the scalar loop of exact_rect.h.
struct ScalarLanes {
  using V = double;
  using M = bool;
  static constexpr int width = 1;
  static double set(double x) { return x; }
  static double load(const double* p) { return *p; }
  static void store(double* p, double x) { *p = x; }
  static double sqrt(double x) { return std::sqrt(x); }
  static double abs(double x) { return std::fabs(x); }
  static double max(double a, double b) { return a > b ? a : b; }
  static bool less(double a, double b) { return a < b; }
  static bool less_equal(double a, double b) { return a <= b; }
  static bool both(bool a, bool b) { return a && b; }
  static bool any(bool m) { return m; }
  static bool all(bool m) { return m; }
  static double pick(bool m, double yes, double no) { return m ? yes : no; }
  // Sample j of its four: the angles turned since the four began, psi less them; psi moving on
  // at the four's last sample.
  static double descend(double& psi, double& part, double d, std::size_t j) {
    part = j % 4 == 0 ? d : part + d;
    const double out = psi - part;
    if (j % 4 == 3) psi = out;
    return out;
  }
  static double flip(double x, double y) {
    std::uint64_t bx, by;
    std::memcpy(&bx, &x, sizeof bx);
    std::memcpy(&by, &y, sizeof by);
    bx ^= by & 0x8000000000000000u;
    std::memcpy(&x, &bx, sizeof bx);
    return x;
  }
  static void split(double w, double& e, double& f) {
    std::uint64_t bits;
    std::memcpy(&bits, &w, sizeof bits);
    bits += 0x00095f6200000000u;  // the exponent of w / sqrt(1/2) in the top bits
    e = static_cast<double>(static_cast<std::int64_t>(bits >> 52)) - 1023;
    bits = (bits & 0x000fffffffffffffu) + 0x3fe6a09e00000000u;
    std::memcpy(&f, &bits, sizeof bits);
  }
};

// The constants of a corner's two sides (u, v > 0). The distances as square roots of sums of
// squares (k, u, v are lengths of the geometry, far from overflow): a >= k, a = u at k = 0, and
// the corner's one distance Rc is at least either a (rounding keeps the order of the sums). The
// sides' angles add up to pi/2: the smaller by the arctangent, the other as its complement.
void rect_sides(double k, double u, double v, RectSide* side) {
  const double kk = k * k;
  const double ratio_small = u < v ? u : v, ratio_big = u < v ? v : u;
  const double small = atan_ratio<ScalarLanes>(ratio_small, ratio_big);
  const double big = (kAtan4_hi - small) + kAtan4_lo;
  const double Rc = std::sqrt((u * u + kk) + v * v);
  for (int i = 0; i < 2; ++i) {
    RectSide& s = side[i];
    const double a = i == 0 ? u : v, b = i == 0 ? v : u;
    s.u = a;
    s.v = b;
    s.uu = a * a;
    s.a = std::sqrt(s.uu + kk);
    s.Rc = Rc;
    s.theta_c = b < a ? small : big;
    s.kua2 = k * a * s.a * s.a;
    s.shared = 0;
    s.twin = -1;
    s.keep = false;
  }
}

// The integral of dxi / sqrt(xi^2 + d^2) over [p, q], 0 <= p <= q, as one logarithm of a ratio
// near 1 for a short piece.
double line_piece(double p, double q, double d) {
  if (!(q > p)) return 0;
  if (d == 0) return p == 0 ? std::numeric_limits<double>::infinity() : std::log(q / p);
  const double Rp = std::hypot(p, d), Rq = std::hypot(q, d);
  // log((q + Rq) / (p + Rp)): near 1 as one logarithm of a ratio near 1, else as a difference
  // (the ratio itself overflows for a point all but on the line).
  const double ratio = (q - p) * (1 + (q + p) / (Rq + Rp)) / (p + Rp);
  return ratio <= 1 ? std::log1p(ratio) : std::log(q + Rq) - std::log(p + Rp);
}

// Gauss-Legendre nodes and weights on [-1, 1], by Newton's iteration on the Legendre polynomial.
constexpr int kNodes = 20;
struct Legendre {
  std::array<double, kNodes> x{}, w{};
  Legendre() {
    for (int i = 0; i < kNodes; ++i) {
      double t = std::cos(kPi * (i + 0.75) / (kNodes + 0.5)), dp = 0;
      for (int it = 0; it < 100; ++it) {
        double p0 = 1, p1 = t;
        for (int n = 2; n <= kNodes; ++n) {
          const double p2 = ((2 * n - 1) * t * p1 - (n - 1) * p0) / n;
          p0 = p1;
          p1 = p2;
        }
        dp = kNodes * (t * p1 - p0) / (t * t - 1);
        const double step = p1 / dp;
        t -= step;
        if (std::fabs(step) < 1e-17) break;
      }
      x[i] = t;
      w[i] = 2 / ((1 - t * t) * dp * dp);
    }
  }
};

template <class F>
double gauss(const F& f, double lo, double hi) {
  static const Legendre g;
  const double mid = 0.5 * (lo + hi), half = 0.5 * (hi - lo);
  double s = 0;
  for (int i = 0; i < kNodes; ++i) s += g.w[i] * f(mid + half * g.x[i]);
  return s * half;
}

// Adaptive: a piece is accepted when its two halves agree with it to tol; the halves' share of
// tol halves with them down to floor (the rounding of the whole integral), so that rounding noise
// of an integrand of both signs cannot keep a piece splitting. The integrand's own rounding,
// noise per unit of the variable, bounds what any piece can reach: a piece within noise times
// its width is accepted too (an interval just before the farthest arrival integrates a share
// of a few ulps of L, all of it that rounding). A piece that is not a number ends the splitting.
// So does the end of the splits one integral may make (splits, counted down): an integrand that
// rounding makes jump between its extremes (a point in the plane on the rim, where a ray's exit
// distance is 0 to within rounding and its share all or nothing) would pass no test down to the
// depth limit, some 2^40 pieces.
template <class F>
double adaptive(const F& f, double lo, double hi, double whole, double tol, double floor,
                double noise, int depth, int& splits) {
  const double mid = 0.5 * (lo + hi);
  const double left = gauss(f, lo, mid), right = gauss(f, mid, hi);
  const double gap = std::fabs(left + right - whole);
  if (depth == 0 || splits <= 0 || gap <= tol || gap <= noise * (hi - lo) || !(gap == gap) ||
      !(mid > lo && hi > mid))
    return left + right;
  --splits;
  const double half = std::max(0.5 * tol, floor);
  return adaptive(f, lo, mid, left, half, floor, noise, depth - 1, splits) +
         adaptive(f, mid, hi, right, half, floor, noise, depth - 1, splits);
}

// The splits one integral over [0, pi] may make: far more than a smooth integrand needs.
constexpr int kMaxSplits = 4096;

// The integral of f over [0, pi], cut at the breakpoints (any order, outside ones ignored); noise
// is the rounding of f's values (absolute).
template <class F>
double pieces(const F& f, std::array<double, 3> cuts, double noise) {
  std::sort(cuts.begin(), cuts.end());
  std::array<double, 5> at{};
  int n = 0;
  at[n++] = 0;
  for (double c : cuts)
    if (c > at[n - 1] && c < kPi) at[n++] = c;
  at[n++] = kPi;
  // The scale: the integral of |f|, for the tolerance of 1e-14 and the floor of 1e-17 of it.
  std::array<double, 4> first{};
  double scale = 0;
  const auto size = [&](double t) { return std::fabs(f(t)); };
  for (int i = 0; i + 1 < n; ++i) {
    first[i] = gauss(f, at[i], at[i + 1]);
    scale += gauss(size, at[i], at[i + 1]);
  }
  double sum = 0;
  int splits = kMaxSplits;
  for (int i = 0; i + 1 < n; ++i)
    sum += adaptive(f, at[i], at[i + 1], first[i], 1e-14 * scale, 1e-17 * scale, noise, 40,
                    splits);
  return sum;
}

}  // namespace

RectSir::RectSir(double a, double b, double x, double y, double z) {
  const double k = std::fabs(z);
  r_.k = k;
  r_.n = 0;
  // Four corner rectangles with a vertex at the projection, each signed by the side of the edge
  // that the projection lies on: the strip [-a/2, a/2] - x is [0, a/2 - x] + [-(a/2 + x), 0].
  const double us[2] = {0.5 * a - x, 0.5 * a + x}, vs[2] = {0.5 * b - y, 0.5 * b + y};
  for (double u : us)
    for (double v : vs) {
      if (u == 0 || v == 0) continue;
      RectCorner& c = r_.corner[r_.n];
      c.sign = (u < 0) != (v < 0) ? -1 : 1;
      const double au = std::fabs(u), av = std::fabs(v);
      // A corner equal to an earlier one (the point on a line of symmetry) takes its value.
      c.same = -1;
      for (int j = 0; j < r_.n && c.same < 0; ++j)
        if (r_.corner[j].side[0].u == au && r_.corner[j].side[0].v == av) c.same = j;
      if (c.same < 0) {
        rect_sides(k, au, av, c.side);
      } else {
        c.side[0] = c.side[1] = r_.corner[c.same].side[0];
      }
      ++r_.n;
    }
  // A side on the edge line of an earlier side (the same u) takes its strips while the upper
  // limit lies below both corners.
  for (int i = 0; i < 2 * r_.n; ++i) {
    RectSide& s = r_.corner[i / 2].side[i % 2];
    if (r_.corner[i / 2].same >= 0) continue;
    for (int j = 0; j < i; ++j) {
      RectSide& t = r_.corner[j / 2].side[j % 2];
      if (r_.corner[j / 2].same >= 0 || t.u != s.u) continue;
      s.twin = j;
      s.shared = std::min(s.Rc, t.Rc);
      t.keep = true;
      break;
    }
  }
}

double RectSir::dK(double L1, double L2) const {
  if (L2 < L1) return -dK(L2, L1);
  const double k = r_.k;
  if (!(std::max(L2, k) > std::max(L1, k))) return 0;
  const double B[2] = {L1, L2};
  double h = 0;
  rect_chunk<ScalarLanes>(r_, B, 1, 1.0, &h);
  return h;
}

void RectSir::column(const double* B, std::int32_t n, double scale, double* h, Isa isa) const {
  for (std::int32_t from = 0; from < n; from += kRectChunk) {
    const int m = static_cast<int>(std::min<std::int32_t>(kRectChunk, n - from));
    const double* b = B + from;
    bool ordered = std::isfinite(b[0]) && std::isfinite(b[m]);
    for (int j = 0; j < m && ordered; ++j) ordered = b[j + 1] >= b[j];
    if (!ordered) {
      for (int j = 0; j < m; ++j) h[from + j] += dK(b[j], b[j + 1]) * scale;
      continue;
    }
#ifdef VEMBA_X86
    if (isa == Isa::Avx2) {
      rect_chunk_avx2(r_, b, m, scale, h + from);
      continue;
    }
#endif
    (void)isa;
    rect_chunk<ScalarLanes>(r_, b, m, scale, h + from);
  }
}

double exact_atan(double x) { return atan_lanes<ScalarLanes>(x); }
double exact_asinh(double x) { return asinh_lanes<ScalarLanes>(x); }

double rect_dK(double a, double b, double x, double y, double z, double L1, double L2) {
  return RectSir(a, b, x, y, z).dK(L1, L2);
}

double line_dK(double a, double dy, double x, double y, double z, double L1, double L2) {
  if (L2 < L1) return -line_dK(a, dy, x, y, z, L2, L1);
  const double d = std::hypot(y, z);
  limits(d, L1, L2);
  if (!(L2 > L1)) return 0;
  // Along the line, xi = X - x in [lo, hi]; the sphere of radius L covers |xi| <= w.
  const double lo = -0.5 * a - x, hi = 0.5 * a - x;
  const double w1 = std::sqrt((L1 - d) * (L1 + d)), w2 = std::sqrt((L2 - d) * (L2 + d));
  const double ahead = line_piece(std::max(w1, std::max(lo, 0.0)), std::min(w2, hi), d);
  const double behind = line_piece(std::max(w1, std::max(-hi, 0.0)), std::min(w2, -lo), d);
  return kScale * dy * (ahead + behind);
}

double disc_dK(double R, double x, double y, double z, double L1, double L2) {
  if (L2 < L1) return -disc_dK(R, x, y, z, L2, L1);
  const double k = std::fabs(z);
  limits(k, L1, L2);
  if (!(L2 > L1) || !(R > 0)) return 0;
  const double r0 = std::hypot(x, y);
  const double s1 = std::sqrt((L1 - k) * (L1 + k)), s2 = std::sqrt((L2 - k) * (L2 + k));
  // A share is formed from distances of some L2 with a few roundings each.
  const double noise = 16 * std::numeric_limits<double>::epsilon() * L2;
  // The ray's share between the two spheres, for a boundary point at distance B in the plane.
  const auto share = [&](double B) {
    if (B <= s1) return 0.0;
    if (B >= s2) return L2 - L1;
    return (B - s1) * (B + s1) / (std::hypot(B, k) + L1);
  };
  // Where the circle of radius s about the projection meets the rim: the angle at the projection
  // between the directions to the disc's centre and to the meeting point.
  const auto meet = [&](double s, double& cos_t) {
    if (!(r0 > 0 && s > std::fabs(R - r0) && s < R + r0)) return false;
    cos_t = std::clamp(((s - R) * (s + R) + r0 * r0) / (2 * s * r0), -1.0, 1.0);
    return true;
  };
  double sum;
  if (r0 <= R) {
    // Every ray from the projection (theta from the direction to the centre) leaves the disc at
    // B = r0 cos theta + sqrt(R^2 - r0^2 sin^2 theta); the two halves are mirror images.
    // Behind the projection (cos theta < 0) the exit is a difference of near equals; its
    // conjugate form (R^2 - r0^2) / (sqrt(...) - r0 cos theta) keeps the digits (and gives 0 for a
    // point on the rim, whose rays behind it leave the disc at once).
    const auto f = [&](double t) {
      const double st = r0 * std::sin(t), ct = r0 * std::cos(t);
      const double chord = std::sqrt((R - st) * (R + st));
      return share(ct >= 0 ? ct + chord : (R - r0) * (R + r0) / (chord - ct));
    };
    std::array<double, 3> cuts{kPi / 2, -1, -1};
    double c;
    if (meet(s1, c)) cuts[1] = std::acos(c);
    if (meet(s2, c)) cuts[2] = std::acos(c);
    sum = pieces(f, cuts, noise);
  } else {
    // Outside the disc the rays within the tangents enter and leave it, and the square root of
    // the ray's chord vanishes at the tangent. The rim angle phi (sin theta = q sin phi,
    // q = R / r0) removes it: the rim point at phi lies at B = r0 cos theta + R cos phi, the exit
    // for phi < pi/2 and the entry beyond, and dtheta = R cos phi / (r0 cos theta) dphi carries
    // the entry's minus sign.
    const double q = R / r0, gap = (r0 - R) / r0;
    const auto f = [&](double p) {
      const double sp = std::sin(p), cp = std::cos(p);
      const double cos_t = std::sqrt((gap + q * cp * cp / (1 + sp)) * (1 + q * sp));
      return share(r0 * cos_t + R * cp) * (R * cp) / (r0 * cos_t);
    };
    std::array<double, 3> cuts{kPi / 2, -1, -1};
    const double s[2] = {s1, s2};
    for (int i = 0; i < 2; ++i) {
      double c;
      if (!meet(s[i], c)) continue;
      const double sin_t = std::sqrt((1 - c) * (1 + c));
      cuts[1 + i] = std::atan2(r0 * sin_t / R, (s[i] - r0 * c) / R);
    }
    sum = pieces(f, cuts, noise);
  }
  return kScale * 2 * sum;
}

}  // namespace vemba
