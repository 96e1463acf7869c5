## S = ref_sir_integral (KIND, P, GEOMETRY, V)
##
## The whole time integral of the SIR at the point P = [x y z] (mm), in (m/s) us, so that it
## compares with sum(h) * DT of a column h (m/s) sampled at DT (us): by the Rayleigh integral
## h(t) = int dS delta(t - s/c) / (2 pi s), int h dt = V int dS / (2 pi s), a static surface
## integral that integral2 evaluates without any time variable. KIND and GEOMETRY (mm):
##   "rect"    [A B]        the flat rectangle of anrect and vembarect,
##   "circ"    R            the flat disc of ancirc and vembacirc,
##   "cap"     [R RCURV]    the concave cap of vembasphere_f, over its outline disc with the
##                          area element rho drho dpsi * RCURV / sqrt(RCURV^2 - rho^2),
##   "cylind"  [A B R]      the concave cylinder of vembacylind_f, over x and the arc angle.
## Every part of the surface is taken as facing the point.

function S = ref_sir_integral (kind, p, geometry, v)
  x = p(1); y = p(2); z = p(3);
  tol = {"AbsTol", 1e-14, "RelTol", 1e-12};
  switch (kind)
    case "rect"
      A = geometry(1); B = geometry(2);
      f = @(u, w) 1 ./ (2*pi * sqrt ((u - x) .^ 2 + (w - y) .^ 2 + z^2));
      S = integral2 (f, -A/2, A/2, -B/2, B/2, tol{:});
    case "circ"
      R = geometry(1);
      f = @(r, psi) r ./ (2*pi * sqrt ((r .* cos (psi) - x) .^ 2 + (r .* sin (psi) - y) .^ 2 + z^2));
      S = integral2 (f, 0, R, 0, 2*pi, tol{:});
    case "cap"
      R = geometry(1); Rc = geometry(2);
      zs = @(r) Rc - sqrt (Rc^2 - r .^ 2);
      f = @(r, psi) r * Rc ./ sqrt (Rc^2 - r .^ 2) ...
                    ./ (2*pi * sqrt ((r .* cos (psi) - x) .^ 2 + (r .* sin (psi) - y) .^ 2
                                     + (z - zs (r)) .^ 2));
      S = integral2 (f, 0, R, 0, 2*pi, tol{:});
    case "cylind"
      A = geometry(1); B = geometry(2); R = geometry(3);
      phimax = asin (B / (2*R));
      f = @(u, phi) R ./ (2*pi * sqrt ((u - x) .^ 2 + (R * sin (phi) - y) .^ 2
                                      + (z - R + R * cos (phi)) .^ 2));
      S = integral2 (f, -A/2, A/2, -phimax, phimax, tol{:});
    otherwise
      error ("ref_sir_integral: unknown surface %s", kind);
  endswitch
  S = v * 1000 * S;
endfunction
