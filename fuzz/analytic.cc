// The closed-form pistons anrect, ancirc and anscirc, and vemba_att, which shares their layout
// ([dt nt], one output, no error level, no twin) and their checks: their entries of the table and
// what they are held to.
//
// anrect, ancirc, anscirc and vemba_att fail with the exact text of the first wrong count or
// argument (anscirc's trapezoid count a scalar, finite, and at least 1 once truncated, NaN as 0),
// print nothing, and otherwise never fail but by an interrupt; they give an nt x no real double
// matrix (0 x no when nt < 1); on ordinary arguments (finite points, z > 0 for the closed forms, dt
// and cp positive, every value 0 or of a magnitude within 1e-100 .. 1e100, alpha within 0 .. 1e6)
// the closed forms give no sample that is not a number, and each of vemba_att's columns sums to 1
// within 1e-9 when nt >= 1.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz.h"

namespace fuzz {

std::vector<Entry> analytic_entries() {
  return {
      // The closed forms and vemba_att, appended after the arrays so that the entries before
      // them keep their bytes: exactly their argument count, at most one output, no error level
      // and no twin.
      {29,
       {"anrect",
        nullptr,
        Family::AnRect,
        {P::Points, P::AnSides, P::Timing, P::Delay, P::AnMaterial},
        1,
        "anrect requires 5 input arguments!",
        "Too many output arguments for anrect!",
        "Argument 2 must be a two element vector!",
        "",
        ""}},
      {30,
       {"ancirc",
        nullptr,
        Family::AnCirc,
        {P::Points, P::AnRadius, P::Timing, P::Delay, P::AnMaterial},
        1,
        "ancirc requires 5 input arguments!",
        "Too many output arguments for ancirc!",
        kScalar2,
        "",
        ""}},
      {31,
       {"anscirc",
        nullptr,
        Family::AnSCirc,
        {P::Points, P::AnRadius, P::Timing, P::Delay, P::AnMaterial, P::Intervals},
        1,
        "anscirc requires 6 input arguments!",
        "Too many output arguments for anscirc!",
        kScalar2,
        "",
        ""}},
      {32,
       {"vemba_att",
        nullptr,
        Family::Att,
        {P::Points, P::Timing, P::Delay, P::AttMedium},
        1,
        "vemba_att requires 4 input arguments!",
        "vemba_att requires one output argument!",
        "",
        "",
        ""}},
  };
}

// --- The closed forms and vemba_att.

namespace {

// A value of ordinary size: 0, or a magnitude between 1e-100 and 1e100 (huge or tiny ones
// overflow or underflow in the products of the formulas).
bool moderate(double d) { return d == 0 || (std::fabs(d) >= 1e-100 && std::fabs(d) <= 1e100); }
bool ordinary_positive(double d) { return d > 0 && moderate(d); }

// Finite points of moderate coordinates (z > 0 for the closed forms), moderate delays, and
// dt and cp ordinary and positive.
bool ordinary_call(const Plugin& p, const std::vector<Arg>& a) {
  const bool att = p.family == Family::Att;
  const std::size_t no = a[0].rows();
  for (std::size_t k = 0; k < a[0].count(); ++k)
    if (!moderate(a[0].re[k]) || (!att && k >= 2 * no && !(a[0].re[k] > 0))) return false;
  const std::size_t t = static_cast<std::size_t>(p.at(Pos::Timing));
  if (!ordinary_positive(a[t].re[0])) return false;
  for (double d : a[t + 1].re)
    if (!moderate(d)) return false;
  if (att) {
    // cp ordinary, alpha of attenuation, 0 .. 1e6.
    const std::vector<double>& m = a[3].re;
    return ordinary_positive(m[0]) && m[1] >= 0 && m[1] <= 1e6;
  }
  for (double d : a[1].re)
    if (!moderate(d)) return false;
  const std::vector<double>& m = a[4].re;
  return moderate(m[0]) && ordinary_positive(m[1]);
}

}  // namespace

// A call of a closed form or of vemba_att: nothing printed, valid arguments refused only by an
// interrupt, an nt x no real double matrix (0 x no for nt < 1); for ordinary arguments no sample
// of a closed form that is not a number, and vemba_att's columns each summing to 1.
void check_analytic(const Input& x, const Verdict& v, const Outcome& o) {
  const standalone::Call& c = o.call;
  check_common(x, v, c);
  const Plugin& p = *x.plugin;
  if (!c.console.empty()) broken(std::string(p.name) + " printed \"" + escaped(c.console) + "\"");
  if (v.kind == Verdict::Invalid) return;
  if (c.failed) {
    if (c.error != kCtrlC) broken("valid arguments refused: \"" + escaped(c.error) + "\"");
    return;
  }
  const mxArray* h = c.out[0].get();
  if (!h) broken("a successful call without its matrix");
  if (!mxIsDouble(h) || mxIsComplex(h) || mxIsSparse(h) || mxGetNumberOfDimensions(h) != 2)
    broken("the matrix is no real double matrix");
  const std::vector<Arg>& a = x.args;
  const std::size_t no = a[0].rows();
  const std::int64_t nt = expected_rows(a[static_cast<std::size_t>(p.at(Pos::Timing))].re[1]);
  if (static_cast<std::int64_t>(mxGetM(h)) != nt || mxGetN(h) != no)
    broken("the matrix is " + std::to_string(mxGetM(h)) + " x " + std::to_string(mxGetN(h)) +
           ", not " + std::to_string(nt) + " x " + std::to_string(no));
  if (v.kind != Verdict::Valid || nt < 1 || !ordinary_call(p, a)) return;
  const double* got = mxGetPr(h);
  const std::size_t rows = static_cast<std::size_t>(nt);
  for (std::size_t i = 0; i < no; ++i) {
    const double* col = got + i * rows;
    if (p.family == Family::Att) {
      long double sum = 0;
      for (std::size_t k = 0; k < rows; ++k) sum += col[k];
      if (!(std::fabs(static_cast<double>(sum) - 1) <= 1e-9))
        broken("column " + std::to_string(i) + " of vemba_att sums to " +
               std::to_string(static_cast<double>(sum)) + ", not 1");
      continue;
    }
    for (std::size_t k = 0; k < rows; ++k)
      if (std::isnan(col[k]))
        broken("sample " + std::to_string(k) + " of point " + std::to_string(i) + " of " + p.name +
               " is not a number");
  }
}

}  // namespace fuzz
