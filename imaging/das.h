// Delay-and-sum beamforming of channel data (vemba_das and its threaded twin).
//
// For an image point p, each transmit t reaches p at t_tx (the transmit law's time, measured as
// vemba_txlaw's delays are: from the transmitting aperture's centre, when the wave passes it),
// and the echo reaches receiving element e at tau = t_tx + |p - r_e| * 1000 / cp. The image is
// the sum, transmit by transmit and element by element in order, of the element's receive weight
// (its own weight times the aperture window at p's depth) times the column's value at tau,
// interpolated between samples. Every point is formed by one thread alone, so the image is the
// same for any number of threads and any share of the points among them.
#pragma once

#include <cstdint>

#include "array.h"
#include "host.h"
#include "transmit_laws.h"

namespace vemba {

enum class DasWindow { Boxcar, Hann, Tukey };
enum class DasInterp { Linear, Cubic };

struct DasCall {
  const double* re = nullptr;  // NT x E x T channel data
  const double* im = nullptr;  // its imaginary part, or null
  std::int32_t nt = 0, E = 0, T = 0;
  double t0 = 0, dt = 0;
  const double* rx = nullptr;  // E x 3 receiving element centres
  ElementCentres tx{nullptr, nullptr, nullptr, 0};
  Transmits law;
  double cp = 0;
  const double* points = nullptr;  // no x 3 image points
  std::int32_t no = 0;
  double fnum = 0;
  DasWindow window = DasWindow::Boxcar;
  double alpha = 0.5;
  const double* weights = nullptr;  // E receive weights, or null for 1
  const double* apod = nullptr;     // N transmit weights, or null for 1
  bool each = false;                // one image per transmit
  DasInterp interp = DasInterp::Linear;
  double f0 = 0;  // demodulation frequency of baseband IQ, MHz
  double origin[3] = {0, 0, 0};  // the transmitting aperture's centre
};

// Arguments 1 to 8, tested in order with the plug-in's texts.
DasCall read_das(const mxArray* const prhs[]);
// The options from position first (1-based) to nrhs, then the transmitting aperture's centre.
void read_das_options(int nrhs, const mxArray* const prhs[], int first, DasCall& c);

// The image into plhs[0]: on the calling thread (cpus 0) or on min(cpus, ...) workers taking
// chunks of points as they come.
void das(mxArray* plhs[], const DasCall& c, std::int32_t cpus);

}  // namespace vemba
