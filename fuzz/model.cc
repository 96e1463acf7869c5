// The model folder's apodization window vemba_apodwin and process-wide cell model setting
// vemba_cellmodel: their entries of the table and what they are held to (vemba_att, of the same
// folder, is judged with the closed forms in analytic.cc, whose layout and checks it shares).
//
// vemba_apodwin fails with the exact text of the first wrong argument and otherwise gives an n x 1
// column with the bits of the window formula of its help text.
//
// vemba_cellmodel fails with the exact text of the first wrong count or argument (a model name
// read as an option text: exact, up to a NUL, fewer than 56 characters) and leaves the
// environment as it was; otherwise it prints nothing, writes the model named (if any) into
// VEMBA_CELL_MODEL, and gives the model in force before the call as a text row (what the
// environment read as: "footprint" or "exact" for exactly those, "point" for anything else or
// nothing) when an output is asked for or no argument is given, and no output otherwise. The
// fuzzer puts its own environment back after each such call, so that every other call runs
// under the model it is judged by.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz.h"
#include "standalone.h"

namespace fuzz {

// The keywords of vemba_cellmodel's argument.
const std::vector<std::string> kCellModels{"point", "footprint", "exact"};

std::vector<Entry> model_entries() {
  return {
      // The window, numbered among the single elements (after the focused pistons).
      {10,
       {"vemba_apodwin",
        nullptr,
        Family::Window,
        {P::Window, P::Samples, P::Param},
        1,
        "vemba_apodwin requires three input arguments!",
        "vemba_apodwin requires one output argument!",
        "",
        "",
        ""}},
      // The process-wide cell model, appended after the signal plug-ins: no argument or one, at
      // most one output.
      {41,
       {"vemba_cellmodel",
        nullptr,
        Family::CellModel,
        {P::CellModelName},
        1,
        "vemba_cellmodel takes at most one input argument!",
        "vemba_cellmodel requires at most one output argument!",
        "",
        "",
        ""}},
  };
}

// --- vemba_apodwin.

namespace {

// Weight i of n as the help text writes it, at x_i = (0.5 - i/n) * 2.
double window_weight(Window w, std::int64_t i, std::int64_t n, double p) {
  const double x = (0.5 - static_cast<double>(i) / static_cast<double>(n)) * 2;
  switch (w) {
    case Window::Triangle:
      return 1 - std::fabs(x);
    case Window::Gauss:
      return std::exp(-(p * (x * x)));
    case Window::Raised:
      return std::cos(M_PI * std::fabs(x)) + p;
    case Window::Simply:
      return 1 - x * x;
    case Window::Clamped:
      return (1 - x * x) * (1 - std::fabs(x));
    default:
      return 0;
  }
}

}  // namespace

// A window call: nothing printed, valid arguments never refused, an n x 1 column of the formula's
// bits ("off" all zeros).
void check_window(const Input& x, const Verdict& v, const Outcome& o) {
  const standalone::Call& c = o.call;
  check_common(x, v, c);
  if (!c.console.empty()) broken("vemba_apodwin printed \"" + escaped(c.console) + "\"");
  if (v.kind == Verdict::Invalid) return;
  if (c.failed) {
    if (v.kind == Verdict::Valid) broken("valid arguments refused: \"" + escaped(c.error) + "\"");
    return;
  }
  const mxArray* w = c.out[0].get();
  if (!w) broken("a successful call without its window");
  if (!mxIsDouble(w) || mxIsComplex(w) || mxIsSparse(w) || mxGetNumberOfDimensions(w) != 2)
    broken("the window is no real double matrix");
  if (static_cast<std::int64_t>(mxGetM(w)) != v.samples || mxGetN(w) != 1)
    broken("the window is " + std::to_string(mxGetM(w)) + " x " + std::to_string(mxGetN(w)) +
           ", not " + std::to_string(v.samples) + " x 1");
  if (v.kind != Verdict::Valid) return;
  const double p = x.args[2].re[0];
  const double* got = mxGetPr(w);
  for (std::int64_t i = 0; i < v.samples; ++i) {
    const double expected = window_weight(v.window, i, v.samples, p);
    if (!same_bits_or_nan(got[i], expected))
      broken("weight " + std::to_string(i) + " of " + std::to_string(v.samples) + " is " +
             std::to_string(got[i]) + ", the formula gives " + std::to_string(expected));
  }
}

// --- vemba_cellmodel.

namespace {

const char kCellModelVariable[] = "VEMBA_CELL_MODEL";
// The environments a call starts from (bits 5-7 of h1): unset, each model, and texts that read
// as "point".
const char* const kPriorModels[] = {nullptr,     "point",      "footprint",      "",
                                    "Footprint", "footprint ", "pointfootprint", "x"};

// The model an argument names as the entry reads it, or "": a character array of fewer than 56
// characters (the option buffer), up to its first NUL, exactly "point", "footprint" or "exact".
std::string named_model(const Arg& a) {
  if (!a.is_char() || a.count() >= 56) return "";
  const std::string s = a.text.substr(0, a.text.find('\0'));
  return s == "point" || s == "footprint" || s == "exact" ? s : "";
}

}  // namespace

// A call of vemba_cellmodel from a chosen environment: refusals with their exact texts and the
// environment as it was; otherwise the previous model as a 1 x n text when one is asked for or
// nothing is given (and no output else), the new model's name in the environment, and nothing
// printed. The fuzzer's own environment is put back afterwards, so that the SIR calls that
// follow run under the model they are judged by.
void run_cellmodel(const Input& x) {
  const Plugin& p = *x.plugin;
  const char* own = std::getenv(kCellModelVariable);
  const std::string own_value = own ? own : "";
  const bool own_set = own != nullptr;
  const char* prior = kPriorModels[x.prior];
  if (prior)
    setenv(kCellModelVariable, prior, 1);
  else
    unsetenv(kCellModelVariable);
  const std::string old =
      prior && (std::strcmp(prior, "footprint") == 0 || std::strcmp(prior, "exact") == 0) ? prior
                                                                                          : "point";

  Verdict v;
  std::string after = prior ? prior : "(unset)";
  const std::size_t nrhs = x.args.size();
  if (nrhs > 1) {
    v.kind = Verdict::Invalid;
    v.message = p.in_msg;
  } else if (x.nlhs > p.max_out) {
    v.kind = Verdict::Invalid;
    v.message = p.out_msg;
  } else if (nrhs == 1 && !x.args[0].is_char()) {
    v.kind = Verdict::Invalid;
    v.message = "Argument 1 must be a string";
  } else if (nrhs == 1) {
    const std::string m = named_model(x.args[0]);
    if (m.empty()) {
      v.kind = Verdict::Invalid;
      v.message = "Unknown cell model! (point, footprint or exact)";
    } else {
      after = m;
    }
  }
  std::vector<const Arg*> args;
  for (const Arg& a : x.args) args.push_back(&a);
  const Outcome o = run(p.name, x.nlhs, args);
  const char* now = std::getenv(kCellModelVariable);
  const std::string now_value = now ? now : "(unset)";
  if (own_set)
    setenv(kCellModelVariable, own_value.c_str(), 1);
  else
    unsetenv(kCellModelVariable);

  const standalone::Call& c = o.call;
  check_common(x, v, c);
  if (!c.console.empty()) broken("vemba_cellmodel printed \"" + escaped(c.console) + "\"");
  if (now_value != after)
    broken("vemba_cellmodel left the environment at \"" + escaped(now_value) + "\", not \"" +
           escaped(after) + "\"");
  if (v.kind == Verdict::Invalid) return;
  if (c.failed) broken("valid arguments refused: \"" + escaped(c.error) + "\"");
  const mxArray* m = c.out[0].get();
  if (x.nlhs == 0 && nrhs == 1) {
    if (m) broken("a setting call without outputs gave one");
    return;
  }
  if (!m || !mxIsChar(m) || mxGetM(m) != 1 || text_of_array(m) != old)
    broken("vemba_cellmodel did not give the previous model \"" + old + "\"");
}

}  // namespace fuzz
