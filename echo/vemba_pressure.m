% VEMBA_PRESSURE  Pressure and pulse-echo field from spatial impulse responses.
%
%  [P, T0] = vemba_pressure(H, V, [DT RHO], DELAY)
%  [P, T0] = vemba_pressure(H, V, [DT RHO CP], DELAY, HRX)
%
%  Pressure from spatial impulse responses: the pressure that a surface moving
%  with the velocity V emits at each observation point, or (given HRX) the
%  two-way pulse-echo field of a point scatterer there. H is any SIR matrix of
%  the toolbox computed with the normal velocity 1 m/s (its columns are in m/s),
%  such as vembarect's or vemba_arr_rect's.
%
%  Emitted pressure (four inputs)
%    p(t) = RHO * d/dt (v * h)(t),   Pa,
%  for the velocity v (m/s) and the SIR h (m/s) of each column, * the
%  convolution in time. With the samples v_0 .. v_(NV-1) of V at the times 0,
%  DT, ... (v zero outside them), the derivative is taken by central
%  differences, Dv_k = (v_(k+1) - v_(k-1)) / 2 for k = -1 .. NV, so that
%    P(m, n) = RHO * sum over k of Dv_k * H(m - k, n)
%  (the DT of the difference cancels the DT of the convolution's sum), in Pa:
%  NT + NV + 1 samples per column, the first at DELAY - DT. (Here the samples
%  are counted from 0 at DELAY, H zero outside its NT: m = -1 .. NT + NV - 1.)
%
%  Two-way field (five inputs)
%    p(t) = RHO / (2 CP^2) * d^3/dt^3 (v * h_tx * h_rx)(t),
%  the pulse-echo equation for a point scatterer at each observation point,
%  transmitted with the SIR h_tx (column n of H) and received with h_rx
%  (column n of HRX). The third derivative is the central difference
%    D3v_k = (v_(k+2) - 2 v_(k+1) + 2 v_(k-1) - v_(k-2)) / 2
%  for k = -2 .. NV + 1, and the two convolutions are sums, so that
%    P(:, n) = RHO / (2 CP^2) / (DT * 1e-6) * (D3v * H(:, n) * HRX(:, n)),
%  NV + NT + NTRX + 2 samples per column, the first at DELAY - 2 DT. The unit is
%  Pa/m: times a scatterer's strength in m^3 (its volume times its contrast,
%  drho/rho - 2 dc/c) it gives the pressure integrated over the receiving
%  surface, in N (Pa m^2).
%
%  Inputs
%    H          NT x no matrix of SIRs (m/s), one column per observation point.
%    V          NV samples of the surface velocity (m/s), any vector shape, the
%               first at t = 0; for the two-way field, the velocity convolved
%               with the receiver's own (dimensionless) impulse response.
%    [DT RHO]   sampling period DT (us, of H, HRX and V alike) and density
%               RHO (kg/m^3);
%    [DT RHO CP]  with the sound speed CP (m/s) for the two-way field.
%    DELAY      time of the first sample of H, us: one value, or one per column
%               (any vector shape; [] too when there are no columns); for the
%               two-way field the sum of the first times of H and HRX.
%    HRX        NTRX x no matrix of receiving SIRs (m/s), as many columns as H;
%               or a single column, used for every column of H (H may be one
%               column for every HRX column).
%    Every number is read from a double matrix (of a complex one only the real
%    part).
%
%  Outputs
%    P          pressure, Pa (four inputs) or Pa/m (five inputs); one column per
%               column of H (of HRX when H is a single column). Its NT + NV + 1
%               (NV + NT + NTRX + 2) rows follow the sizes in every case: zeros
%               when H, V or HRX has no samples (a single row for NT = NV = 0),
%               no columns when there are none.
%    T0         time of the first sample of each column of P, us: DELAY - DT or
%               DELAY - 2 DT, with DELAY's shape.
%
%  Errors
%    Octave shows each text after the name: "error: vemba_pressure: <text>".
%    Each error has an identifier vemba:vemba_pressure:<kind>
%    (help vemba lists the kinds).
%      "vemba_pressure requires 4 or 5 input arguments!"
%      "Too many output arguments for vemba_pressure!"   more than two outputs.
%      "Argument N must be a double matrix!"   argument N of another class.
%      "Argument 2 must be a vector!"   V with more than one row and more than
%                 one column.
%      "Argument 3 must be a vector of length 2!"   four inputs.
%      "Argument 3 must be a vector of length 3!"   five inputs.
%      "Argument 3 must hold a positive finite sampling period DT (not
%       subnormal)!"
%      "Argument 3 must hold a positive finite density RHO!"
%      "Argument 3 must hold a positive finite sound speed CP!"
%      "Argument 4 must be a scalar or a vector with a length equal to the
%       number of columns!"
%      "Argument 5 must have one column or as many columns as argument 1!"
%      "The result would have more than 2147483647 rows or columns!"
%
%  Ctrl-C
%    Ctrl-C stops a running call, after the column in progress, with the error
%    "CTRL-C pressed!"; no P is returned.
%
%  Example
%    % on-axis pressure of a 5 mm radius piston moving with a 2-cycle 5 MHz
%    % burst
%    dt = 0.01; z = 30; t = (0:39)' * dt;
%    v = sin(2 * pi * 5 * t) .* (t < 0.4);          % m/s, 5 MHz for 0.4 us
%    [d, nt] = vemba_timewin([0 0 z], 'circ', 5, [], [0.02 0.02 dt], 1540);
%    h = vembacirc([0 0 z], 5, [0.02 0.02 dt nt], d, [1 1540 0]);
%    [p, t0] = vemba_pressure(h, v, [dt 1000], d);
%    plot(t0 + (0:numel(p) - 1) * dt, p / 1e3);
%    xlabel('t [us]'); ylabel('p [kPa]'); title('on axis at 30 mm, v = 1 m/s');
%
%  See also: vemba_pulse_echo, vemba_timewin, vembacirc, vembarect, mtfftconv.

%!demo
%! % on-axis pressure of a 5 mm radius piston at 10, 20 and 40 mm, moving with a
%! % 2-cycle 5 MHz burst of 1 m/s
%! dt = 0.01; t = (0:39)' * dt; P = [0 0 10; 0 0 20; 0 0 40];
%! v = sin(2 * pi * 5 * t) .* (t < 0.4);              % m/s
%! [d, nt] = vemba_timewin(P, "circ", 5, [], [0.02 0.02 dt], 1540);
%! h = vembacirc(P, 5, [0.02 0.02 dt nt], d, [1 1540 0]);
%! [p, t0] = vemba_pressure(h, v, [dt 1000], d);
%! plot(t0' + (0:rows(p) - 1)' * dt, p / 1e3);
%! xlabel("t [us]"); ylabel("p [kPa]");
%! legend("z = 10 mm", "z = 20 mm", "z = 40 mm");
%! title("pressure on the axis of a 5 mm piston, rho c v = 1540 kPa");

%!test
%! % emitted pressure: RHO times the central difference of V convolved with H
%! H = [0 0.5; 1 1; 2 0; 0.5 -1]; v = [0.3; -1; 2];
%! [P, T0] = vemba_pressure(H, v, [0.02 1000], [4 5]);
%! Dv = conv(v, [1; 0; -1]) / 2;                      % k = -1 .. NV
%! assert(size(P), [4 + 3 + 1, 2]);
%! assert(P, 1000 * [conv(Dv, H(:, 1)), conv(Dv, H(:, 2))], 1e-12);
%! assert(T0, [4 5] - 0.02, 1e-15);

%!test
%! % two-way field: the third central difference, both convolutions, in Pa/m
%! h = [0; 1; 2; 1]; hrx = [1; -1; 0.5]; v = [1; 2; -1];
%! dt = 0.01; rho = 1000; cp = 1500;
%! [P, T0] = vemba_pressure(h, v, [dt rho cp], 7, hrx);
%! D3v = conv(v, [1; -2; 0; 2; -1]) / 2;             % k = -2 .. NV + 1
%! want = rho / (2 * cp^2) / (dt * 1e-6) * conv(conv(D3v, h), hrx);
%! assert(size(P), [3 + 4 + 3 + 2, 1]);
%! assert(P, want, 1e-9 * max(abs(want)));
%! assert(T0, 7 - 2 * dt, 1e-15);
%! P2 = vemba_pressure([h, 2 * h], v, [dt rho cp], [7 7], hrx);   % one HRX
%! assert(P2, [P, 2 * P], 1e-9 * max(abs(want)));

%!test
%! % on the axis of a piston the direct wave's pressure is RHO CP v (plane
%! % wave), here up to the sampling of the burst: within 1 %
%! dt = 0.01; t = (0:39)' * dt; v = sin(2 * pi * 5 * t) .* (t < 0.4);
%! [d, nt] = vemba_timewin([0 0 20], "circ", 5, [], [0.02 0.02 dt], 1540);
%! h = vembacirc([0 0 20], 5, [0.02 0.02 dt nt], d, [1 1540 0]);
%! p = vemba_pressure(h, v, [dt 1000], d);
%! vm = max((v(1:end - 1) + v(2:end)) / 2);      % the sampled burst's peak
%! assert(max(p) / (1000 * 1540), vm, 0.01);
%! assert(min(p) / (1000 * 1540), -vm, 0.01);

%!error <vemba_pressure requires 4 or 5 input arguments!>
%! vemba_pressure(1, 1, [1 1])
%!error <Argument 3 must hold a positive finite density RHO!>
%! vemba_pressure(1, 1, [0.01 0], 0)
