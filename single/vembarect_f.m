% VEMBARECT_F  Spatial impulse response of a focused flat rectangular piston.
%
%  H = vembarect_f(P, [A B], [DX DY DT NT], DELAY, [V CP ALPHA], FOC_MET, F)
%  [H, ERR] = vembarect_f(P, [A B], [DX DY DT NT], DELAY, [V CP ALPHA], FOC_MET,
%                         F, ERR_LEVEL)
%
%  Spatial impulse response (SIR) of a flat rectangular piston fired with a
%  focusing delay law, computed at each observation point by cutting the piston
%  into DX x DY cells; each cell fires with its own focusing delay and adds its
%  contribution at the sample of its time of flight plus that delay (or, with
%  ALPHA > 0, a whole attenuated pulse).
%
%  The piston lies in the plane z = 0, centred at the origin, with side A along
%  x and side B along y. Cell centres are counted out: xs = (i*DX - A/2) + DX/2
%  for i = 0, 1, 2, ... while xs <= A/2, and ys = (j*DY - B/2) + DY/2 for j = 0,
%  1, 2, ... while ys <= B/2; an uncovered strip at the +x (+y) edge adds
%  nothing. Each centre carries only the rounding of its own expression, so the
%  last centre of a row can differ from that of vembarect, which adds DX up
%  (A = 0.65 with DX = 0.1: six columns here, seven in vembarect). A cell at
%  distance
%    r = sqrt((x - xs)^2 + z^2 + (y - ys)^2)   (mm)
%  from the point (x, y, z), fired with the delay tau (us), adds
%    (DX*DY*V) / (2*pi*r) / DT * 1000
%  at sample round((r*1000/CP - DELAY + tau) / DT) (ties to even); sample k of a
%  column is the time DELAY + k*DT (us).
%
%  Focusing delay laws, with the reference lengths of the piston: the whole
%  sides (not the half sides) A along x and B along y, and the diagonal
%  D = sqrt(A^2 + B^2):
%    "off"  tau = 0: the piston of vembarect.
%    "x"    tau = (sqrt(A^2 + F^2) - sqrt(xs^2 + F^2)) * 1000/CP. Focusing in x:
%           the waves of the cells of a row meet at once at (0, ys, F), a line
%           focus along y at depth F.
%    "y"    tau = (sqrt(B^2 + F^2) - sqrt(ys^2 + F^2)) * 1000/CP. Focusing in y:
%           a line focus along x at depth F.
%    "xy"   tau = (sqrt(D^2 + F^2) - sqrt(xs^2 + ys^2 + F^2)) * 1000/CP.
%           Spherical focusing: the waves of all cells meet at the focal point
%           (0, 0, F), at the time sqrt(D^2 + F^2)*1000/CP.
%    "x+y"  tau = (sqrt(D^2 + F^2) - (sqrt(xs^2 + F^2) + sqrt(ys^2 + F^2))) *
%           1000/CP. The x and y laws added: near the axis the same focus at
%           (0, 0, F) as "xy", but with the single reference term
%           sqrt(D^2 + F^2) the delays are lower, and negative near the centre
%           when F^2 > D^2/3 (the response can then start before the unfocused
%           one).
%  The delays of "x", "y" and "xy" are never negative: with "x" every cell waits
%  at least (sqrt(A^2 + F^2) - sqrt(A^2/4 + F^2)) * 1000/CP, so the whole
%  response comes later than without focusing and NT must leave room for it.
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
%    FOC_MET    focusing method: "off", "x", "y", "xy" or "x+y" (exact,
%               case-sensitive).
%    F          focal distance, mm (one value; required, and read, also for
%               "off").
%    ERR_LEVEL  optional: "stop" (default), "warn" or "ignore": what to do when
%               a cell's sample falls outside the NT samples of its column.
%    Each bracketed argument is a vector of as many values (a row or a column),
%    F one value. Every number is read from a double matrix (of a complex one
%    only the real part).
%
%  Outputs
%    H          NT x no matrix; column i is the SIR of point i, in m/s (NT x 0
%               for no points).
%    ERR        optional, also without ERR_LEVEL: 0, or -2 ("warn") / -3
%               ("ignore") when a cell fell out of bounds.
%
%  Errors
%    Octave shows each text after the name: "error: vembarect_f: <text>".
%    Each error has an identifier vemba:vembarect_f:<kind> (help vemba lists the
%    kinds).
%    Error levels, for a cell whose sample k lies outside 0 .. NT-1:
%      "stop"     prints "SIR out of bounds (offset = N samples)" at the first
%                 such cell and ends the call with an error of no text (Octave
%                 shows "error: " alone). N < 0: the sample lies N samples
%                 before the first; N > 0: N samples past the end
%                 (N = k - NT + 1). The error's identifier is
%                 vemba:vembarect_f:outOfBounds. To find the points whose
%                 arrivals fall outside their columns, call again with "ignore"
%                 (ERR is -3) or "warn" (every report printed); vemba_timewin
%                 gives the DELAY and NT that hold every arrival.
%      "warn"     prints the same line for every such cell and goes on; ERR
%                 is -2.
%      "ignore"   drops such cells silently; ERR is -3.
%    Argument counts
%      "vembarect_f requires 7 or 8 input arguments!"
%      "Too many output arguments for vembarect_f!"   more than two outputs.
%    Arguments, tested in the order of the arguments
%      "Argument N must be a double matrix!"   argument N (1 to 5, 7) of another
%                 class (single, integer, logical, sparse, char, cell ...).
%      "Argument 1 must be a (number of observation points) x 3 matrix!"
%      "Argument 2 must be a 2 element vector!"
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
%      "Argument 6 must be a string"   FOC_MET is no character array.
%      "Unknown focusing method!"
%      "Argument 7 must be a scalar!"   F.
%      "Argument 8 must be a string", "Unknown error level!"   ERR_LEVEL.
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
%    sample nearest to the arrival time of its centre) or "footprint" (the cell
%    shared among the samples its arrival times span: the same accuracy with far
%    fewer cells); this surface has no exact form, and under "exact" takes the
%    footprint model. See help vemba_cellmodel.
%
%  Example
%    % the focal line, nearer, beside the axis
%    P = [0 0 30; 0 0 15; 5 0 30];
%    h0 = vembarect_f(P, [20 5], [0.05 0.05 0.01 4000], 0, [1 1500 0], ...
%                     'off', 30);
%    h = vembarect_f(P, [20 5], [0.05 0.05 0.01 4000], 0, [1 1500 0], 'x', 30);
%    t = (0:3999) * 0.01;                      % us
%    plot(t, h0(:, 1), t, h(:, 1));
%    legend('off', 'x'); xlabel('t [us]'); ylabel('SIR [m/s]');
%
%  See also: vembarect_f_p, vembarect, vembacirc_f, vemba_timewin,
%            vemba_pressure, vemba_cellmodel.

%!demo
%! ## The peak SIR along the axis of a 20 x 5 mm piston, unfocused and focused
%! ## in x at F = 30 mm: the line focus along y lifts the peak near 30 mm.
%! z = (10:0.5:60)';
%! P = [zeros(size(z)), zeros(size(z)), z];
%! h0 = vembarect_f (P, [20 5], [0.05 0.05 0.01 5000], 0, [1 1500 0], "off", ...
%!                   30);
%! h = vembarect_f (P, [20 5], [0.05 0.05 0.01 5000], 0, [1 1500 0], "x", 30);
%! plot (z, max (h0), z, max (h));
%! xlabel ("z [mm]"); ylabel ("peak SIR [m/s]");
%! legend ("off", "x, F = 30 mm");
%! title ("vembarect_f: 20 x 5 mm piston, peak SIR on the axis", ...
%!        "interpreter", "none");

%!test
%! ## "xy": the waves of all cells meet at the focal point at the time
%! ## sqrt(D^2 + F^2)/cp, D the diagonal: one sample holds every cell. "x": the
%! ## cells of the middle rows arrive together at sqrt(A^2 + F^2)/cp.
%! old = vemba_cellmodel ("point");
%! unwind_protect
%!   F = 30;
%!   h = vembarect_f ([0 0 F], [20 5], [0.05 0.05 0.01 4000], 0, [1 1500 0], ...
%!                    "xy", F);
%!   assert (find (h) - 1, round (sqrt (20^2 + 5^2 + F^2) / 1.5 / 0.01));
%!   [x, y] = meshgrid (-9.975:0.05:9.975, -2.475:0.05:2.475);
%!   r = sqrt (x(:).^2 + y(:).^2 + F^2);
%!   s = sum (0.05 * 0.05 ./ (2 * pi * r)) / 0.01 * 1000;
%!   assert (sum (h), s, 1e-10 * s);
%!   h = vembarect_f ([0 0 F], [20 5], [0.05 0.05 0.01 4000], 0, [1 1500 0], ...
%!                    "x", F);
%!   assert (find (h, 1) - 1, round (sqrt (20^2 + F^2) / 1.5 / 0.01));
%!   assert (sum (h), s, 1e-10 * s);
%! unwind_protect_cleanup
%!   vemba_cellmodel (old);
%! end_unwind_protect

%!test
%! ## "off" is the piston of vembarect (to the rounding of the cell centres).
%! P = [0 0 30; 0 0 15; 5 2 30];
%! h0 = vembarect_f (P, [20 5], [0.05 0.05 0.01 4000], 0, [1 1500 0], "off", ...
%!                   30);
%! h = vembarect (P, [20 5], [0.05 0.05 0.01 4000], 0, [1 1500 0]);
%! assert (h0, h, 1e-12 * max (h(:)));

%!test
%! ## A window too short for the arrivals: "ignore" drops those cells (ERR -3),
%! ## "stop" prints the offset of the first and ends with the identifier
%! ## vemba:vembarect_f:outOfBounds.
%! [h, err] = vembarect_f ([0 0 10], [10 10], [0.1 0.1 0.01 10], 0, ...
%!                         [1 1500 0], "xy", 10, "ignore");
%! assert (err, -3);
%! assert (h, zeros (10, 1));
%! f = @() vembarect_f ([0 0 10], [10 10], [0.1 0.1 0.01 10], 0, [1 1500 0], ...
%!                      "xy", 10);
%! out = evalc ("try, f (); catch e, end");
%! assert (e.identifier, "vemba:vembarect_f:outOfBounds");
%! pat = '^SIR out of bounds \(offset = \d+ samples\)$';
%! assert (! isempty (regexp (strtrim (out), pat)));

%!error <Unknown focusing method!>
%! vembarect_f ([0 0 10], [10 10], [0.1 0.1 0.01 100], 0, [1 1500 0], "z", 10)
%!error <Argument 7 must be a scalar!>
%! vembarect_f ([0 0 10], [10 10], [0.1 0.1 0.01 100], 0, [1 1500 0], "x", ...
%!              [10 20])
