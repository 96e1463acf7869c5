// Per-channel pulse-echo RF of point scatterers (vemba_pulse_echo and its threaded twin).
//
// Column e of transmit t is the sum over the scatterers s, in their order, of
//   A(s) * (w * h_tx(s, t) * h_rx(e, s)),
// h_tx the transmitting array's SIR at the scatterer for the transmit's delays and weights,
// h_rx receiving element e's SIR there, w the wavelet (or, in pressure units, its scaled third
// central difference). Every SIR comes from the array kernel (arrays.h) over a window that holds
// its arrivals (windows.h) and is kept only where it is not zero; the pairs are convolved and
// added at their offsets into Q, the echoes before the wavelet. The scatterers are taken in
// blocks of ECHO_BLOCK: once a block is in Q, each column of Q is convolved with the wavelet and
// added to RF, and Q is cleared. So RF is the sum, block by block in order, of what a call with
// each block alone gives: the same bits for any number of threads, and for calls on parts of
// the scatterers cut at blocks and added in order.
//
// Lossless SIRs are short, and their pairs are convolved in the time domain. Attenuated ones
// have tails without end: every transmit SIR is then formed over one window for the whole call,
// every receive SIR over another, and the pairs are multiplied as spectra (FFTW), Q held as
// spectra and the wavelet applied there too.
#pragma once

#include <cstddef>
#include <cstdint>

#include "aperture.h"
#include "cell_model.h"
#include "host.h"

namespace vemba {

constexpr std::int32_t ECHO_BLOCK = 4096;
// Bytes of SIRs (or their spectra) held at a time, for at least one scatterer.
constexpr std::size_t ECHO_SIR_BUDGET = std::size_t(32) << 20;

struct EchoCall {
  const double* s = nullptr;  // ns x 3 scatterers, column-major
  std::int32_t ns = 0;
  const double* a = nullptr;  // amplitudes, or null for 1
  Aperture tx, rx;
  Firing fire;
  double dx = 0, dy = 0, dt = 0;
  double v = 1, cp = 0, alpha = 0, rho = 1000;
  const double* wavelet = nullptr;
  std::int32_t nw = 0;
  bool window = false;  // the caller's [T0 NT]
  double t0 = 0;
  std::int32_t nt = 0;
  bool pressure = false;
  CellModel cells = CellModel::Point;
};

// Arguments 1 to 13, tested in order with the plug-in's texts.
EchoCall read_echo(const mxArray* const prhs[]);
// WINDOW at window_pos and UNITS after it (1-based positions), when nrhs reaches them.
void read_echo_options(int nrhs, const mxArray* const prhs[], int window_pos, EchoCall& c);

// RF into plhs[0] and, when nlhs is 2, T0 into plhs[1]; on the calling thread (cpus 0) or on
// min(cpus, ...) workers that take the work as it comes.
void pulse_echo(int nlhs, mxArray* plhs[], const EchoCall& c, std::int32_t cpus);

}  // namespace vemba
