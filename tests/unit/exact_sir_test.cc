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
