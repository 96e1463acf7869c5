% VEMBARECT  Spatial impulse response of a flat rectangular piston.
%
%  H = vembarect(P, [A B], [DX DY DT NT], DELAY, [V CP ALPHA])
%  [H, ERR] = vembarect(P, [A B], [DX DY DT NT], DELAY, [V CP ALPHA], ERR_LEVEL)
%
%  Spatial impulse response (SIR) of a flat rectangular piston, computed at each
%  observation point by cutting the piston into DX x DY cells; each cell adds
%  its contribution at the sample of its time of flight (or, with ALPHA > 0, a
%  whole attenuated pulse).
%
%  The piston lies in the plane z = 0, centred at the origin, with side A along
%  x and side B along y. Cell centres start at -A/2 + DX/2 and advance by DX
%  while they are <= A/2 (likewise in y), so an uncovered strip at the +x (+y)
%  edge adds nothing. A cell at distance r (mm) adds
%    (DX*DY*V) / (2*pi*r) / DT * 1000
%  at sample round((r*1000/CP - DELAY) / DT) (ties to even); sample k of a
%  column is the time DELAY + k*DT (us).
%
%  Inputs
%    P          no x 3 matrix of observation points [x y z], mm.
%    [A B]      piston sides along x and y, mm.
%    [DX DY DT NT]  cell sides DX, DY (mm, positive and finite), sampling period
%               DT (us), number of samples NT per column (truncated toward
%               zero).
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
%               a cell's sample falls outside the NT samples of its column.
%    Each bracketed argument is a vector of as many values (a row or a column).
%    Every number is read from a double matrix (of a complex one only the real
%    part).
%
%  Outputs
%    H          NT x no matrix; column i is the SIR of point i, in m/s (NT x 0
%               for no points).
%    ERR        optional, also without ERR_LEVEL: 0, or -2 ("warn") / -3
%               ("ignore") when a cell fell out of bounds.
%
%  Errors
%    Octave shows each text after the name: "error: vembarect: <text>".
%    Each error has an identifier vemba:vembarect:<kind> (help vemba lists the
%    kinds).
%    Error levels, for a cell whose sample k lies outside 0 .. NT-1:
%      "stop"     prints "SIR out of bounds (offset = N samples)" at the first
%                 such cell and ends the call with an error of no text (Octave
%                 shows "error: " alone). N < 0: the sample lies N samples
%                 before the first; N > 0: N samples past the end
%                 (N = k - NT + 1). The error's identifier is
%                 vemba:vembarect:outOfBounds. To find the points whose arrivals
%                 fall outside their columns, call again with "ignore"
%                 (ERR is -3) or "warn" (every report printed); vemba_timewin
%                 gives the DELAY and NT that hold every arrival.
%      "warn"     prints the same line for every such cell and goes on; ERR
%                 is -2.
%      "ignore"   drops such cells silently; ERR is -3.
%    Argument counts
%      "vembarect requires 5 or 6 input arguments!"
%      "Too many output arguments for vembarect !"   more than two outputs.
%    Arguments, tested in the order of the arguments
%      "Argument N must be a double matrix!"   argument N (1 to 5) of another
%                 class (single, integer, logical, sparse, char, cell ...).
%      "Argument 1 must be a (number of observation points) x 3 matrix!"
%      "Argument 2 must be a vector of length 2!"
%      "Argument 2 must hold finite piston sides!"   A or B is Inf or NaN.
%      "Argument 3 must be a vector of length 4!"
%      "Argument 3 must hold positive finite cell sizes dx and dy!"
%      "Argument 3 must hold a number of samples NT of at most 2147483647!"
%      "Argument 3 holds cell sizes dx and dy too small for the piston sides!"
%                 more than 2^50 cells along a side, a loop that would not end.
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
%    % three points 20 mm in front of the piston
%    P = [0 0 20; 5 0 20; 10 0 20];
%    [h, err] = vembarect(P, [10 10], [0.05 0.05 0.01 2000], 0, [1 1500 0]);
%    t = (0:1999) * 0.01;                      % us
%    plot(t, h); xlabel('t [us]'); ylabel('SIR [m/s]');
%
%  See also: vembarect_p, vembarect_f, vemba_arr_rect, vemba_timewin,
%            vemba_pressure, vemba_cellmodel.

%!demo
%! ## The SIR of a 10 x 10 mm piston 20 mm away: on the axis the plateau
%! ## v*cp = 1500 m/s from the centre's arrival to the nearest edge's, beside
%! ## it longer and lower responses.
%! P = [0 0 20; 5 0 20; 10 0 20];
%! h = vembarect (P, [10 10], [0.05 0.05 0.01 2000], 0, [1 1500 0]);
%! t = (0:1999) * 0.01;
%! plot (t, h);
%! xlim ([13 17.5]);
%! xlabel ("t [us]"); ylabel ("SIR [m/s]");
%! legend ("x = 0 mm", "x = 5 mm", "x = 10 mm");
%! title ("vembarect: 10 x 10 mm piston, points 20 mm in front");

%!test
%! ## Each cell adds (DX*DY*V) / (2*pi*r) / DT * 1000 at the sample of its
%! ## arrival: a column sums the cells, starts at the nearest cell's sample and
%! ## ends at the farthest's; on the axis the plateau v*cp.
%! old = vemba_cellmodel ("point");
%! unwind_protect
%!   P = [0 0 20; 3 1 15];
%!   h = vembarect (P, [10 10], [0.05 0.05 0.01 2000], 0, [1 1500 0]);
%!   assert (size (h), [2000 2]);
%!   [x, y] = meshgrid (-4.975:0.05:4.975);
%!   for i = 1:2
%!     r = sqrt ((P(i,1) - x(:)).^2 + (P(i,2) - y(:)).^2 + P(i,3)^2);
%!     s = sum (0.05 * 0.05 ./ (2 * pi * r)) / 0.01 * 1000;
%!     assert (sum (h(:,i)), s, 1e-10 * s);
%!     assert (find (h(:,i), 1) - 1, round (min (r) / 1.5 / 0.01));
%!     assert (find (h(:,i), 1, "last") - 1, round (max (r) / 1.5 / 0.01));
%!   endfor
%!   k = (1333 + 5):(round (sqrt (425) / 1.5 / 0.01) - 5);
%!   assert (mean (h(k + 1, 1)), 1500, 0.005 * 1500);
%! unwind_protect_cleanup
%!   vemba_cellmodel (old);
%! end_unwind_protect

%!test
%! ## No points give NT x 0; a window too short for the arrivals: "ignore"
%! ## drops those cells (ERR -3), "stop" prints the offset of the first and ends
%! ## with the identifier vemba:vembarect:outOfBounds.
%! h = vembarect (zeros (0, 3), [10 10], [0.1 0.1 0.01 50], 0, [1 1500 0]);
%! assert (size (h), [50 0]);
%! [h, err] = vembarect ([0 0 10], [10 10], [0.1 0.1 0.01 10], 0, ...
%!                       [1 1500 0], "ignore");
%! assert (err, -3);
%! assert (h, zeros (10, 1));
%! f = @() vembarect ([0 0 10], [10 10], [0.1 0.1 0.01 10], 0, [1 1500 0]);
%! out = evalc ("try, f (); catch e, end");
%! assert (e.identifier, "vemba:vembarect:outOfBounds");
%! pat = '^SIR out of bounds \(offset = \d+ samples\)$';
%! assert (! isempty (regexp (strtrim (out), pat)));

%!error <vembarect requires 5 or 6 input arguments!>
%! vembarect ([0 0 10], [10 10])
%!error <Argument 2 must hold finite piston sides!>
%! vembarect ([0 0 10], [10 Inf], [0.1 0.1 0.01 100], 0, [1 1500 0])
