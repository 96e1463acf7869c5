// The arrays: the arrays of rectangles, discs and cylinders vemba_arr_rect, vemba_arr_circ,
// vemba_arr_cylind_f and vemba_arr_cylind_d, and the annular array vemba_arr_annu, each with its
// threaded _p twin: their entries of the table, their texts, their lossless models and the
// element laws (focusing, steering and apodization) that bfsum_arr shares.
//
// Each call is held to what every SIR call is held to (driver.cc); on the compared inputs a
// lossless call gives the bits and the warnings of the model computed here for its family (an
// array's elements each with its focusing and steering delay and weight, its cells in a column
// of their own added in element order; the annular array's discs, its rings as their differences
// moved trunc(w / dt) + 1 samples by their delay w, every sample that lands in the column kept,
// and weighted). A lossless call of one element at the origin with every method "off" is also
// held to the single element: a cylinder array to the bits of vembacylind_f or vembacylind_d, the
// annular array with one radius to vembacirc's SIR one sample later (to within 1e-9 of the
// column's largest sample).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz.h"
#include "surfaces.h"

namespace fuzz {
namespace {

const char kElementSidesFinite[] = "Argument 2 must hold finite element sides!";
const char kElementRadiusFinite[] = "Argument 2 must hold a finite element radius!";
const char kElementCylFinite[] = "Argument 2 must hold a finite element size and radius!";
const char kElementsTooFine[] = "Argument 4 holds cell sizes dx and dy too small for the elements!";
const char kArrChordF[] =
    "Error in vemba_arr_cylind_f: the y-size, b, must be less than the diameter 2R!";
const char kArrChordD[] =
    "Error in vemba_arr_cylind_d: the y-width, b, must be less than the diameter 2R!";
const char kRadiiShape[] = "Argument 2 must a vector (number of array elements)";
const char kAnnularPointsMsg[] =
    "Argument 1 to vemba_arr_annu must be a (number of observation points) x 3 matrix!";
const char kCentres2[] = "Argument 3  must a (number of array elements) x 3 matrix!";
const ArrayTexts kRectTexts{kCentres2, "Argument 8  must be a scalar!",
                            "Unknown beamsteering method!",
                            "Argument 10 must be a vector of length 2!", "Unknown apodization!"};
const ArrayTexts kCircTexts{"Argument 3 must a (number of array elements) x 3 matrix!",
                            "Argument 8 to must be a scalar!", "Unknown beamsteering method!",
                            "Argument 10 must be a vector of length 2!",
                            "Unknown apodization method!"};
const ArrayTexts kCylindFTexts{
    kCentres2, "Argument 8 must be a scalar!", "Unknown beamsteering method!",
    "Argument 10  must be a vector of length 2!", "Unknown apodization method!"};
const ArrayTexts kCylindDTexts{
    kCentres2, "Argument 8 must be a scalar!", "Unknown beamsteering  method!",
    "Argument 10 must be a vector of length 2!", "Unknown apodization method!"};
const ArrayTexts kCylindPTexts = kCylindFTexts;
const ArrayTexts kAnnularTexts{nullptr, "Argument 7 must be a scalar!", nullptr, nullptr,
                               "Unknown apodization method!"};

// The arguments of an element array with the element geometry at position 2.
std::vector<Pos> array_args(Pos geometry, bool threaded) {
  std::vector<Pos> a{P::Points,   geometry,     P::Centres,      P::Sampling, P::Delay,
                     P::Material, P::ArrMethod, P::ElementFocal, P::Steer,    P::Angles,
                     P::Apod,     P::Weights,   P::ApodParam};
  if (threaded) a.push_back(P::Cpus);
  a.push_back(P::Level);
  return a;
}
std::vector<Pos> annular_args(bool threaded) {
  std::vector<Pos> a{P::Points,     P::Radii,        P::Sampling, P::Delay,   P::Material,
                     P::AnnuMethod, P::ElementFocal, P::Apod,     P::Weights, P::ApodParam};
  if (threaded) a.push_back(P::Cpus);
  a.push_back(P::Level);
  return a;
}

}  // namespace

std::vector<Entry> array_entries() {
  return {
      // The arrays: 13 arguments (14 threaded) and the error level. Their count texts name each
      // plug-in; argument 3's text has two blanks after the 3 but for the discs, argument 8's
      // has two blanks for the rectangles and a stray "to" for the discs; a blank before "!" in
      // the discs' output-count texts; the convex serial cylinder's steering text has two blanks,
      // the concave and the threaded cylinders' angle texts two. The cylinders' chord texts name
      // the serial plug-in and end without a newline.
      {19,
       {"vemba_arr_rect", "vemba_arr_rect_p", Family::ArrRect, array_args(P::Sides, false), 2,
        "vemba_arr_rect requires 13 or 14 input arguments!",
        "Too many output arguments for vemba_arr_rect!", "Argument 2 must be a vector of length 2!",
        kElementSidesFinite, kElementsTooFine, kUnknownLevel, nullptr, kPointsMsg, &kRectTexts}},
      {20,
       {"vemba_arr_rect_p", "vemba_arr_rect", Family::ArrRect, array_args(P::Sides, true), 2,
        "vemba_arr_rect_p requires 14 or 15 input arguments!",
        "Too many output arguments for vemba_arr_rect_p!",
        "Argument 2 must be a vector of length 2!", kElementSidesFinite, kElementsTooFine,
        kUnknownLevel, nullptr, kPointsMsg, &kRectTexts}},
      {21,
       {"vemba_arr_circ", "vemba_arr_circ_p", Family::ArrCirc, array_args(P::Radius, false), 2,
        "vemba_arr_circ requires 13 or 14 input arguments!",
        "Too many output arguments for vemba_arr_circ !", kScalar2, kElementRadiusFinite,
        kElementsTooFine, kUnknownLevel, nullptr, kPointsMsg, &kCircTexts}},
      {22,
       {"vemba_arr_circ_p", "vemba_arr_circ", Family::ArrCirc, array_args(P::Radius, true), 2,
        "vemba_arr_circ_p requires 14 or 15 input arguments!",
        "Too many output arguments for vemba_arr_circ_p !", kScalar2, kElementRadiusFinite,
        kElementsTooFine, kUnknownLevel, nullptr, kPointsMsg, &kCircTexts}},
      {23,
       {"vemba_arr_cylind_f", "vemba_arr_cylind_f_p", Family::ArrCylindF,
        array_args(P::Cylinder, false), 2, "vemba_arr_cylind_f requires 13 or 14 input arguments!",
        "Too many output arguments for vemba_arr_cylind_f!", kCylShape, kElementCylFinite,
        kElementsTooFine, kUnknownLevel, kArrChordF, kPointsMsg, &kCylindFTexts}},
      {24,
       {"vemba_arr_cylind_d", "vemba_arr_cylind_d_p", Family::ArrCylindD,
        array_args(P::Cylinder, false), 2, "vemba_arr_cylind_d requires 13 or 14 input arguments!",
        "Too many output arguments for vemba_arr_cylind_d!", kCylShape, kElementCylFinite,
        kElementsTooFine, kUnknownLevel, kArrChordD, kPointsMsg, &kCylindDTexts}},
      {25,
       {"vemba_arr_cylind_f_p", "vemba_arr_cylind_f", Family::ArrCylindF,
        array_args(P::Cylinder, true), 2, "vemba_arr_cylind_f_p requires 14 or 15 input arguments!",
        "Too many output arguments for vemba_arr_cylind_f_p!", kCylShape, kElementCylFinite,
        kElementsTooFine, kUnknownLevel, kArrChordF, kPointsMsg, &kCylindPTexts}},
      {26,
       {"vemba_arr_cylind_d_p", "vemba_arr_cylind_d", Family::ArrCylindD,
        array_args(P::Cylinder, true), 2, "vemba_arr_cylind_d_p requires 14 or 15 input arguments!",
        "Too many output arguments for vemba_arr_cylind_d_p!", kCylShape, kElementCylFinite,
        kElementsTooFine, kUnknownLevel, kArrChordD, kPointsMsg, &kCylindPTexts}},
      // The annular array: 10 arguments (11 threaded) and the error level; argument 1's text
      // names the serial plug-in in both.
      {27,
       {"vemba_arr_annu", "vemba_arr_annu_p", Family::Annular, annular_args(false), 2,
        "vemba_arr_annu requires 10 or 11 input arguments!",
        "Too many output arguments for vemba_arr_annu!", kRadiiShape,
        "Argument 2 must hold finite radii!",
        "Argument 3 holds cell sizes dx and dy too small for the radii!", kUnknownLevel, nullptr,
        kAnnularPointsMsg, &kAnnularTexts}},
      {28,
       {"vemba_arr_annu_p", "vemba_arr_annu", Family::Annular, annular_args(true), 2,
        "vemba_arr_annu_p requires 11 or 12 input arguments!",
        "Too many output arguments for vemba_arr_annu_p!", kRadiiShape,
        "Argument 2 must hold finite radii!",
        "Argument 3 holds cell sizes dx and dy too small for the radii!", kUnknownLevel, nullptr,
        kAnnularPointsMsg, &kAnnularTexts}},
  };
}

// --- The lossless models of the arrays, as the help texts state them.

// The extent of the n element centres at cx and cy (see Extent).
Extent extent_of(const double* cx, const double* cy, std::size_t n) {
  Extent e;
  if (n > 0) {
    e.xmax = std::fabs(cx[0]);
    e.ymax = std::fabs(cy[0]);
    for (std::size_t i = 1; i < n; ++i) {
      if (std::fabs(cx[i]) > e.xmax) e.xmax = std::fabs(cx[i]);
      if (std::fabs(cy[i]) > e.ymax) e.ymax = std::fabs(cy[i]);
    }
  }
  e.rmax = std::sqrt(e.ymax * e.ymax + e.xmax * e.xmax);
  return e;
}

// Element i's focusing and steering delays and weight, centred at (xc, yc), by the laws of the
// help texts; "off" leaves each as it was (0, 0 and 1 before the first element).
void element_laws(const Laws& l, std::size_t i, double xc, double yc, double& focus, double& steer,
                  double& weight) {
  const double pi = 4 * std::atan(1.0);
  const double F = l.F, cp = l.cp, xmax = l.e.xmax, ymax = l.e.ymax, rmax = l.e.rmax;
  switch (l.focus) {
    case 1:  // x
      focus = (std::sqrt(xmax * xmax + F * F) - std::sqrt(xc * xc + F * F)) * 1000 / cp;
      break;
    case 2:  // y
      focus = (std::sqrt(ymax * ymax + F * F) - std::sqrt(yc * yc + F * F)) * 1000 / cp;
      break;
    case 3:  // xy
      focus = (std::sqrt(rmax * rmax + F * F) - std::sqrt(xc * xc + yc * yc + F * F)) * 1000 / cp;
      break;
    case 4:  // x+y: one reference term
      focus = (std::sqrt(rmax * rmax + F * F) -
               (std::sqrt(xc * xc + F * F) + std::sqrt(yc * yc + F * F))) *
              1000 / cp;
      break;
    case 5:  // ud
      focus = l.delays[i];
      break;
    default:
      break;
  }
  const double sx = std::sin(l.theta * (pi / 180)), sy = std::sin(l.phi * (pi / 180));
  switch (l.steer) {
    case 1:
      steer = (sx * xmax + sx * xc) * 1000 / cp;
      break;
    case 2:
      steer = (sy * ymax + sy * yc) * 1000 / cp;
      break;
    case 3:
      steer = (sy * ymax + sy * yc) * 1000 / cp + (sx * xmax + sx * xc) * 1000 / cp;
      break;
    default:
      break;
  }
  const double r = std::sqrt(xc * xc + yc * yc), R = rmax, pa = l.p;
  switch (l.apod) {
    case 1:  // ud
      weight = l.weights[i];
      break;
    case 2:  // triangle
      weight = 1 - std::fabs(r) / R;
      break;
    case 3:  // gauss
      weight = std::exp(-(pa * (r * r) / (R * R)));
      break;
    case 4:  // raised
      weight = std::cos(pi * r / R) + pa;
      break;
    case 5:  // simply
      weight = 1 - (r * r) / (R * R);
      break;
    case 6:  // clamped: the second factor divides by R^2
      weight = (1 - (r * r) / (R * R)) * (1 - r / (R * R));
      break;
    default:
      break;
  }
}

Laws laws_of(const Input& x, const Verdict& verdict) {
  const std::vector<Arg>& a = x.args;
  const std::size_t n = a[2].rows();
  Laws laws;
  laws.focus = verdict.focus;
  laws.steer = verdict.steer;
  laws.apod = verdict.apod;
  // Without elements a "ud" delay vector is empty.
  laws.F = a[7].re.empty() ? 0 : a[7].re[0];
  laws.delays = a[7].re.data();
  laws.theta = a[9].re[0];
  laws.phi = a[9].re[1];
  laws.weights = a[11].re.data();
  laws.p = a[12].re[0];
  laws.cp = a[5].re[1];
  laws.e = extent_of(a[2].re.data(), a[2].re.data() + n, n);
  return laws;
}

// The element arrays, as their help texts state them: for every point, every element in order
// with its focusing delay, steering delay and weight (the methods' laws with the extent xmax,
// ymax, rmax of all the centres), its cells in a column of their own, moved by the two delays
// added together and scaled by the weight, then added to the point's column.
Model array_model(const Input& x, const Verdict& verdict) {
  const Plugin& p = *x.plugin;
  const std::vector<Arg>& a = x.args;
  const std::size_t no = a[0].rows();
  const double* pts = a[0].re.data();
  const std::vector<double>& g = a[1].re;
  const std::size_t n = a[2].rows();
  const double* cx = a[2].re.data();
  const double* cy = cx + n;
  const double* cz = cy + n;
  const double dx = a[3].re[0], dy = a[3].re[1], dt = a[3].re[2];
  const std::int64_t nt = count_of(a[3].re[3]);
  const std::size_t rows = static_cast<std::size_t>(std::max<std::int64_t>(nt, 0));
  const double v = a[5].re[0], cp = a[5].re[1];
  const double two_pi = 2 * (4 * std::atan(1.0));
  const Laws laws = laws_of(x, verdict);
  Model m;
  m.h.assign(rows * no, 0.0);
  // Without points there is no column to model (and the element's column of an enormous nt
  // would not fit).
  if (no == 0) return m;
  std::vector<double> column(rows);
  for (std::size_t i = 0; i < no; ++i) {
    const double px = pts[i], py = pts[no + i], pz = pts[2 * no + i];
    const double delay = a[4].count() == 1 ? a[4].re[0] : a[4].re[i];
    double* h = m.h.data() + i * rows;
    // "off" writes nothing: these stand for it.
    double focus = 0, steer = 0, weight = 1;
    for (std::size_t e = 0; e < n; ++e) {
      const double xc = cx[e], yc = cy[e], zc = cz[e];
      element_laws(laws, e, xc, yc, focus, steer, weight);
      std::fill(column.begin(), column.end(), 0.0);
      const double shift = focus + steer;
      const auto land = [&](double d, double strength) {
        double u = d * 1000 / cp - delay;
        u = u + shift;
        const double t = std::nearbyint(u / dt);
        const double amp = strength / (two_pi * d) / dt * 1000;
        if (t >= 0 && t < static_cast<double>(nt))
          column[static_cast<std::size_t>(t)] += amp;
        else
          m.offsets.push_back(offset_of(t, nt));
      };
      if (p.arr_cylinder()) {
        // Moved by xc along x and zc along z; yc plays no part.
        for_each_curved_cell(p.family, g, dx, dy, v, px, py, pz, land, xc, zc, weight);
      } else {
        // Flat cells, (x - xs)^2 and (z - zc)^2 summed before (y - ys)^2; the discs lie in
        // z = 0 whatever zc holds.
        const double dz = p.family == Family::ArrRect ? pz - zc : pz;
        const double strength = (v * weight) * (dx * dy);
        const auto flat = [&](double xs, double ys) {
          land(std::sqrt((px - xs) * (px - xs) + dz * dz + (py - ys) * (py - ys)), strength);
        };
        if (p.family == Family::ArrRect) {
          const double ha = g[0] / 2, hb = g[1] / 2;
          for (double ys = yc - hb + dy / 2; ys <= yc + hb; ys += dy)
            for (double xs = xc - ha + dx / 2; xs <= xc + ha; xs += dx) flat(xs, ys);
        } else {
          const double R0 = g[0];
          for (double ys = yc - R0 + dy / 2; ys <= yc + R0; ys += dy) {
            const double xh = std::sqrt(R0 * R0 - (yc - ys) * (yc - ys));
            for (double xs = xc - xh + dx / 2; xs <= xc + xh; xs += dx) flat(xs, ys);
          }
        }
      }
      for (std::size_t k = 0; k < rows; ++k) h[k] += column[k];
    }
  }
  return m;
}

// The annular array, as its help text states it: for every point the SIR of a full disc for
// every radius (the first one only when it is not 0), each element's ring as the difference of
// two discs (the first one the centre disc), moved trunc(w / dt) + 1 samples later by its
// focusing delay w, cut to the column, scaled by its weight and added in element order.
Model annular_model(const Input& x, const Verdict& verdict) {
  const std::vector<Arg>& a = x.args;
  const std::size_t no = a[0].rows();
  const double* pts = a[0].re.data();
  const std::vector<double>& radii = a[1].re;
  const std::size_t n = radii.size();
  const double dx = a[2].re[0], dy = a[2].re[1], dt = a[2].re[2];
  const std::int64_t nt = count_of(a[2].re[3]);
  const std::size_t rows = static_cast<std::size_t>(std::max<std::int64_t>(nt, 0));
  const double v = a[4].re[0], cp = a[4].re[1];
  const double F = a[6].re.empty() ? 0 : a[6].re[0], pa = a[9].re[0];
  const double pi = 4 * std::atan(1.0), two_pi = 2 * pi;
  Model m;
  m.h.assign(rows * no, 0.0);
  // Without points there is no column to model (and the discs' columns of an enormous nt would
  // not fit).
  if (n == 0 || no == 0) return m;
  const std::size_t elements = (n + 1) / 2;
  const auto mean = [&](std::size_t j) {
    return j == 0 ? radii[0] * 0.5 : (radii[2 * j - 1] + radii[2 * j]) * 0.5;
  };
  const double Aref = mean(elements - 1);
  std::vector<double> discs(rows * n);
  for (std::size_t i = 0; i < no; ++i) {
    const double px = pts[i], py = pts[no + i], pz = pts[2 * no + i];
    const double delay = a[3].count() == 1 ? a[3].re[0] : a[3].re[i];
    double* h = m.h.data() + i * rows;
    std::fill(discs.begin(), discs.end(), 0.0);
    for (std::size_t d = 0; d < n; ++d) {
      if (d == 0 && radii[0] == 0) continue;
      double* column = discs.data() + d * rows;
      const double strength = (v * 1) * (dx * dy);
      for_each_cell(Family::Disc, {radii[d]}, dx, dy, [&](double xs, double ys) {
        const double r = std::sqrt((px - xs) * (px - xs) + pz * pz + (py - ys) * (py - ys));
        const double t = std::nearbyint((r * 1000 / cp - delay) / dt);
        const double amp = strength / (two_pi * r) / dt * 1000;
        if (t >= 0 && t < static_cast<double>(nt))
          column[static_cast<std::size_t>(t)] += amp;
        else
          m.offsets.push_back(offset_of(t, nt));
      });
    }
    double weight = 1;
    for (std::size_t j = 0; j < elements; ++j) {
      const double A = mean(j);
      double w = 0;
      if (verdict.focus == 1)
        w = (std::sqrt(Aref * Aref + F * F) - std::sqrt(A * A + F * F)) * 1000 / cp;
      else if (verdict.focus == 2)
        w = a[6].re[j];
      switch (verdict.apod) {
        case 1:
          weight = a[8].re[j];
          break;
        case 2:
          weight = 1 - std::fabs(A) / Aref;
          break;
        case 3:
          weight = std::exp(-(A * pa * A) / (Aref * Aref));
          break;
        case 4:
          weight = std::cos(pi * A / Aref) + pa;
          break;
        case 5:
          weight = 1 - A * A / (Aref * Aref);
          break;
        case 6: {
          const double q = 1 - A * A / (Aref * Aref);
          weight = q * q;
          break;
        }
        default:
          break;
      }
      // Every sample of the ring that lands in 0 .. nt - 1 is kept, the others dropped.
      const double shift = std::trunc(w / dt);
      const double lowest = -static_cast<double>(rows);
      if (!(shift >= lowest && shift < static_cast<double>(rows))) continue;
      const std::int64_t s = static_cast<std::int64_t>(shift) + 1;
      const std::int64_t end = static_cast<std::int64_t>(rows);
      const double* outer = discs.data() + (j == 0 ? 0 : 2 * j) * rows;
      const double* inner = j == 0 ? nullptr : discs.data() + (2 * j - 1) * rows;
      for (std::int64_t k = std::max<std::int64_t>(0, s); k < std::min(end, end + s); ++k) {
        const std::size_t from = static_cast<std::size_t>(k - s);
        const double ring = inner ? outer[from] - inner[from] : outer[from];
        h[k] = h[k] + weight * ring;
      }
    }
  }
  return m;
}

// One element at the origin with every method "off" is the single element, both at the ignore
// level: a cylinder array gives the bits and the error value of vembacylind_f or vembacylind_d,
// the annular array with the one radius R the SIR of vembacirc's disc of R one sample later, its
// last sample dropped, to within 1e-9 of the column's largest sample (the discs sum the squared
// distance in another order).
void single_check(const Input& x, const Verdict& v) {
  const Plugin& p = *x.plugin;
  if (!p.arr_cylinder() && !p.annular()) return;
  if (v.elements != 1 || v.focus != 0 || v.apod != 0) return;
  if (p.arr_cylinder()) {
    const std::vector<double>& c = x.args[2].re;
    if (v.steer != 0 || c[0] != 0 || c[1] != 0 || c[2] != 0) return;
  }
  const std::size_t s = static_cast<std::size_t>(p.at(Pos::Sampling));
  const Arg ignore = text_arg("ignore");
  const Plugin& q = plugin_named(p.annular()                      ? "vembacirc"
                                 : p.family == Family::ArrCylindF ? "vembacylind_f"
                                                                  : "vembacylind_d");
  std::vector<const Arg*> one{&x.args[0],     &x.args[1],     &x.args[s],
                              &x.args[s + 1], &x.args[s + 2], &ignore};
  Input as_one;
  as_one.plugin = &q;
  as_one.nlhs = 2;
  for (const Arg* a : one) as_one.args.push_back(a->description());
  if (judge(as_one).kind != Verdict::Valid) return;
  std::vector<const Arg*> all;
  for (std::size_t k = 0; k < p.required(); ++k) all.push_back(&x.args[k]);
  all.push_back(&ignore);
  const Outcome o = run(p.name, 2, all);
  if (o.call.failed && o.call.error == kCtrlC) return;
  const Outcome r = run(q.name, 2, one);
  if (r.call.failed && r.call.error == kCtrlC) return;
  const std::string pair = std::string(p.name) + " and " + q.name;
  if (o.call.failed || r.call.failed) broken(pair + ": a valid call failed at the ignore level");
  const mxArray* h = o.call.out[0].get();
  const mxArray* g = r.call.out[0].get();
  const std::size_t nt = mxGetM(h), no = mxGetN(h);
  if (mxGetM(g) != nt || mxGetN(g) != no) broken(pair + " differ in size");
  if (p.arr_cylinder()) {
    if (!same_outputs(o.call, r.call)) broken(pair + " give different bits");
    return;
  }
  const double* a = mxGetPr(h);
  const double* b = mxGetPr(g);
  for (std::size_t i = 0; i < no; ++i) {
    const double* col = a + i * nt;
    const double* disc = b + i * nt;
    double scale = 0;
    for (std::size_t k = 0; k < nt; ++k) {
      if (!std::isfinite(col[k]) || !std::isfinite(disc[k])) return;
      scale = std::max({scale, std::fabs(col[k]), std::fabs(disc[k])});
    }
    for (std::size_t k = 0; k < nt; ++k) {
      const double later = k == 0 ? 0 : disc[k - 1];
      if (std::fabs(col[k] - later) > 1e-9 * scale)
        broken(pair + ": sample " + std::to_string(k) + " of point " + std::to_string(i) + " is " +
               std::to_string(col[k]) + ", the disc one sample later " + std::to_string(later));
    }
  }
}

}  // namespace fuzz
