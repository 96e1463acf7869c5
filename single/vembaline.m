% VEMBALINE  Spatial impulse response of a line source (a thin strip).
%
%  H = vembaline(P, A, [DX DY DT NT], DELAY, [V CP ALPHA])
%  [H, ERR] = vembaline(P, A, [DX DY DT NT], DELAY, [V CP ALPHA], ERR_LEVEL)
%
%  Spatial impulse response (SIR) of a line source, computed at each observation
%  point by cutting the line into segments of length DX; each segment adds its
%  contribution at the sample of its time of flight (or, with ALPHA > 0, a whole
%  attenuated pulse).
%
%  The source is a strip of length A along the x axis, centred at the origin
%  (y = 0, z = 0). Segment centres xs start at -A/2 + DX/2 and advance by DX
%  while they are <= A/2, so an uncovered piece at the +x end adds nothing. Each
%  segment counts with the area DX*DY: DY is the width of the strip and only
%  scales the result. A segment at distance
%    r = sqrt((x - xs)^2 + y^2 + z^2)   (mm)
%  from the point (x, y, z) adds
%    (DX*DY*V) / (2*pi*r) / DT * 1000
%  at sample round((r*1000/CP - DELAY) / DT) (ties to even); sample k of a
%  column is the time DELAY + k*DT (us). y and z enter only through y^2 + z^2:
%  the response is the same all around the line.
%
%  Inputs
%    P          no x 3 matrix of observation points [x y z], mm.
%    A          length of the line, mm.
%    [DX DY DT NT]  segment length DX (mm, positive and finite), strip width DY
%               (mm), sampling period DT (us), number of samples NT per column
%               (truncated toward zero).
%    DELAY      start time of the columns, us: one value for every point, or one
%               per point (any shape with as many values as P has rows).
%    [V CP ALPHA]  normal velocity V (m/s), sound speed CP (m/s), attenuation
%               ALPHA (dB/(cm MHz)); ALPHA = 0 for a lossless medium. With
%               attenuation the pulses of a point's cells are summed as one
%               spectrum: every column equals the sum of the cells' own pulses
%               to within 1e-10 of its largest sample. Each pulse is circular
%               over the NT samples (its tail past the last sample comes round
%               to the first): leave NT room for the tails (see vemba_att).
%    ERR_LEVEL  optional: "stop" (default), "warn" or "ignore": what to do when
%               a segment's sample falls outside the NT samples of its column.
%    Each bracketed argument is a vector of as many values (a row or a column),
%    A one value. Every number is read from a double matrix (of a complex one
%    only the real part).
%
%  Outputs
%    H          NT x no matrix; column i is the SIR of point i, in m/s (NT x 0
%               for no points).
%    ERR        optional, also without ERR_LEVEL: 0, or -2 ("warn") / -3
%               ("ignore") when a segment fell out of bounds.
%
%  Errors
%    Octave shows each text after the name: "error: vembaline: <text>".
%    Each error has an identifier vemba:vembaline:<kind> (help vemba lists the
%    kinds).
%    Error levels, for a segment whose sample k lies outside 0 .. NT-1:
%      "stop"     prints "SIR out of bounds (offset = N samples)" at the first
%                 such segment and ends the call with an error of no text
%                 (Octave shows "error: " alone). N < 0: the sample lies N
%                 samples before the first; N > 0: N samples past the end
%                 (N = k - NT + 1). The error's identifier is
%                 vemba:vembaline:outOfBounds. To find the points whose arrivals
%                 fall outside their columns, call again with "ignore"
%                 (ERR is -3) or "warn" (every report printed); vemba_timewin
%                 gives the DELAY and NT that hold every arrival.
%      "warn"     prints the same line for every such segment and goes on; ERR
%                 is -2.
%      "ignore"   drops such segments silently; ERR is -3.
%    Argument counts
%      "vembaline requires 5 or 6 input arguments!"
%      "Too many output arguments for vembaline!"   more than two outputs.
%    Arguments, tested in the order of the arguments
%      "Argument N must be a double matrix!"   argument N (1 to 5) of another
%                 class (single, integer, logical, sparse, char, cell ...).
%      "Argument 1 must be a (number of observation points) x 3 matrix!"
%      "Argument 2 must be a scalar!"
%      "Argument 2 must hold a finite length!"   A is Inf or NaN.
%      "Argument 3 must be a vector of length 4!"
%      "Argument 3 must hold a positive finite cell size dx!"   (DY may be any
%                 number.)
%      "Argument 3 must hold a number of samples NT of at most 2147483647!"
%      "Argument 3 holds a cell size dx too small for the line length!"   more
%                 than 2^50 segments along the line, a loop that would not end.
%      "Argument 4 must be a scalar or a vector with a length equal to the
%       number of observation points!"
%      "Argument 5 must be a vector of length 3!"
%      "Argument 5 must hold an attenuation ALPHA of 0 to 1e6 dB/(cm MHz)!"
%      "Argument 6 must be a string", "Unknown error level!"   ERR_LEVEL.
%    During the computation
%      "SIR out of bounds (offset = N samples)"   printed, as the error level
%                 says.
%
%  Ctrl-C
%    Ctrl-C stops a running call within about a second with the error
%    "CTRL-C pressed!"; no H is returned, and Octave stays usable.
%
%  Cell model
%    How a cell's contribution is placed in its column is set for the whole
%    process with vemba_cellmodel: "point" (the default: the whole cell at the
%    sample nearest to the arrival time of its centre), "footprint" (the cell
%    shared among the samples its arrival times span: the same accuracy with far
%    fewer cells) or "exact" (every sample the exact mean of the SIR over its
%    interval, without cells; with ALPHA > 0 each sample attenuated part by
%    part). See help vemba_cellmodel.
%
%  Example
%    % facing the middle, beside it, past the end
%    P = [0 0 10; 0 3 10; 8 0 10];
%    [h, err] = vembaline(P, 10, [0.01 0.1 0.01 1200], 0, [1 1500 0]);
%    t = (0:1199) * 0.01;                      % us
%    plot(t, h); xlabel('t [us]'); ylabel('SIR [m/s]');
%
%  See also: vembaline_p, vembarect, vemba_timewin, vemba_pressure,
%            vemba_cellmodel.

%!demo
%! ## A line of 10 mm seen from 10 mm: facing its middle, beside it (the same
%! ## distance, so the same response all around the line) and past its end.
%! P = [0 0 10; 0 6 8; 8 0 10];
%! h = vembaline (P, 10, [0.01 0.1 0.01 1200], 0, [1 1500 0]);
%! t = (0:1199) * 0.01;
%! plot (t, h(:,1), t, h(:,2), "--", t, h(:,3));
%! xlim ([6 11.5]);
%! xlabel ("t [us]"); ylabel ("SIR [m/s]");
%! legend ("(0, 0, 10) mm", "(0, 6, 8) mm", "(8, 0, 10) mm");
%! title ("vembaline: line of 10 mm, strip width 0.1 mm");

%!test
%! ## Each segment adds (DX*DY*V) / (2*pi*r) / DT * 1000 at the sample of its
%! ## arrival; y and z count only through y^2 + z^2.
%! old = vemba_cellmodel ("point");
%! unwind_protect
%!   P = [0 0 5; 0 3 4; 0 4 3; 2 0 5];
%!   h = vembaline (P, 10, [0.01 0.1 0.01 1200], 0, [1 1500 0]);
%!   assert (size (h), [1200 4]);
%!   xs = -4.995:0.01:4.995;
%!   for i = [1 4]
%!     r = sqrt ((P(i,1) - xs).^2 + P(i,3)^2);
%!     s = sum (0.01 * 0.1 ./ (2 * pi * r)) / 0.01 * 1000;
%!     assert (sum (h(:,i)), s, 1e-10 * s);
%!     assert (find (h(:,i), 1) - 1, round (min (r) / 1.5 / 0.01));
%!     assert (find (h(:,i), 1, "last") - 1, round (max (r) / 1.5 / 0.01));
%!   endfor
%!   assert (h(:,2), h(:,1), 1e-12 * max (h(:,1)));
%!   assert (h(:,3), h(:,1), 1e-12 * max (h(:,1)));
%!   ## DY only scales the result
%!   h2 = vembaline (P, 10, [0.01 0.3 0.01 1200], 0, [1 1500 0]);
%!   assert (h2, 3 * h, 1e-12 * max (h2(:)));
%! unwind_protect_cleanup
%!   vemba_cellmodel (old);
%! end_unwind_protect

%!test
%! ## A window too short for the arrivals: "ignore" drops those segments
%! ## (ERR -3), "stop" prints the offset of the first and ends with the
%! ## identifier vemba:vembaline:outOfBounds.
%! [h, err] = vembaline ([0 0 10], 10, [0.01 0.1 0.01 10], 0, [1 1500 0], ...
%!                       "ignore");
%! assert (err, -3);
%! assert (h, zeros (10, 1));
%! f = @() vembaline ([0 0 10], 10, [0.01 0.1 0.01 10], 0, [1 1500 0]);
%! out = evalc ("try, f (); catch e, end");
%! assert (e.identifier, "vemba:vembaline:outOfBounds");
%! pat = '^SIR out of bounds \(offset = \d+ samples\)$';
%! assert (! isempty (regexp (strtrim (out), pat)));

%!error <vembaline requires 5 or 6 input arguments!> vembaline ([0 0 10], 10)
%!error <Argument 3 must hold a positive finite cell size dx!>
%! vembaline ([0 0 10], 10, [0 0.1 0.01 100], 0, [1 1500 0])
