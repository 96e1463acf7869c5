% VEMBACIRC_F_P  Spatial impulse response of a focused disc piston, threaded.
%
%  H = vembacirc_f_p(P, R, [DX DY DT NT], DELAY, [V CP ALPHA], FOC_MET, F,
%                    N_CPU)
%  [H, ERR] = vembacirc_f_p(P, R, [DX DY DT NT], DELAY, [V CP ALPHA], FOC_MET,
%                           F, N_CPU, ERR_LEVEL)
%
%  vembacirc_f with the observation points shared out among N_CPU worker
%  threads: the same result, bit for bit, in a fraction of the time on a
%  many-core machine.
%
%  Spatial impulse response (SIR) of a flat circular piston of radius R in the
%  plane z = 0, centred at the origin, cut into DX x DY cells whose centres lie
%  inside the disc, fired with the focusing delay law FOC_MET at the focal
%  distance F (see help vembacirc_f for the cells, the delay laws and their
%  reference length R).
%
%  Inputs
%    P          no x 3 matrix of observation points [x y z], mm.
%    R          radius of the piston, mm.
%    [DX DY DT NT]  cell sides DX, DY (mm, positive and finite), sampling period
%               DT (us), number of samples NT per column (truncated toward
%               zero).
%    DELAY      start time of the columns, us: one value for every point, or one
%               per point (any shape with as many values as P has rows).
%    [V CP ALPHA]  normal velocity V (m/s), sound speed CP (m/s), attenuation
%               ALPHA (dB/(cm MHz)).
%    FOC_MET    focusing method: "off", "x", "y", "xy" or "x+y" (exact,
%               case-sensitive).
%    F          focal distance, mm (one value; required also for "off").
%    N_CPU      threads to use, one value (finite, at least 1; truncated toward
%               zero); never more threads than points are started. nproc() gives
%               the machine's cores. The points are cut into N_CPU equal slices,
%               one per thread; on a busy machine the slices wait for the
%               slowest thread, and more threads than cores can be faster:
%               vembarect_p, 1,000 points, 0.02 mm cells, 15 cores: 15 threads
%               6.9x the serial call, 30 threads 9.9x, 60 threads 11.4x
%               (bench/bench_threads.m).
%    ERR_LEVEL  optional: "stop" (default), "warn" or "ignore" (see help
%               vembacirc_f).
%    Each bracketed argument is a vector of as many values (a row or a column),
%    R, F and N_CPU one value each. Every number is read from a double matrix
%    (of a complex one only the real part).
%
%  Outputs
%    H          NT x no matrix; column i is the SIR of point i, in m/s (NT x 0
%               for no points).
%    ERR        optional, also without ERR_LEVEL: 0, or -2 ("warn") / -3
%               ("ignore") when a cell fell out of bounds.
%
%  Errors
%    Octave shows each text after the name: "error: vembacirc_f_p: <text>".
%    Each error has an identifier vemba:vembacirc_f_p:<kind> (help vemba lists
%    the kinds).
%    Error levels, for a cell whose sample k lies outside 0 .. NT-1:
%      "stop"     every thread that meets such a cell prints
%                 "SIR out of bounds (offset = N samples)" and stops; once all
%                 threads are done, the call ends with an error of no text
%                 (Octave shows "error: " alone). N < 0: N samples before the
%                 first; N > 0: N samples past the end (N = k - NT + 1). The
%                 error's identifier is vemba:vembacirc_f_p:outOfBounds. To find
%                 the points whose arrivals fall outside their columns, call
%                 again with "ignore" (ERR is -3) or "warn" (every report
%                 printed); vemba_timewin gives the DELAY and NT that hold every
%                 arrival.
%      "warn"     prints the line for every such cell and goes on; ERR is -2.
%      "ignore"   drops such cells silently; ERR is -3.
%    Argument counts
%      "vembacirc_f requires 8 or 9 input arguments!"
%      "Too many output arguments for vembacirc_f!"   more than two outputs
%                 (both count texts name vembacirc_f).
%    Arguments, tested in the order of the arguments
%      "Argument N must be a double matrix!"   argument N (1 to 5, 7, 8) of
%                 another class (single, integer, logical, sparse, char, cell
%                 ...).
%      "Argument 1 must be a (number of observation points) x 3 matrix!"
%      "Argument 2 must be a scalar!"
%      "Argument 2 must hold a finite radius!"   R is Inf or NaN, or so large
%                 that R^2 overflows.
%      "Argument 3 must be a vector of length 4!"
%      "Argument 3 must hold positive finite cell sizes dx and dy!"
%      "Argument 3 must hold a number of samples NT of at most 2147483647!"
%      "Argument 3 holds cell sizes dx and dy too small for the radius!"   more
%                 than 2^50 cells across the disc, a loop that would not end.
%      "Argument 4 must be a scalar or a vector with a length equal to the
%       number of observation points!"
%      "Argument 5 must be a vector of length 3!"
%      "Argument 5 must hold an attenuation ALPHA of 0 to 1e6 dB/(cm MHz)!"
%      "Argument 6 must be a string"   FOC_MET is no character array.
%      "Unknown focusing method!"
%      "Argument 7 must be a scalar!"   F.
%      "Argument 8 must be a scalar!"   N_CPU.
%      "Argument 8 must be larger or equal to 1 (min number of CPUs)!"   also
%                 Inf and NaN.
%      "Argument 9 must be a string", "Unknown error level!"   ERR_LEVEL.
%    During the computation
%      "SIR out of bounds (offset = N samples)"   printed, as the error level
%                 says.
%      "Error when creating a new thread!"   the system refused a thread; the
%                 call ends without H.
%
%  Ctrl-C
%    Ctrl-C stops every thread within about a second; each prints
%    "Thread for observation points i -> j bailing out!" (its points i to j) and
%    the call ends with the error "CTRL-C pressed!". No H is returned, and
%    Octave stays usable.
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
%    [x, z] = meshgrid(linspace(-10, 10, 41), linspace(10, 50, 41));
%    % the x-z plane in front of the piston
%    P = [x(:), zeros(numel(x), 1), z(:)];
%    h = vembacirc_f_p(P, 8, [0.1 0.1 0.01 5000], 0, [1 1500 0], 'xy', 30, ...
%                      nproc());
%    imagesc(x(1, :), z(:, 1), reshape(max(h), size(x)));
%    xlabel('x [mm]'); ylabel('z [mm]');
%
%  See also: vembacirc_f, vembacirc_p, vemba_timewin, vemba_pressure,
%            vemba_cellmodel.

%!demo
%! ## The peak SIR over the x-z plane of a disc of radius 8 mm focused at
%! ## F = 30 mm, threaded over the points.
%! [x, z] = meshgrid (linspace (-10, 10, 41), linspace (10, 50, 41));
%! P = [x(:), zeros(numel (x), 1), z(:)];
%! h = vembacirc_f_p (P, 8, [0.1 0.1 0.01 4000], 0, [1 1500 0], "xy", 30, ...
%!                    nproc ());
%! imagesc (x(1,:), z(:,1), log10 (reshape (max (h), size (x))));
%! axis xy; colorbar;
%! xlabel ("x [mm]"); ylabel ("z [mm]");
%! title ("vembacirc_f_p: log10 of the peak SIR [m/s], focus at 30 mm", ...
%!        "interpreter", "none");

%!test
%! ## Bit for bit the result of vembacirc_f, whatever the number of threads
%! ## (more threads than points too), ERR as well: the window starts at 8 us
%! ## and ends before the last arrivals, which "ignore" drops.
%! P = [(-6:1.5:6)', zeros(9, 1), 15 * ones(9, 1)];
%! [h1, e1] = vembacirc_f (P, 5, [0.1 0.1 0.01 400], 8, [1 1500 0], "xy", ...
%!                         12, "ignore");
%! assert (e1, -3);
%! assert (any (h1(:)));
%! for n = [1 3 20 2.9]
%!   [h, e] = vembacirc_f_p (P, 5, [0.1 0.1 0.01 400], 8, [1 1500 0], "xy", ...
%!                           12, n, "ignore");
%!   assert (isequal (h, h1));
%!   assert (e, e1);
%! endfor
%! h = vembacirc_f_p (P(2:end, :), 5, [0.1 0.1 0.01 400], 8 + (1:8) * 0.1, ...
%!                    [1 1500 0], "xy", 12, 4, "ignore");
%! h1 = vembacirc_f (P(2:end, :), 5, [0.1 0.1 0.01 400], 8 + (1:8) * 0.1, ...
%!                   [1 1500 0], "xy", 12, "ignore");
%! assert (isequal (h, h1));

%!test
%! ## "stop": every thread that meets a sample out of bounds prints its offset
%! ## and stops; the call ends with the identifier
%! ## vemba:vembacirc_f_p:outOfBounds.
%! f = @() vembacirc_f_p ([0 0 10; 0 0 11; 0 0 12], 5, [0.1 0.1 0.01 10], 0, ...
%!                        [1 1500 0], "xy", 12, 3);
%! out = evalc ("try, f (); catch e, end");
%! assert (e.identifier, "vemba:vembacirc_f_p:outOfBounds");
%! lines = strsplit (strtrim (out), "\n");
%! assert (numel (lines), 3);
%! pat = '^SIR out of bounds \(offset = \d+ samples\)$';
%! assert (all (! cellfun (@isempty, regexp (lines, pat))));

%!error <vembacirc_f requires 8 or 9 input arguments!>
%! vembacirc_f_p ([0 0 10], 5)
%!error <Argument 8 must be larger or equal to 1 \(min number of CPUs\)!>
%! vembacirc_f_p ([0 0 10], 5, [0.1 0.1 0.01 100], 0, [1 1500 0], "xy", 12, 0)
