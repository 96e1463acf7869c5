// The attenuated cells of one observation point summed as one spectrum.
//
// A cell at distance r (mm) landing at sample it with amplitude A adds the pulse whose bin i is
// (atten.h)
//   A exp(-r kappa_i) exp(-2 pi j i it / nt),
//   kappa_i = a f_i + j (a / pi^2) w_i ln(w_ref / w_i)   (per mm; kappa_0 = 0, bin 0 is A),
// the same kappa for every cell. The pulses add linearly, so the column of a point is the
// inverse DFT of the sum of its cells' bins. With the cells cut into bands of distance, band b
// around r_b, and s = (r - r_b) / H for a fixed length H of the call,
//   exp(-r kappa) = exp(-r_b kappa) sum_k s^k g_k,   g_k = (-kappa H)^k / k!,
// so the band's bins are exp(-r_b kappa_i) sum_k g_k(i) M_k(i), M_k being the DFT of the band's
// histogram over sample indices of A s^k: the delay is the DFT's own root of unity, circular as
// the pulse's. Each term costs one forward real transform per band (the sum formed from the last
// term down, Horner's way: T = M_k + T (-kappa H) / (k + 1)), the point one inverse.
//
// Truncated after K terms, with x = max_i |kappa_i| H max |s|, each bin i >= 1 of a band is off by
// at most
//   sum |A| |exp(-r_b kappa_i)| x^K / K! / (1 - x / (K + 1)),
// and each sample by at most the largest bin error (the inverse averages the bins; bin 0 is the
// sum of A, exactly). The bands and the term count are chosen before the cells from a box holding
// them, for a bound below tol times the sum of |A|; the bound that holds is formed afterwards
// from the cells' own largest |s|. The samples of a column add up to the sum of A, so nt times
// its largest sample is at least that: for amplitudes of one sign, tol = 0.25e-10 / nt keeps the
// column within a quarter of 1e-10 of its largest sample.
//
// The call's shared tables (kappa, the transforms' plans) are made once, by the first worker that
// needs them, and shared by the workers; each worker has an AttGather of its own, whose bands hold
// rows only for the samples their cells reach.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "cell_form.h"
#include "isa.h"

namespace vemba {

// Rows of the histograms hold up to ATT_MAX_VECTORS * 4 doubles: the terms and the sum of |A|.
constexpr int ATT_MAX_VECTORS = 8;
constexpr int ATT_MAX_TERMS = 4 * ATT_MAX_VECTORS - 1;

// x^K / K! / (1 - x / (K + 1)): the error of the exponential series after K terms anywhere in
// |z| <= x (infinite from x = K + 1 on, and for x not a number).
double att_remainder(double x, int K);
// The least K whose remainder at x is at most tol, at most ATT_MAX_TERMS.
int att_terms(double x, double tol);

// What a call's attenuated cells share: the medium's kappa, the terms' factor -kappa H, the step
// from one band to the next, and the transforms' plans.
class AttModel {
 public:
  // budget: bytes of histograms a worker may hold at once (more bands take more passes).
  AttModel(double alpha, double dt, std::int32_t nt, std::size_t budget);
  ~AttModel();
  AttModel(const AttModel&) = delete;
  AttModel& operator=(const AttModel&) = delete;

 private:
  friend class AttGather;
  std::int32_t nt_, bins_;  // bins 0 .. nt / 2
  std::vector<double> kr_, ki_;
  double kappa_max_;          // max |kappa_i|
  double H_;                  // the band half-width at which kappa_max H = 1 (mm)
  std::vector<double> c_;     // -kappa_i H, real and imaginary parts at 2 i
  std::vector<double> step_;  // exp(-2 H kappa_i), from one band to the next, at 2 i
  std::size_t budget_;
  void* forward_;  // real to complex, nt samples
  void* inverse_;  // complex to real
};

// A call's AttModel, made by the first worker whose point needs it (a call without points makes
// none): shared by the workers, safe from any of them.
class AttModelOnce {
 public:
  AttModelOnce(double alpha, double dt, std::int32_t nt, std::size_t budget)
      : alpha_(alpha), dt_(dt), nt_(nt < 1 ? 1 : nt), budget_(budget) {}
  const AttModel& get();
  std::int32_t nt() const { return nt_; }

 private:
  std::once_flag once_;
  std::unique_ptr<const AttModel> model_;
  double alpha_, dt_;
  std::int32_t nt_;
  std::size_t budget_;
};

// The tolerance, relative to the sum of |A|, that keeps a column of nt samples and amplitudes of
// one sign within a quarter of 1e-10 of its largest sample.
inline double att_first_tolerance(std::int32_t nt) { return 0.25e-10 / nt; }

// One worker's histograms and spectrum. Copies start empty (scratch of their own).
class AttGather {
 public:
  AttGather() = default;
  // isa: the instruction set of the products of spectra (every set gives the same bits).
  explicit AttGather(std::shared_ptr<AttModelOnce> source, Isa isa = best_isa())
      : source_(std::move(source)), isa_(isa) {}
  AttGather(const AttGather& o) : source_(o.source_), isa_(o.isa_) {}
  AttGather& operator=(const AttGather&) = delete;
  ~AttGather();

  // A point whose cells lie at distances lo .. hi (mm): bands and term count for a truncation
  // bound of tol times the sum of |A| (or terms terms, when above 0). Returns the number of
  // passes over the cells (the bands that fit the budget at once are gathered in one pass).
  int plan(double lo, double hi, double tol, int terms = 0);
  // The cells of pass p go to the returned rows (the loops add into them).
  AttCells* start(int p);
  // Turns the bands of the pass into the point's spectrum; false when interrupted.
  bool transform();
  // Adds the inverse of the spectrum into h (nt samples) and returns the truncation bound of
  // every sample.
  double finish(double* h);
  // The terms the last plan transforms (its rows may hold more).
  int terms() const { return terms_; }
  // The terms that bring the last point's bound to tol times its mass, for the largest |s| its
  // cells had (the same cells run again have it again).
  int terms_for(double tol) const;
  // The last point's sum over its bands of their sum of |A| times their largest attenuation
  // factor |exp(-r_b kappa_i)|, i >= 1: its bound is that times the series' remainder.
  double mass() const { return mass_; }

 private:
  // The rows of a band for the samples lo .. hi - 1, zero where no cell was added.
  struct Window {
    std::vector<double> rows;
    std::int32_t lo = 0, hi = 0;
  };
  static void grow(AttCells& cells, std::size_t band, std::int32_t it);
  void clear_rows();
  std::shared_ptr<AttModelOnce> source_;
  const AttModel* m_ = nullptr;
  Isa isa_ = Isa::Scalar;
  AttCells cells_{};
  int bands_ = 0, slots_ = 0, terms_ = 0;
  double mass_ = 0;  // sum over the bands of their sum of |A| times their largest |exp(-r_b kappa)|
  bool dirty_ = false;
  std::vector<Window> windows_;
  std::vector<double*> row_of_;
  std::vector<std::int32_t> wlo_, whi_, lo_, hi_;
  double* in_ = nullptr;        // nt samples of one term
  double* out_ = nullptr;       // its bins
  double* sum_ = nullptr;       // one band's bins
  double* factor_ = nullptr;    // exp(-r_b kappa_i) of the band
  double* spectrum_ = nullptr;  // the point's bins
  double* time_ = nullptr;      // the inverse
};

}  // namespace vemba
