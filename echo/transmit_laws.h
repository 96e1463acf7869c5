// Transmit laws measured from the aperture: for every transmit, the firing delay (us) and the
// weight of each element of an array, for a focused wave, a plane wave, a wave diverging from a
// virtual source, or one element alone. vemba_txlaw returns them; the pulse-echo plug-ins and
// the beamformers take the same delays, so every one of them computes them here.
//
// The aperture is the set of elements whose weight is not 0; its centre O is the plain mean of
// their centres. Time 0 is the instant at which the transmitted wave passes O, and a positive
// delay fires an element later. Lengths in mm, cp in m/s, delays in us: a distance d takes
// d * 1000 / cp. With the element centre c_i:
//   focus      tau_i = (|F - O| - |F - c_i|) * 1000 / cp     the waves meet at F at |F - O|
//   plane      tau_i = ((c_i - O) . n) * 1000 / cp           n the unit vector of the wave
//   diverging  tau_i = (|c_i - V| - |O - V|) * 1000 / cp     V the virtual source
//   single     tau_i = 0, and only the firing element keeps its weight
#pragma once

#include <cstddef>
#include <cstdint>

#include "array.h"
#include "host.h"

namespace vemba {

enum class TransmitLaw { Focus, Plane, Diverging, Single };

// The transmits of a call, as the host stores their parameters (column-major):
//   Focus, Diverging   count x 3 points (focal points, virtual sources), mm;
//   Plane              count x columns angles, degrees: THETA, and PHI when columns is 2;
//   Single             count element numbers, 1-based, or null for every element in turn.
struct Transmits {
  TransmitLaw law = TransmitLaw::Focus;
  const double* par = nullptr;
  std::int32_t count = 0;
  std::int32_t columns = 3;
};

// The centre O of the aperture of weights w (n of them; null for all 1): the mean of the centres
// of the elements whose weight is not 0, written into o. Returns false, o untouched, when no
// element has a non-zero weight.
bool aperture_centre(const ElementCentres& c, const double* w, double o[3]);

// The unit vector of a plane wave turned by theta from the z axis toward +x and by phi toward +y
// (degrees, multiplied by pi / 180): [sin(theta), sin(phi), sqrt(1 - sin(theta)^2 - sin(phi)^2)].
// Returns false, n untouched, when the squares of the sines add up to more than 1.
bool plane_direction(double theta, double phi, double n[3]);

// The delays of one transmit of a focus, plane or diverging law for the aperture centre o, into
// tau[0 .. c.n - 1]: q is the focal point, the unit vector n or the virtual source.
void transmit_delays(TransmitLaw law, const ElementCentres& c, const double o[3], const double q[3],
                     double cp, double* tau);

// The c.n x t.count delays (tau) and weights (w, left alone when null) of every transmit,
// column-major, for the element weights weights (null for all 1), the same in every transmit.
// The arguments are taken as checked: finite centres and weights, the aperture not empty (but
// for Single), angles with a direction, element numbers from 1 to c.n.
void transmit_laws(const ElementCentres& c, const Transmits& t, double cp, const double* weights,
                   double* tau, double* w);

// Whether all count values are finite.
bool all_finite_values(const double* v, std::size_t count);

// The law's name at pos (1-based): "Argument <pos> must be a string", then "Unknown transmit law!
// (focus, plane, diverging or single)".
TransmitLaw read_transmit_law(const mxArray* a, int pos);

// The law's parameters at pos for n elements, checked in the words of vemba_txlaw's argument 3
// ("Argument <pos> must be a (number of transmits) x 3 matrix of points!" ...).
Transmits read_transmits(const mxArray* a, int pos, TransmitLaw law, std::int32_t n);

}  // namespace vemba
