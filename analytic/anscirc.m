% ANSCIRC  Closed-form spatial impulse response of a disc, averaged per sample.
%
%  H = anscirc(P, R, [DT NT], DELAY, [V CP], N)
%
%  The closed-form spatial impulse response (SIR) of a baffled flat circular
%  piston of radius R (mm), in the plane z = 0 and centred at the origin, times
%  the normal velocity V, each sample the mean of the response over its interval
%  [t - DT/2, t + DT/2] (cut at 0), t = (j*DT + DELAY) us: the reference that a
%  discretised plug-in's sample tends to as its cells shrink (vembacirc's
%  relative error against it falls roughly as the cell size to the power 1.5).
%
%  The plateau V*CP (from z/CP to the nearest edge arrival r1/CP, for points
%  inside the piston's shadow) is integrated exactly; the arccosine part
%  phi(t) * V*CP / pi (from r1/CP to the farthest edge arrival r2/CP) by the
%  trapezoid rule on N sub-intervals, the arccosine's argument clamped (pi below
%  -1, 0 above 1). phi is as in ancirc. The sum is divided by DT.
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
%    N          number of trapezoid sub-intervals per sample (truncated toward
%               zero, at least 1; not infinite).
%    Each bracketed argument is a vector of as many values (a row or a column),
%    R and N one value each. Every number is read from a double matrix (of a
%    complex one only the real part).
%
%  Outputs
%    H          NT x no matrix; column i is V times the interval-averaged SIR of
%               point i.
%
%  Errors
%    Octave shows each text after the name: "error: anscirc: <text>".
%    Each error has an identifier vemba:anscirc:<kind> (help vemba lists the
%    kinds).
%    There are no error levels: a sample outside the arrivals is simply 0.
%    Argument counts
%      "anscirc requires 6 input arguments!"
%      "Too many output arguments for anscirc!"   more than one output.
%    Arguments, tested in the order of the arguments
%      "Argument N must be a double matrix!"   argument N (1 to 6) of another
%                 class (single, integer, logical, sparse, char, cell ...).
%      "Argument 1 must be a (number of observation points) x 3 matrix!"
%      "Argument 2 must be a scalar!"
%      "Argument 3 must be a vector of length 2!"
%      "Argument 3 must hold a positive finite sampling period DT
%       (not subnormal)!"
%      "Argument 3 must hold a number of samples NT of at most 2147483647!"
%      "Argument 4 must be a scalar or a vector with a length equal to the
%       number of observation points!"
%      "Argument 5 must be a vector of length 2!"
%      "Argument 6 must be a scalar!"   N.
%      "Argument 6 must be a finite number of intervals!"   N is Inf or -Inf.
%      "Number of intervals (argument 6) must be larger than one !"   N below 1
%                 after truncation, or NaN (N = 1 itself is taken).
%
%  Ctrl-C
%    Ctrl-C stops a long call within about a second (also inside a sample of a
%    huge N) with the error "CTRL-C pressed!"; no H is returned, and Octave
%    stays usable.
%
%  Example
%    P = [3 0 20];
%    ref = anscirc(P, 5, [0.01 2000], 0, [1 1500], 16);
%    h = vembacirc(P, 5, [0.05 0.05 0.01 2000], 0, [1 1500 0]);
%    printf('relative error %g\n', norm(h - ref) / norm(ref));
%
%  See also: ancirc, vembacirc, vemba_cellmodel.

%!demo
%! % the interval means of a disc of radius 5 mm seen from (3, 0, 20) mm,
%! % against vembacirc with cells of 0.1 mm
%! P = [3 0 20];
%! ref = anscirc(P, 5, [0.01 150], 13.2, [1 1500], 16);
%! h = vembacirc(P, 5, [0.1 0.1 0.01 150], 13.2, [1 1500 0]);
%! t = 13.2 + (0:149) * 0.01;
%! plot(t, ref, t, h); xlabel('t [us]'); ylabel('V * SIR [m/s]');
%! legend('anscirc, N = 16', 'vembacirc, 0.1 mm cells');
%! title(sprintf('relative error %.2g', norm(h - ref) / norm(ref)));

%!test
%! % a sample whose interval lies within the plateau is V*CP exactly; the
%! % means tend, as N grows, to those of the exact cell model
%! P = [0 0 20; 3 0 20; 7 1 15];
%! h = anscirc(P(1, :), 5, [0.01 2000], 0, [1 1500], 4);
%! assert(h(1336:1374), 1500 * ones(39, 1), -1e-12);
%! assert(h(1:1333), zeros(1333, 1));
%! old = vemba_cellmodel("exact");
%! unwind_protect
%!   e = vembacirc(P, 5, [0.1 0.1 0.01 2000], 0, [1 1500 0]);
%! unwind_protect_cleanup
%!   vemba_cellmodel(old);
%! end_unwind_protect
%! err = @(N) max(max(abs(anscirc(P, 5, [0.01 2000], 0, [1 1500], N) - e)));
%! assert(err(1024) < 1e-6 * 1500);
%! assert(err(1024) < err(64) && err(64) < err(16));

%!test
%! % N is truncated toward zero: 16.9 is 16; 1 is taken
%! P = [3 0 20];
%! assert(anscirc(P, 5, [0.01 2000], 0, [1 1500], 16.9), ...
%!        anscirc(P, 5, [0.01 2000], 0, [1 1500], 16));
%! assert(size(anscirc(P, 5, [0.01 2000], 0, [1 1500], 1)), [2000 1]);

%!error <Number of intervals \(argument 6\) must be larger than one !>
%! anscirc([0 0 20], 5, [0.01 100], 0, [1 1500], 0.5);
%!error <Argument 6 must be a finite number of intervals!>
%! anscirc([0 0 20], 5, [0.01 100], 0, [1 1500], Inf);
