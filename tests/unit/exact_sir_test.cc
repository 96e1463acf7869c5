// The exact interval means of the SIR of flat surfaces against independent references: the time
// integral of the SIR itself, whose value at time t is (1000 / (2 pi)) c times the angle of the
// circle of radius sqrt((c t)^2 - z^2) about the projection that lies on the surface (elementary
// geometry, integrated by adaptive Gauss-Kronrod); the late-time K against the surface integral
// of 1 / R; and the toolbox's own cell sums at fine cells.
#include "exact_sir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "calls.h"
#include "standalone.h"

namespace {

using testing_calls::Inputs;
using testing_calls::run_ok;

constexpr double kPi = 3.14159265358979323846;
constexpr double kScale = 1000 / (2 * kPi);
constexpr double kCp = 1500, kC = kCp / 1000;

// Adaptive Gauss-Kronrod (7, 15) of f over [lo, hi], cut at the breakpoints inside.
double gk15(const std::function<double(double)>& f, double lo, double hi, double& err) {
  static const double xk[8] = {0.991455371120812639, 0.949107912342758525, 0.864864423359769073,
                               0.741531185599394440, 0.586087235467691130, 0.405845151377397167,
                               0.207784955007898468, 0.0};
  static const double wk[8] = {0.022935322010529225, 0.063092092629978553, 0.104790010322250184,
                               0.140653259715525919, 0.169004726639267903, 0.190350578064785410,
                               0.204432940075298892, 0.209482141084727828};
  static const double wg[4] = {0.129484966168869693, 0.279705391489276668, 0.381830050505118945,
                               0.417959183673469388};
  const double m = 0.5 * (lo + hi), h = 0.5 * (hi - lo);
  double k = wk[7] * f(m), g = wg[3] * f(m);
  for (int i = 0; i < 7; ++i) {
    const double s = f(m - h * xk[i]) + f(m + h * xk[i]);
    k += wk[i] * s;
    if (i % 2 == 1) g += wg[i / 2] * s;
  }
  // The estimate never goes below the rounding of the sum itself.
  err = std::max(std::fabs(k - g) * h - 1e-15 * std::fabs(k * h), 0.0);
  return k * h;
}

// The halves' share of tol halves with them down to floor, so that rounding noise cannot keep
// every piece splitting.
double adapt(const std::function<double(double)>& f, double lo, double hi, double tol,
             double floor, int depth) {
  double err;
  const double v = gk15(f, lo, hi, err);
  const double m = 0.5 * (lo + hi);
  if (err <= tol || depth == 0 || !(m > lo && m < hi)) return v;
  const double half = std::max(0.5 * tol, floor);
  return adapt(f, lo, m, half, floor, depth - 1) + adapt(f, m, hi, half, floor, depth - 1);
}

double integrate(const std::function<double(double)>& f, double lo, double hi,
                 std::vector<double> cuts, double tol) {
  cuts.push_back(lo);
  cuts.push_back(hi);
  std::sort(cuts.begin(), cuts.end());
  double sum = 0;
  for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
    const double a = std::max(cuts[i], lo), b = std::min(cuts[i + 1], hi);
    if (b > a) sum += adapt(f, a, b, tol, 1e-4 * tol, 60);
  }
  return sum;
}

// The angle of the circle of radius s = sqrt(L^2 - k^2) about (x, y) inside the rectangle
// |X| <= a/2, |Y| <= b/2: its crossings with the four edge lines cut it into arcs, each inside or
// outside whole. A crossing's angle comes from s^2 - e^2 = (L - q)(L + q), q = hypot(e, k), which
// keeps its digits near the tangency at L = q.
double rect_angle(double a, double b, double x, double y, double k, double L) {
  const double s = std::sqrt((L - k) * (L + k));
  const auto half_chord = [&](double e) {
    const double q = std::hypot(e, k);
    return std::sqrt((L - q) * (L + q));
  };
  std::vector<double> at;
  for (double e : {-0.5 * a - x, 0.5 * a - x})  // X - x = e = s cos phi
    if (std::hypot(e, k) < L) {
      const double p = std::atan2(half_chord(e), e);
      at.push_back(p);
      at.push_back(2 * kPi - p);
    }
  for (double e : {-0.5 * b - y, 0.5 * b - y})  // Y - y = e = s sin phi
    if (std::hypot(e, k) < L) {
      const double p = std::atan2(e, half_chord(e));
      at.push_back(p < 0 ? p + 2 * kPi : p);
      at.push_back(kPi - p);
    }
  at.push_back(0);
  at.push_back(2 * kPi);
  std::sort(at.begin(), at.end());
  double sum = 0;
  for (std::size_t i = 0; i + 1 < at.size(); ++i) {
    const double mid = 0.5 * (at[i] + at[i + 1]);
    const double X = x + s * std::cos(mid), Y = y + s * std::sin(mid);
    if (std::fabs(X) <= 0.5 * a && std::fabs(Y) <= 0.5 * b) sum += at[i + 1] - at[i];
  }
  return sum;
}

// The angle of that circle inside the disc of radius R about the origin: twice the angle at the
// projection of the triangle of sides s, r0 and R, by its half-angle tangent, with each factor
// that vanishes at a tangency (L = d1 = hypot(r0 - R, k), L = d2 = hypot(r0 + R, k)) formed
// from L.
double disc_angle(double R, double x, double y, double k, double L) {
  const double r0 = std::hypot(x, y), s = std::sqrt((L - k) * (L + k));
  const double d1 = std::hypot(r0 - R, k), d2 = std::hypot(r0 + R, k);
  if (L >= d2) return 0;
  if (L <= d1) return r0 < R ? 2 * kPi : 0;
  const double g = (L - d1) * (L + d1) / (s + std::fabs(r0 - R));  // s - |r0 - R|
  const double top = (d2 - L) * (d2 + L) / (R + r0 + s);            // R + r0 - s
  const double n = top * (r0 < R ? s + (R - r0) : g), m = (s + r0 + R) * (r0 < R ? g : s + r0 - R);
  return 4 * std::atan(std::sqrt(n / m));
}

// The mean over [t1, t2] of the SIR whose value at distance L = c t is (1000 / (2 pi)) c times
// angle(L); cuts: the distances where the angle jumps or has a square root.
double reference_mean(const std::function<double(double)>& angle, double z, double t1, double t2,
                      const std::vector<double>& cuts) {
  const double k = std::fabs(z);
  const auto f = [&](double L) { return L > k ? angle(L) : 0.0; };
  const double dK = kScale * integrate(f, kC * t1, kC * t2, cuts, 1e-13 * kC * (t2 - t1));
  return dK / (t2 - t1);
}

// The distances of a point from where the rectangle's SIR changes form: its nearest point, the
// feet on the edge lines, the corners.
std::vector<double> rect_arrivals(double a, double b, double x, double y, double z) {
  const double k = std::fabs(z);
  const double nx = std::max(std::fabs(x) - 0.5 * a, 0.0), ny = std::max(std::fabs(y) - 0.5 * b, 0.0);
  std::vector<double> d = {std::sqrt(nx * nx + ny * ny + k * k)};
  for (double e : {0.5 * a - x, 0.5 * a + x}) d.push_back(std::hypot(e, k));
  for (double e : {0.5 * b - y, 0.5 * b + y}) d.push_back(std::hypot(e, k));
  for (double u : {0.5 * a - x, 0.5 * a + x})
    for (double v : {0.5 * b - y, 0.5 * b + y}) d.push_back(std::sqrt(u * u + v * v + k * k));
  return d;
}

// A point's intervals: ones astride every arrival (centred and off centre), a grid of 23 over the
// whole response, and one longer than all of it.
std::vector<std::pair<double, double>> intervals(const std::vector<double>& arrivals, double dt) {
  std::vector<std::pair<double, double>> iv;
  for (double L : arrivals) {
    const double t = L / kC;
    iv.push_back({t - 0.5 * dt, t + 0.5 * dt});
    iv.push_back({t - 0.1 * dt, t + 0.9 * dt});
    iv.push_back({t - 0.97 * dt, t + 0.03 * dt});
  }
  const double first = *std::min_element(arrivals.begin(), arrivals.end()) / kC;
  const double last = *std::max_element(arrivals.begin(), arrivals.end()) / kC;
  const double step = (last - first) / 20;
  for (int i = -1; i < 22; ++i) iv.push_back({first + i * step, first + (i + 1) * step});
  iv.push_back({0, last + 1});
  return iv;
}

struct Point {
  double x, y, z;
};

// The difference from the reference, relative to the mean plus a floor of 1e-3 of the SIR's scale
// (c): at most 1e-10 of the mean, or 1e-13 c for means near 0.
void expect_close(double got, double want, const char* what, const Point& p, double t1,
                  double t2, double& worst) {
  const double err = std::fabs(got - want) / (std::fabs(want) + 1e-3 * kCp);
  worst = std::max(worst, err);
  EXPECT_LE(err, 1e-10) << what << " at (" << p.x << ", " << p.y << ", " << p.z << ") over ["
                        << t1 << ", " << t2 << "]: " << got << " against " << want;
}

// The largest difference of a table, in the test's XML record.
void RecordWorst(const char* what, double worst) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2e", worst);
  testing::Test::RecordProperty(std::string(what) + "_worst", text);
}

TEST(ExactSir, RectangleMeansMatchTheTimeIntegralOfItsSir) {
  const double a = 10, b = 6, dt = 0.02;
  const Point points[] = {{0, 0, 20},   {2, 1, 5},        {8, 5, 10},  {1, 0.5, 1e-3},
                          {3, 2, 500},  {5, 3, 4},        {5, 0, 3},   {7, -4, 1e-3},
                          {1, 1, 0},    {-4.9, 2.9, 0.5}, {12, 0, 2}, {12, 1, 0}};
  double worst = 0;
  for (const Point& p : points) {
    const std::vector<double> arr = rect_arrivals(a, b, p.x, p.y, p.z);
    const auto angle = [&](double L) { return rect_angle(a, b, p.x, p.y, std::fabs(p.z), L); };
    for (const auto& [t1, t2] : intervals(arr, dt)) {
      const double got = vemba::interval_mean(
          [&](double L1, double L2) { return vemba::rect_dK(a, b, p.x, p.y, p.z, L1, L2); }, kCp,
          t1, t2);
      expect_close(got, reference_mean(angle, p.z, t1, t2, arr), "rect", p, t1, t2, worst);
    }
  }
  RecordWorst("rectangle", worst);
}

TEST(ExactSir, DiscMeansMatchTheTimeIntegralOfItsSir) {
  const double R = 5, dt = 0.02;
  const Point points[] = {{0, 0, 20},      {2, 1, 5},    {8, 5, 10}, {1, 0.5, 1e-3},
                          {3, 2, 500},     {5, 0, 4},    {0, 5, 1e-3}, {4.99, 0, 0.3},
                          {5.01, 0, 0.3},  {1, 1, 0},    {12, 0, 2},   {0, 0, 1e-3}, {7, 1, 0}};
  double worst = 0;
  for (const Point& p : points) {
    const double r0 = std::hypot(p.x, p.y), k = std::fabs(p.z);
    const std::vector<double> arr = {std::hypot(std::max(r0 - R, 0.0), k),
                                     std::hypot(R - r0, k), std::hypot(R + r0, k)};
    const auto angle = [&](double L) { return disc_angle(R, p.x, p.y, k, L); };
    for (const auto& [t1, t2] : intervals(arr, dt)) {
      const double got = vemba::interval_mean(
          [&](double L1, double L2) { return vemba::disc_dK(R, p.x, p.y, p.z, L1, L2); }, kCp, t1,
          t2);
      expect_close(got, reference_mean(angle, p.z, t1, t2, arr), "disc", p, t1, t2, worst);
    }
  }
  RecordWorst("disc", worst);
}

// Columns as the cell loop forms them, RectSir::column over consecutive intervals, on either
// instruction set: every sample, and dK over each interval alone, against the time integral of
// the SIR to 1e-10 of the column's largest, and the same bits from the scalar and the vector
// code. The points include the lines of symmetry (corners of one size), the diagonal of a square
// (a corner's two sides on one size), the plane itself, the edge lines, a point 1e-9 from a
// corner (whose sides' corners round onto their edges' feet), near and far heights, and steps of
// sampling from fine (columns of several runs) to coarser than the response.
TEST(ExactSir, RectangleColumnsMatchTheTimeIntegralOnEitherInstructionSet) {
  struct Case {
    double a, b, x, y, z, dt;
  };
  const Case cases[] = {{10, 6, 0, 0, 20, 0.02},     {10, 6, 2, 1, 5, 0.02},
                        {10, 6, 8, 5, 10, 0.02},     {10, 6, 3, 0, 4, 0.02},
                        {6, 6, 1.5, 1.5, 7, 0.02},   {6, 6, 4, 4, 2, 0.05},
                        {10, 6, 1, 1, 0, 0.02},      {10, 6, 5, 1, 3, 0.02},
                        {10, 6, 12, 3, 2, 0.02},     {10, 6, 5 - 1e-9, 3 - 1e-9, 20, 0.02},
                        {10, 6, 1, 0.5, 1e-3, 0.02}, {10, 6, 3, 2, 500, 0.02},
                        {0.4, 10, 0.1, 0, 30, 0.01}, {0.4, 10, 9.7, 0, 30, 0.01},
                        {10, 6, 2, 1, 5, 0.002},     {10, 6, 2, 1, 1, 0.7},
                        {1, 1, 0.2, 0.1, 0.3, 2.5}};
  std::vector<vemba::Isa> isas{vemba::Isa::Scalar};
  if (vemba::best_isa() == vemba::Isa::Avx2) isas.push_back(vemba::Isa::Avx2);
  double worst = 0;
  for (const Case& p : cases) {
    const std::vector<double> arr = rect_arrivals(p.a, p.b, p.x, p.y, p.z);
    const double first = *std::min_element(arr.begin(), arr.end()) / kC;
    const double last = *std::max_element(arr.begin(), arr.end()) / kC;
    // Intervals off the grid of arrivals: from before the first to past the last.
    const double t0 = first - 2.3 * p.dt;
    const int n = static_cast<int>(std::ceil((last - t0) / p.dt)) + 3;
    std::vector<double> B(n + 1);
    for (int j = 0; j <= n; ++j) B[j] = kC * (t0 + j * p.dt);
    const vemba::RectSir rect(p.a, p.b, p.x, p.y, p.z);
    const double scale = 1 / p.dt;
    std::vector<double> once(n), scalar;
    for (int j = 0; j < n; ++j) once[j] = rect.dK(B[j], B[j + 1]) * scale;
    for (vemba::Isa isa : isas) {
      std::vector<double> h(n, 0.0);
      rect.column(B.data(), n, scale, h.data(), isa);
      if (isa == vemba::Isa::Scalar) {
        scalar = h;
        continue;
      }
      ASSERT_EQ(0, std::memcmp(h.data(), scalar.data(), sizeof(double) * n))
          << "vector at (" << p.x << ", " << p.y << ", " << p.z << "), dt " << p.dt;
    }
    const auto angle = [&](double L) { return rect_angle(p.a, p.b, p.x, p.y, std::fabs(p.z), L); };
    std::vector<double> want(n);
    double peak = 0;
    for (int j = 0; j < n; ++j) {
      want[j] = reference_mean(angle, p.z, B[j] / kC, B[j + 1] / kC, arr);
      peak = std::max(peak, std::fabs(want[j]));
    }
    for (int j = 0; j < n; ++j)
      for (double got : {scalar[j], once[j]}) {
        const double err = std::fabs(got - want[j]) / peak;
        worst = std::max(worst, err);
        EXPECT_LE(err, 1e-10) << "sample " << j << " at (" << p.x << ", " << p.y << ", " << p.z
                              << "), dt " << p.dt << ": " << got << " against " << want[j];
      }
  }
  RecordWorst("rectangle_columns", worst);
}

// Lengths out of order or not finite take dK sample by sample (which orders each pair).
TEST(ExactSir, RectangleColumnsOutOfOrderTakeTheSamplesOneByOne) {
  const vemba::RectSir rect(10, 6, 2, 1, 5);
  const double B[] = {6, 6.3, 6.1, 7, std::nan(""), 8, 9, INFINITY};
  for (vemba::Isa isa : {vemba::Isa::Scalar, vemba::best_isa()}) {
    std::vector<double> h(7, 1.0);
    rect.column(B, 7, 2.0, h.data(), isa);
    for (int j = 0; j < 7; ++j) {
      const double want = 1.0 + rect.dK(B[j], B[j + 1]) * 2.0;
      EXPECT_TRUE(std::memcmp(&h[j], &want, sizeof want) == 0) << j << ": " << h[j] << " " << want;
    }
  }
  EXPECT_EQ(rect.dK(6.3, 6.1), -rect.dK(6.1, 6.3));
  EXPECT_EQ(rect.dK(std::nan(""), 8), 0);
}

// The arctangent and inverse hyperbolic sine of the columns against the C library's in long
// double, over a dense grid of magnitudes from 1e-300 to 1e300, a fine linear grid over the
// breakpoints' range and each breakpoint's neighbours, both signs: within 2 units in the last
// place, and the vector code's bits those of the scalar code, the grid shuffled so that blocks of
// four mix the branches.
TEST(ExactSir, OwnArctangentAndInverseHyperbolicSineAreWithinTwoUlps) {
  std::vector<double> xs;
  for (double x = 1e-300; x < 1e300; x *= 1.001) xs.push_back(x);
  for (int i = 0; i <= 400000; ++i) xs.push_back(i * 2.5e-5);
  for (double b : {1.0 / 32, vemba::kAtanB1, vemba::kAtanB2, vemba::kAtanB3, vemba::kAtanB4, 0.25,
                   0x1p28})
    for (int k = -300; k <= 300; ++k) xs.push_back(b + k * b * 0x1p-52);
  const std::size_t m = xs.size();
  for (std::size_t i = 0; i < m; ++i) xs.push_back(-xs[i]);
  const auto ulps = [](double got, long double want) {
    const double w = std::fabs(static_cast<double>(want));
    return static_cast<double>(std::fabs(got - want) / (std::nextafter(w, INFINITY) - w));
  };
  // The vector form where the processor family has it.
  using Four = void (*)(const double*, double*, std::size_t);
  struct Fn {
    const char* name;
    double (*own)(double);
    long double (*ref)(long double);
    Four four;
  };
#ifdef VEMBA_X86
  const Four atan4 = vemba::exact_atan_avx2, asinh4 = vemba::exact_asinh_avx2;
#else
  const Four atan4 = nullptr, asinh4 = nullptr;
#endif
  const Fn fns[] = {{"atan", vemba::exact_atan, [](long double x) { return atanl(x); }, atan4},
                    {"asinh", vemba::exact_asinh, [](long double x) { return asinhl(x); }, asinh4}};
  // A fixed permutation: stride 7919 (prime) through the grid.
  std::vector<double> mixed(xs.size());
  for (std::size_t i = 0; i < xs.size(); ++i) mixed[i] = xs[(i * 7919) % xs.size()];
  for (const Fn& f : fns) {
    double worst = 0;
    for (double x : xs) {
      const double e = ulps(f.own(x), f.ref(x));
      worst = std::max(worst, e);
      ASSERT_LE(e, 2.0) << f.name << "(" << x << ")";
    }
    RecordWorst(f.name, worst);
    if (f.four && vemba::best_isa() == vemba::Isa::Avx2) {
      std::vector<double> four(mixed.size());
      f.four(mixed.data(), four.data(), mixed.size());
      for (std::size_t i = 0; i < mixed.size(); ++i) {
        const double one = f.own(mixed[i]);
        ASSERT_EQ(0, std::memcmp(&one, &four[i], sizeof one)) << f.name << "(" << mixed[i] << ")";
      }
    }
    EXPECT_TRUE(std::signbit(f.own(-0.0)) && f.own(-0.0) == 0) << f.name;
    EXPECT_TRUE(std::isnan(f.own(std::nan("")))) << f.name;
  }
  EXPECT_EQ(vemba::exact_atan(INFINITY), std::atan(1.0) * 2);
  EXPECT_EQ(vemba::exact_atan(-INFINITY), -std::atan(1.0) * 2);
  EXPECT_EQ(vemba::exact_asinh(INFINITY), INFINITY);
  EXPECT_EQ(vemba::exact_asinh(-INFINITY), -INFINITY);
}

// The line's K: the integral of dX / R along the part within reach, here by quadrature in X.
TEST(ExactSir, LineMeansMatchTheIntegralAlongTheLine) {
  const double a = 10, dy = 0.3, dt = 0.02;
  const Point points[] = {{0, 0, 20}, {2, 1, 5}, {8, 5, 10}, {1, 0, 1e-3}, {12, 0, 1e-3}, {3, 2, 500}};
  double worst = 0;
  for (const Point& p : points) {
    const double d = std::hypot(p.y, p.z);
    const std::vector<double> arr = {std::hypot(std::max(std::fabs(p.x) - 0.5 * a, 0.0), d),
                                     std::hypot(0.5 * a - p.x, d), std::hypot(0.5 * a + p.x, d)};
    for (const auto& [t1, t2] : intervals(arr, dt)) {
      const double L1 = kC * t1, L2 = kC * t2;
      const auto f = [&](double X) {
        const double r = std::hypot(X - p.x, d);
        return r > L1 && r <= L2 ? 1 / r : 0.0;
      };
      // The cuts: the ends of the two pieces between the spheres.
      std::vector<double> cuts = {p.x};
      for (double L : {L1, L2})
        if (L > d) {
          const double w = std::sqrt((L - d) * (L + d));
          cuts.push_back(p.x - w);
          cuts.push_back(p.x + w);
        }
      const double want =
          kScale * dy * integrate(f, -0.5 * a, 0.5 * a, cuts, 1e-16) / (t2 - t1);
      const double got = vemba::interval_mean(
          [&](double l1, double l2) { return vemba::line_dK(a, dy, p.x, p.y, p.z, l1, l2); }, kCp,
          t1, t2);
      expect_close(got, want, "line", p, t1, t2, worst);
    }
  }
  RecordWorst("line", worst);
}

// Past the last arrival K is the whole surface's integral of dA / R: for the rectangle the inner
// integral along Y is elementary (asinh), the outer one by quadrature; for the disc on its axis
// 2 pi (sqrt(R^2 + z^2) - |z|), off it a quadrature over the disc in polar coordinates.
TEST(ExactSir, LateKIsTheWholeSurfaceIntegral) {
  const double a = 10, b = 6, R = 5, late = 1e4;
  for (const Point& p : {Point{0, 0, 20}, Point{2, 1, 5}, Point{8, 5, 10}, Point{5, 3, 0.01}}) {
    const auto inner = [&](double X) {
      const double d = std::hypot(X - p.x, p.z);
      return std::asinh((0.5 * b - p.y) / d) + std::asinh((0.5 * b + p.y) / d);
    };
    const double want = kScale * integrate(inner, -0.5 * a, 0.5 * a, {p.x}, 1e-14);
    EXPECT_NEAR(vemba::rect_K(a, b, p.x, p.y, p.z, late), want, 1e-12 * want);
  }
  for (double z : {0.001, 3.0, 40.0}) {
    const double want = kScale * 2 * kPi * (std::hypot(R, z) - z);
    EXPECT_NEAR(vemba::disc_K(R, 0, 0, z, late), want, 1e-12 * want);
  }
  for (const Point& p : {Point{2, 1, 5}, Point{8, 5, 10}}) {
    const auto ring = [&](double r) {
      const auto around = [&](double f) {
        return r / std::sqrt(r * r + p.x * p.x + p.y * p.y -
                             2 * r * std::hypot(p.x, p.y) * std::cos(f) + p.z * p.z);
      };
      return integrate(around, 0, 2 * kPi, {kPi}, 1e-15);
    };
    const double want = kScale * integrate(ring, 0, R, {}, 1e-13);
    EXPECT_NEAR(vemba::disc_K(R, p.x, p.y, p.z, late), want, 1e-11 * want);
  }
  // A short interval long after the last arrival has mean 0; K does not move.
  EXPECT_EQ(vemba::rect_dK(a, b, 1, 2, 3, late, late + 0.03), 0);
  EXPECT_EQ(vemba::disc_dK(R, 1, 2, 3, late, late + 0.03), 0);
  // Before the first arrival K is 0.
  EXPECT_EQ(vemba::rect_K(a, b, 1, 2, 3, 2.9), 0);
  EXPECT_EQ(vemba::disc_K(R, 1, 2, 3, 2.9), 0);
  EXPECT_EQ(vemba::line_K(a, 1, 1, 2, 2, 2.8), 0);
}

// Seen from a point of the rim in the disc's plane, a path up to L reaches the half of the circle
// of radius L that lies in the disc (the rim straight at that scale): K = kScale pi L. Behind the
// point the rays leave the disc at once; rounding used to hide that, their shares jumped between
// all and nothing, and the quadrature split towards 2^40 pieces (a fuzzer's finding, at a tiny
// interval and a point a subnormal step off the axis of symmetry).
TEST(ExactSir, APointOnTheRimInThePlaneSeesHalfASmallCircle) {
  for (double L : {1e-6, 0x1.74000000bffffp-1008})
    for (double x : {0.0, 0x1.040001164e634p-1017}) {
      const double want = kScale * kPi * L;
      EXPECT_NEAR(vemba::disc_dK(1, x, -1, 0, -L, L), want, 1e-5 * want) << L << " " << x;
    }
}

// The toolbox's cell sums (the point model): a column summed up to sample k, times DT, is the
// cells' K at t_k + DT/2, and at fine cells it approaches the exact K; the whole column's sum
// approaches the late K closer still (no arrival-time rounding left in it).
TEST(ExactSir, CellSumsConvergeToTheExactK) {
  testing_calls::CellModelScope point(vemba::CellModel::Point);
  const double a = 10, b = 6, dt = 0.02, delay = 0;
  const int nt = 1000;
  const std::vector<double> pts = {0, 2, 8, 0, 1, 5, 20, 5, 10};
  const auto worst_of = [&](const std::string& name, double dx, double dy, bool line) {
    Inputs in = line ? Inputs(pts, {a}, {dx, dy, dt, double(nt)}, {delay}, {1, kCp, 0})
                     : Inputs(pts, {a, b}, {dx, dy, dt, double(nt)}, {delay}, {1, kCp, 0});
    const std::vector<double> h = run_ok(name, in);
    double worst = 0;
    for (int j = 0; j < 3; ++j) {
      const double x = pts[j], y = pts[3 + j], z = pts[6 + j];
      const auto K = [&](double t) {
        const double L = kC * t;
        return line ? vemba::line_K(a, dy, x, y, z, L) : vemba::rect_K(a, b, x, y, z, L);
      };
      const double total = K(1e6);
      double sum = 0;
      for (int i = 0; i < nt; ++i) {
        sum += h[std::size_t(j) * nt + i] * dt;
        worst = std::max(worst, std::fabs(sum - K(delay + (i + 0.5) * dt)) / total);
      }
      EXPECT_NEAR(sum, total, 1e-4 * total) << name << " point " << j;
    }
    return worst;
  };
  const double rect_coarse = worst_of("vembarect", 0.05, 0.05, false);
  const double rect_fine = worst_of("vembarect", 0.01, 0.01, false);
  EXPECT_LT(rect_fine, 1e-3);
  EXPECT_LT(rect_fine, 0.5 * rect_coarse);
  const double line_coarse = worst_of("vembaline", 0.01, 0.2, true);
  const double line_fine = worst_of("vembaline", 0.0005, 0.2, true);
  EXPECT_LT(line_fine, 1e-3);
  EXPECT_LT(line_fine, 0.5 * line_coarse);
}

}  // namespace
