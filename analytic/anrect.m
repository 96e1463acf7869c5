% ANRECT  Closed-form spatial impulse response of a rectangular piston.
%
%  H = anrect(P, [A B], [DT NT], DELAY, [V CP])
%
%  The closed-form spatial impulse response (SIR) of a baffled flat rectangular
%  piston, times the normal velocity V, sample by sample: the reference against
%  which the discretised-surface plug-ins (vembarect, vembarect_f, the
%  rectangular arrays) are checked. The piston lies in the plane z = 0, centred
%  at the origin, side A along x and B along y.
%
%  The response at a point is the signed sum of the responses of four rectangles
%  that each have a corner at the point's projection (|x|, |y|) onto the piston
%  plane. A corner rectangle of sides l and m (m) contributes, at the time
%  t (s),
%    CP/4                                   for t0 <= t <= tc,
%    - acos(l / (w*CP)) * CP / (2*pi)       for tl <= t <= tc,
%    - acos(m / (w*CP)) * CP / (2*pi)       for tm <= t <= tc,
%  with w = sqrt(t^2 - t0^2), t0 = z/CP, tl = sqrt(l^2 + z^2)/CP,
%  tm = sqrt(m^2 + z^2)/CP and tc = sqrt(m^2 + z^2 + l^2)/CP; sample j of a
%  column is the SIR at the instant t = (j*DT + DELAY) us. (An arccosine
%  argument that rounding puts a hair above 1 is taken as 1; a side of 0, for a
%  point above an edge or a corner, gives the argument 0 also at t = t0.) Only
%  the samples between the first and the last arrival are evaluated; the others
%  are 0. The arccosine is the plug-in's own, within one unit in the last place
%  of the exact value (so a sample may differ from Octave's acos in its last
%  bits), and gives the same bits on every processor.
%
%  The samples are instants: a discretised plug-in's sample is the mean over its
%  interval, so compare vembarect with the mean of anrect over a few sub-samples
%  of each interval.
%
%  Accuracy of the discretised plug-ins
%    Relative L2 error of vembarect (10 x 8 mm) against the interval mean of
%    anrect (512 instants per interval), and of vembacirc (R = 5 mm) against
%    anscirc (N = 16), at DT = 0.01 us, CP = 1540 m/s, points at z = 20 mm on
%    the axis (x = 0) and off it (x = 4 mm):
%      cell (mm)   vembarect x = 0   x = 4      vembacirc x = 0   x = 4
%      0.2         2.2e-1            2.3e-1     1.8e-1            3.0e-1
%      0.1         5.0e-2            6.5e-2     5.6e-2            1.1e-1
%      0.05        2.0e-2            2.0e-2     3.1e-2            4.5e-2
%      0.025       7.0e-3            7.9e-3     7.6e-3            1.5e-2
%    The error falls by a factor of about 3 when the cell halves (single steps
%    between 1.8 and 4.4), an order of about 1.5 (1.4 to 1.65 from 0.2 to
%    0.025 mm): expect some 5 to 10 % at 0.1 mm and about 1 % at 0.025 mm. It
%    grows as DT shrinks against the cell: at DT = 0.05 us it is three to eight
%    times smaller. examples/closed_forms.m plots these cases at 0.1 and
%    0.025 mm.
%
%  Inputs
%    P          no x 3 matrix of observation points [x y z], mm (z > 0 in front
%               of the piston).
%    [A B]      piston sides along x and y, mm.
%    [DT NT]    sampling period DT (us) and number of samples NT per column
%               (truncated toward zero).
%    DELAY      start time of the columns, us: one value for every point, or one
%               per point (any shape with as many values as P has rows).
%    [V CP]     normal velocity V and sound speed CP, m/s.
%    Each bracketed argument is a vector of as many values (a row or a column).
%    Every number is read from a double matrix (of a complex one only the real
%    part).
%
%  Outputs
%    H          NT x no matrix; column i is V times the SIR of point i
%               (the SIR in m/s).
%
%  Errors
%    Octave shows each text after the name: "error: anrect: <text>".
%    Each error has an identifier vemba:anrect:<kind> (help vemba lists the
%    kinds).
%    There are no error levels: a sample outside the arrivals is simply 0.
%    Argument counts
%      "anrect requires 5 input arguments!"
%      "Too many output arguments for anrect!"   more than one output.
%    Arguments, tested in the order of the arguments
%      "Argument N must be a double matrix!"   argument N (1 to 5) of another
%                 class (single, integer, logical, sparse, char, cell ...).
%      "Argument 1 must be a (number of observation points) x 3 matrix!"
%      "Argument 2 must be a two element vector!"
%      "Argument 3 must be a vector of length 2!"
%      "Argument 3 must hold a number of samples NT of at most 2147483647!"
%      "Argument 4 must be a scalar or a vector with a length equal to the
%       number of observation points!"
%      "Argument 5 must be a vector of length 2!"
%
%  Ctrl-C
%    Ctrl-C stops a long call after the point in progress with the error
%    "CTRL-C pressed!"; no H is returned, and Octave stays usable.
%
%  Example
%    P = [0 0 20; 3 0 20; 8 0 20];
%    h = anrect(P, [10 10], [0.01 2000], 0, [1 1500]);
%    t = (0:1999) * 0.01;                          % us
%    plot(t, h); xlabel('t [us]'); ylabel('V * SIR [m/s]');
%
%  See also: vembarect, ancirc, vemba_cellmodel.

%!demo
%! % a 10 x 10 mm piston seen from 20 mm: on its axis, inside its shadow off
%! % the axis, and outside its shadow
%! P = [0 0 20; 3 0 20; 8 0 20];
%! h = anrect(P, [10 10], [0.01 1000], 12, [1 1500]);
%! t = 12 + (0:999) * 0.01;
%! plot(t, h); xlabel('t [us]'); ylabel('V * SIR [m/s]');
%! legend('x = 0', 'x = 3 mm', 'x = 8 mm');
%! title('rectangular piston 10 x 10 mm, at z = 20 mm');

%!test
%! % on the axis of a 10 x 10 mm piston, at 20 mm: V*CP exactly from the
%! % arrival z/CP (13.33 us) until the nearest edges' sqrt(425)/1.5 us (13.74
%! % us), falling until the corners' sqrt(450)/1.5 us (14.14 us), then 0
%! h = anrect([0 0 20], [10 10], [0.01 2000], 0, [1 1500]);
%! assert(size(h), [2000 1]);
%! assert(h(1:1334), zeros(1334, 1));         % t = 0 .. 13.33 us
%! assert(h(1335:1375), 1500 * ones(41, 1));  % t = 13.34 .. 13.74 us
%! assert(all(diff(h(1375:1415)) < 0));
%! assert(h(1416:end), zeros(585, 1));        % t = 14.15 us on
%! % V scales it; the sign of x and y does not matter
%! assert(anrect([0 0 20], [10 10], [0.01 2000], 0, [2 1500]), 2 * h);
%! P = [3 -2 20; -3 2 20; 6 1 15];
%! assert(anrect(P(1, :), [10 8], [0.01 2000], 0, [1 1500]), ...
%!        anrect(P(2, :), [10 8], [0.01 2000], 0, [1 1500]));

%!test
%! % outside the shadow no more than half the circle of a time lies on the
%! % piston: below CP/2; each column is that of its point alone
%! P = [0 0 20; 8 0 20];
%! h = anrect(P, [10 10], [0.01 2000], [0 5], [1 1500]);
%! assert(max(h(:, 2)) > 0 && max(h(:, 2)) < 1500 / 2);
%! assert(h(:, 2), anrect(P(2, :), [10 10], [0.01 2000], 5, [1 1500]));
%! assert(h(1:500, 1), zeros(500, 1));

%!error <anrect requires 5 input arguments!> anrect([0 0 20], [10 10])
%!error <Argument 2 must be a two element vector!>
%! anrect([0 0 20], 10, [0.01 100], 0, [1 1500]);
