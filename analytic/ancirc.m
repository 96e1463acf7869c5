% ANCIRC  Closed-form spatial impulse response of a circular piston (disc).
%
%  H = ancirc(P, R, [DT NT], DELAY, [V CP])
%
%  The closed-form spatial impulse response (SIR) of a baffled flat circular
%  piston of radius R (mm), in the plane z = 0 and centred at the origin, times
%  the normal velocity V, at the sample instants t = (j*DT + DELAY) us: a
%  reference for the discretised circular plug-ins (vembacirc, vembacirc_f, the
%  circular-element arrays). See anscirc for the mean over each sample interval,
%  which is what a discretised plug-in's sample tends to.
%
%  With r the distance of the point's projection from the axis, z its height, r1
%  and r2 the distances to the nearest and farthest edge points (all in m), a
%  sample is
%    V*CP                     inside the piston's shadow (r < R), from z/CP
%                             until r1/CP,
%    phi(t) * V*CP / pi       from r1/CP until r2/CP,
%    0                        otherwise,
%  phi(t) = acos((r^2 + q - R^2) / (sqrt(q)*(2*r))), q = (CP*t)^2 - z^2; an
%  arccosine argument that rounding puts a hair outside [-1, 1] is taken at the
%  bound, and above the rim (r = R) the argument at the first arrival t = z/CP,
%  where q = 0, is its limit 0.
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
%    P          no x 3 matrix of observation points [x y z], mm.
%    R          piston radius, mm.
%    [DT NT]    sampling period DT (us) and number of samples NT per column
%               (truncated toward zero).
%    DELAY      start time of the columns, us: one value for every point, or one
%               per point (any shape with as many values as P has rows).
%    [V CP]     normal velocity V and sound speed CP, m/s.
%    Each bracketed argument is a vector of as many values (a row or a column),
%    R one value. Every number is read from a double matrix (of a complex one
%    only the real part).
%
%  Outputs
%    H          NT x no matrix; column i is V times the SIR of point i
%               (the SIR in m/s).
%
%  Errors
%    Octave shows each text after the name: "error: ancirc: <text>".
%    Each error has an identifier vemba:ancirc:<kind> (help vemba lists the
%    kinds).
%    There are no error levels: a sample outside the arrivals is simply 0.
%    Argument counts
%      "ancirc requires 5 input arguments!"
%      "Too many output arguments for ancirc!"   more than one output.
%    Arguments, tested in the order of the arguments
%      "Argument N must be a double matrix!"   argument N (1 to 5) of another
%                 class (single, integer, logical, sparse, char, cell ...).
%      "Argument 1 must be a (number of observation points) x 3 matrix!"
%      "Argument 2 must be a scalar!"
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
%    h = ancirc([0 0 20; 4 0 20; 8 0 20], 5, [0.01 2000], 0, [1 1500]);
%    plot((0:1999) * 0.01, h); xlabel('t [us]'); ylabel('V * SIR [m/s]');
%
%  See also: anscirc, vembacirc, anrect.

%!demo
%! % a disc of radius 5 mm seen from 20 mm: on its axis, inside its shadow
%! % off the axis, and outside its shadow
%! h = ancirc([0 0 20; 4 0 20; 8 0 20], 5, [0.01 1000], 12, [1 1500]);
%! t = 12 + (0:999) * 0.01;
%! plot(t, h); xlabel('t [us]'); ylabel('V * SIR [m/s]');
%! legend('x = 0', 'x = 4 mm', 'x = 8 mm');
%! title('circular piston R = 5 mm, at z = 20 mm');

%!test
%! % on the axis, at 20 mm from a disc of radius 5 mm: V*CP from z/CP
%! % (13.33 us) until the rim's sqrt(425)/1.5 us (13.74 us), then 0
%! h = ancirc([0 0 20], 5, [0.01 2000], 0, [1 1500]);
%! assert(size(h), [2000 1]);
%! assert(h(1:1334), zeros(1334, 1));         % t = 0 .. 13.33 us
%! assert(h(1335:1375), 1500 * ones(41, 1));  % t = 13.34 .. 13.74 us
%! assert(h(1376:end), zeros(625, 1));
%! assert(ancirc([0 0 20], 5, [0.01 2000], 0, [3 1500]), 3 * h);

%!test
%! % off the axis, inside and outside the shadow: the plateau until r1/CP,
%! % then phi(t) * V*CP / pi as written above until r2/CP, then 0
%! R = 5e-3;  z = 20e-3;  cp = 1500;  j = (0:1999)';  t = j * 0.01e-6;
%! for x = [3 8]
%!   r = x * 1e-3;
%!   t1 = sqrt(z^2 + (r - R)^2) / cp;  t2 = sqrt(z^2 + (r + R)^2) / cp;
%!   q = (cp * t).^2 - z^2;
%!   e = acos((r^2 + q - R^2) ./ (sqrt(q) * (2 * r))) * cp / pi;
%!   e(t < t1 | t > t2) = 0;
%!   if (r < R)
%!     e(t >= z / cp & t < t1) = cp;
%!   end
%!   h = ancirc([x 0 20], 5, [0.01 2000], 0, [1 cp]);
%!   k = find(abs(t - t1) > 2e-8 & abs(t - t2) > 2e-8);
%!   assert(h(k), real(e(k)), 1e-9 * cp);
%! end

%!error <ancirc requires 5 input arguments!> ancirc([0 0 20], 5)
%!error <Argument 2 must be a scalar!>
%! ancirc([0 0 20], [5 5], [0.01 100], 0, [1 1500]);
