// The single elements: the flat pistons vembarect, vembacirc and vembaline, the focused pistons
// vembarect_f and vembacirc_f, the spherical caps vembasphere_f and vembasphere_d and the
// cylinders vembacylind_f and vembacylind_d, each with its threaded _p twin: their entries of the
// table, their texts and their lossless model (its loops over the cells, which the arrays' model
// visits too, are in surfaces.h).
//
// Each call is held to what every SIR call is held to (driver.cc); on the compared inputs a
// lossless call gives the bits and the warnings of the model computed here cell by cell for its
// family (a cap's cells with their corner heights, areas and facing and shadow rules; a
// cylinder's rows in arc angle with their visibility).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "fuzz.h"
#include "surfaces.h"

namespace fuzz {
namespace {

const char kSidesFinite[] = "Argument 2 must hold finite piston sides!";
const char kSidesTooFine[] =
    "Argument 3 holds cell sizes dx and dy too small for the piston sides!";
const char kRadiusFinite[] = "Argument 2 must hold a finite radius!";
const char kRadiusTooFine[] = "Argument 3 holds cell sizes dx and dy too small for the radius!";
const char kCapShape[] = "Argument 2 must be a vector of length 2!";
const char kCapFinite[] = "Argument 2 must hold a finite radius and radius of curvature!";
const char kCylFinite[] = "Argument 2 must hold a finite size and radius!";
const char kCylTooFine[] = "Argument 3 holds cell sizes dx and dy too small for the cylinder!";
const char kChordF[] =
    "Error in vembacylind_f: the y-size, b, must be less than the diameter 2R!\n";
const char kChordD[] =
    "Error in vembacylind_d: the y-size, b, must be less than the diameter 2R!\n";

}  // namespace

std::vector<Entry> single_entries() {
  return {
      {0,
       {"vembarect",
        "vembarect_p",
        Family::Rect,
        {P::Points, P::Sides, P::Sampling, P::Delay, P::Material, P::Level},
        2,
        "vembarect requires 5 or 6 input arguments!",
        "Too many output arguments for vembarect !",
        "Argument 2 must be a vector of length 2!",
        kSidesFinite,
        kSidesTooFine}},
      {1,
       {"vembarect_p",
        "vembarect",
        Family::Rect,
        {P::Points, P::Sides, P::Sampling, P::Delay, P::Material, P::Cpus, P::Level},
        2,
        "vembarect_p requires 6 or 7 input arguments!",
        "Too many output arguments for vembarect_p !",
        "Argument 2 must be a vector of length 2!",
        kSidesFinite,
        kSidesTooFine}},
      {2,
       {"vembacirc",
        "vembacirc_p",
        Family::Disc,
        {P::Points, P::Radius, P::Sampling, P::Delay, P::Material, P::Level},
        2,
        "vembacirc requires 5 or 6 input arguments!",
        "Too many output arguments for vembacirc!",
        kScalar2,
        kRadiusFinite,
        kRadiusTooFine}},
      {3,
       {"vembacirc_p",
        "vembacirc",
        Family::Disc,
        {P::Points, P::Radius, P::Sampling, P::Delay, P::Material, P::Cpus, P::Level},
        2,
        "vembacirc_p requires 6 or 7 input arguments!",
        "Too many output arguments for vembacirc_p!",
        kScalar2,
        kRadiusFinite,
        kRadiusTooFine}},
      {4,
       {"vembaline",
        "vembaline_p",
        Family::Line,
        {P::Points, P::Length, P::Sampling, P::Delay, P::Material, P::Level},
        2,
        "vembaline requires 5 or 6 input arguments!",
        "Too many output arguments for vembaline!",
        kScalar2,
        "Argument 2 must hold a finite length!",
        "Argument 3 holds a cell size dx too small for the line length!"}},
      {5,
       {"vembaline_p",
        "vembaline",
        Family::Line,
        {P::Points, P::Length, P::Sampling, P::Delay, P::Material, P::Cpus, P::Level},
        2,
        "vembaline_p requires 6 or 7 input arguments!",
        "Too many output arguments for vembaline_p!",
        kScalar2,
        "Argument 2 must hold a finite length!",
        "Argument 3 holds a cell size dx too small for the line length!"}},
      {6,
       {"vembarect_f",
        "vembarect_f_p",
        Family::RectF,
        {P::Points, P::Sides, P::Sampling, P::Delay, P::Material, P::Method, P::Focal, P::Level},
        2,
        "vembarect_f requires 7 or 8 input arguments!",
        "Too many output arguments for vembarect_f!",
        "Argument 2 must be a 2 element vector!",
        kSidesFinite,
        kSidesTooFine}},
      // The threaded focused twins name their serial plug-in in some count texts.
      {7,
       {"vembarect_f_p",
        "vembarect_f",
        Family::RectF,
        {P::Points, P::Sides, P::Sampling, P::Delay, P::Material, P::Method, P::Focal, P::Cpus,
         P::Level},
        2,
        "vembarect_f_p requires 8 or 9 input arguments!",
        "Too many output arguments for vembarect_f!",
        "Argument 2 must be a 2 element vector!",
        kSidesFinite,
        kSidesTooFine}},
      {8,
       {"vembacirc_f",
        "vembacirc_f_p",
        Family::DiscF,
        {P::Points, P::Radius, P::Sampling, P::Delay, P::Material, P::Method, P::Focal, P::Level},
        2,
        "vembacirc_f requires 7 or 8 input arguments!",
        "Too many output arguments for vembacirc_f!",
        kScalar2,
        kRadiusFinite,
        kRadiusTooFine}},
      {9,
       {"vembacirc_f_p",
        "vembacirc_f",
        Family::DiscF,
        {P::Points, P::Radius, P::Sampling, P::Delay, P::Material, P::Method, P::Focal, P::Cpus,
         P::Level},
        2,
        "vembacirc_f requires 8 or 9 input arguments!",
        "Too many output arguments for vembacirc_f!",
        kScalar2,
        kRadiusFinite,
        kRadiusTooFine}},
      // (10 is vemba_apodwin, model.cc.)
      {11,
       {"vembasphere_f",
        "vembasphere_f_p",
        Family::SphereF,
        {P::Points, P::Cap, P::Sampling, P::Delay, P::Material, P::Level},
        2,
        "vembasphere_f requires 5 or 6 input arguments!",
        "Too many output arguments for vembasphere_f!",
        kCapShape,
        kCapFinite,
        kRadiusTooFine}},
      // With a "d" before the name in its output-count text.
      {12,
       {"vembasphere_d",
        "vembasphere_d_p",
        Family::SphereD,
        {P::Points, P::Cap, P::Sampling, P::Delay, P::Material, P::Level},
        2,
        "vembasphere_d requires 5 or 6 input arguments!",
        "Too many output arguments for dvembasphere_d!",
        kCapShape,
        kCapFinite,
        kRadiusTooFine}},
      // The threaded caps name themselves in the unknown-level text.
      {13,
       {"vembasphere_f_p",
        "vembasphere_f",
        Family::SphereF,
        {P::Points, P::Cap, P::Sampling, P::Delay, P::Material, P::Cpus, P::Level},
        2,
        "vembasphere_f_p requires 6 or 7 input arguments!",
        "Too many output arguments for vembasphere_f_p!",
        kCapShape,
        kCapFinite,
        kRadiusTooFine,
        "vembasphere_f_p: Unknown error level!"}},
      {14,
       {"vembasphere_d_p",
        "vembasphere_d",
        Family::SphereD,
        {P::Points, P::Cap, P::Sampling, P::Delay, P::Material, P::Cpus, P::Level},
        2,
        "vembasphere_d_p requires 6 or 7 input arguments!",
        "Too many output arguments for vembasphere_d_p!",
        kCapShape,
        kCapFinite,
        kRadiusTooFine,
        "vembasphere_d_p: Unknown error level!"}},
      // Blanks before "!" in three of the four output-count texts; the threaded cylinders' chord
      // texts name the serial plug-in.
      {15,
       {"vembacylind_f",
        "vembacylind_f_p",
        Family::CylindF,
        {P::Points, P::Cylinder, P::Sampling, P::Delay, P::Material, P::Level},
        2,
        "vembacylind_f requires 5 or 6 input arguments!",
        "Too many output arguments for vembacylind_f !",
        kCylShape,
        kCylFinite,
        kCylTooFine,
        kUnknownLevel,
        kChordF}},
      {16,
       {"vembacylind_d",
        "vembacylind_d_p",
        Family::CylindD,
        {P::Points, P::Cylinder, P::Sampling, P::Delay, P::Material, P::Level},
        2,
        "vembacylind_d requires 5 or 6 input arguments!",
        "Too many output arguments for vembacylind_d!",
        kCylShape,
        kCylFinite,
        kCylTooFine,
        kUnknownLevel,
        kChordD}},
      {17,
       {"vembacylind_f_p",
        "vembacylind_f",
        Family::CylindF,
        {P::Points, P::Cylinder, P::Sampling, P::Delay, P::Material, P::Cpus, P::Level},
        2,
        "vembacylind_f_p requires 6 or 7 input arguments!",
        "Too many output arguments for vembacylind_f_p !",
        kCylShape,
        kCylFinite,
        kCylTooFine,
        kUnknownLevel,
        kChordF}},
      {18,
       {"vembacylind_d_p",
        "vembacylind_d",
        Family::CylindD,
        {P::Points, P::Cylinder, P::Sampling, P::Delay, P::Material, P::Cpus, P::Level},
        2,
        "vembacylind_d_p requires 6 or 7 input arguments!",
        "Too many output arguments for vembacylind_d_p !",
        kCylShape,
        kCylFinite,
        kCylTooFine,
        kUnknownLevel,
        kChordD}},
  };
}

// --- The lossless model computed here, cell by cell, as the help texts state it.

namespace {

// The focusing delay (us) of the cell at (xs, ys) for the method (index into kMethods), with the
// reference lengths A, B and D.
double focusing_delay(int method, double F, double xs, double ys, double A, double B, double D,
                      double cp) {
  switch (method) {
    case 1:  // x
      return (std::sqrt(A * A + F * F) - std::sqrt(xs * xs + F * F)) * 1000 / cp;
    case 2:  // y
      return (std::sqrt(B * B + F * F) - std::sqrt(ys * ys + F * F)) * 1000 / cp;
    case 3:  // xy
      return (std::sqrt(D * D + F * F) - std::sqrt(xs * xs + ys * ys + F * F)) * 1000 / cp;
    case 4:  // x+y
      return (std::sqrt(D * D + F * F) -
              (std::sqrt(xs * xs + F * F) + std::sqrt(ys * ys + F * F))) *
             1000 / cp;
    default:  // off
      return 0;
  }
}

}  // namespace

// A single element's model: for every point, every cell of its surface in order, its sample
// rounded to even from its time of flight (and focusing delay) and its amplitude added there, or
// its offset kept when the sample lies out of bounds.
Model single_model(const Input& x, const Verdict& verdict) {
  const Plugin& p = *x.plugin;
  const std::vector<Arg>& a = x.args;
  const std::size_t no = a[0].rows();
  const double* pts = a[0].re.data();
  const std::vector<double>& g = a[1].re;
  const double dx = a[2].re[0], dy = a[2].re[1], dt = a[2].re[2];
  const std::int64_t nt = count_of(a[2].re[3]);
  const std::size_t rows = static_cast<std::size_t>(std::max<std::int64_t>(nt, 0));
  const double v = a[4].re[0], cp = a[4].re[1];
  const bool focused = p.focused();
  const int method = focused ? verdict.focus : 0;
  const double F = focused ? a[6].re[0] : 0;
  // The reference lengths: a, b and sqrt(a^2 + b^2) for the rectangle, R, R and R for the disc.
  double A = g[0], B = g[0], D = g[0];
  if (p.family == Family::RectF) {
    B = g[1];
    D = std::sqrt(g[0] * g[0] + g[1] * g[1]);
  }
  const double pi = M_PI;
  Model m;
  m.h.assign(rows * no, 0.0);
  for (std::size_t i = 0; i < no; ++i) {
    const double px = pts[i], py = pts[no + i], pz = pts[2 * no + i];
    const double delay = a[3].count() == 1 ? a[3].re[0] : a[3].re[i];
    double* h = m.h.data() + i * rows;
    if (p.cap() || p.cylinder()) {
      for_each_curved_cell(p.family, g, dx, dy, v, px, py, pz, [&](double r, double n) {
        const double t = std::nearbyint((r * 1000 / cp - delay) / dt);
        const double amp = n / (2 * pi * r) / dt * 1000;
        if (t >= 0 && t < static_cast<double>(nt))
          h[static_cast<std::size_t>(t)] += amp;
        else
          m.offsets.push_back(offset_of(t, nt));
      });
      continue;
    }
    for_each_cell(p.family, g, dx, dy, [&](double xs, double ys) {
      // The focused pistons sum z^2 before (y - ys)^2.
      const double r = focused ? std::sqrt((px - xs) * (px - xs) + pz * pz + (py - ys) * (py - ys))
                               : std::sqrt((px - xs) * (px - xs) + (py - ys) * (py - ys) + pz * pz);
      double u = r * 1000 / cp - delay;
      if (method != 0) u = u + focusing_delay(method, F, xs, ys, A, B, D, cp);
      const double t = std::nearbyint(u / dt);
      const double amp = (dx * dy * v) / (2 * pi * r) / dt * 1000;
      if (t >= 0 && t < static_cast<double>(nt))
        h[static_cast<std::size_t>(t)] += amp;
      else
        m.offsets.push_back(offset_of(t, nt));
    });
  }
  return m;
}

}  // namespace fuzz
