% VEMBA_ARR_CIRC_P  Threaded spatial impulse response of an array of discs.
%
%  H = vemba_arr_circ_p(P, R, C, [DX DY DT NT], DELAY, [V CP ALPHA], FOC_MET,
%                       FOC_PAR, STEER_MET, [THETA PHI], APOD_MET, W, APOD_PAR,
%                       N_CPU)
%  [H, ERR] = vemba_arr_circ_p(P, R, C, [DX DY DT NT], DELAY, [V CP ALPHA],
%                              FOC_MET, FOC_PAR, STEER_MET, [THETA PHI],
%                              APOD_MET, W, APOD_PAR, N_CPU, ERR_LEVEL)
%
%  vemba_arr_circ with the observation points shared out among N_CPU worker
%  threads: the same result, bit for bit, in a fraction of the time on a
%  many-core machine.
%
%  The elements, the delay and weight laws and the cell model are those of
%  vemba_arr_circ (see help vemba_arr_circ); arguments 1 to 13 and the outputs
%  are the same.
%
%  Inputs
%    All fourteen are required, also those that the chosen methods do not read.
%    P          no x 3 matrix of observation points [x y z], mm.
%    R          element radius, mm; the same for every element.
%    C          N x 3 matrix of element centres [x_i y_i z_i], mm, one row per
%               element; N is the number of elements. z_i is read but ignored:
%               every disc lies in z = 0. With no rows (N = 0) every column
%               is zero.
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
%    FOC_MET    focusing method: "off", "x", "y", "xy", "x+y" or "ud" (exact,
%               case-sensitive, as all the option texts).
%    FOC_PAR    for "ud": the N element delays, us, in the order of the rows of
%               C (any shape with N entries); for the other methods the focal
%               distance F, mm, one value (read, not used, with "off").
%    STEER_MET  steering method: "off", "x", "y" or "xy".
%    [THETA PHI]  steering angles, degrees: THETA in the x-z plane ("x", "xy"),
%               PHI in the y-z plane ("y", "xy"); two values also with "off".
%    APOD_MET   apodization method: "off", "ud", "triangle", "gauss", "raised",
%               "simply" or "clamped".
%    W          for "ud": the N element weights, in the order of the rows of C
%               (any shape with N entries); for the other methods present but
%               not read.
%    APOD_PAR   parameter p of "gauss" and "raised", one value; read, not used,
%               by the other methods.
%    N_CPU      threads to use, one value (finite, at least 1; truncated toward
%               zero); never more threads than points are started. nproc() gives
%               the machine's cores. The points are cut into N_CPU equal slices,
%               one per thread; on a busy machine the slices wait for the
%               slowest thread, and more threads than cores can be faster:
%               vembarect_p, 1,000 points, 0.02 mm cells, 15 cores: 15 threads
%               6.9x the serial call, 30 threads 9.9x, 60 threads 11.4x
%               (bench/bench_threads.m).
%    ERR_LEVEL  optional: "stop" (default), "warn" or "ignore": what to do when
%               a cell's sample falls outside the NT samples of its column.
%    Each bracketed argument is a vector of as many values (a row or a column).
%    Every number is read from a double matrix (of a complex one only the real
%    part).
%
%  Outputs
%    H          NT x no matrix; column n is the SIR of point n, in m/s (an
%               NT x 0 matrix for no points).
%    ERR        optional, also without ERR_LEVEL: 0, or -2 ("warn") / -3
%               ("ignore") when a cell fell out of bounds.
%
%  Errors
%    Octave shows each text after the name: "error: vemba_arr_circ_p: <text>".
%    Each error has an identifier vemba:vemba_arr_circ_p:<kind> (help vemba
%    lists the kinds).
%    Error levels, for a cell whose sample k lies outside 0 .. NT-1:
%      "stop"     every thread that meets such a cell prints
%                 "SIR out of bounds (offset = N samples)" (at most once for
%                 each element of the point it is on, which it still finishes)
%                 and stops; once all threads are done, the call ends with an
%                 error of no text (Octave shows "error: " alone). N < 0: N
%                 samples before the first; N > 0: N samples past the end
%                 (N = k - NT + 1). The error's identifier is
%                 vemba:vemba_arr_circ_p:outOfBounds. To find the points whose
%                 arrivals fall outside their columns, call again with "ignore"
%                 (ERR is -3) or "warn" (every report printed); vemba_timewin
%                 (the element delays as its TAU) gives the DELAY and NT that
%                 hold every arrival.
%      "warn"     prints the line for every such cell and goes on; ERR is -2.
%      "ignore"   drops such cells silently; ERR is -3.
%    Argument counts
%      "vemba_arr_circ_p requires 14 or 15 input arguments!"
%      "Too many output arguments for vemba_arr_circ_p !"   more than two
%                 outputs.
%    Arguments, tested in the order of the arguments
%      "Argument N must be a double matrix!"   argument N (1 to 6, 8, 10, 13,
%                 14, and 12 for "ud" weights) of another class (single,
%                 integer, logical, sparse, char, cell ...).
%      "Argument 1 must be a (number of observation points) x 3 matrix!"
%      "Argument 2 must be a scalar!"
%      "Argument 2 must hold a finite element radius!"   R is Inf or NaN, or R^2
%                 overflows.
%      "Argument 3 must a (number of array elements) x 3 matrix!"   C without 3
%                 columns.
%      "Argument 4 must be a vector of length 4!"
%      "Argument 4 must hold positive finite cell sizes dx and dy!"
%      "Argument 4 must hold a number of samples NT of at most 2147483647!"
%      "Argument 4 holds cell sizes dx and dy too small for the elements!"   an
%                 element with more than 2^50 cells along x or y, counted from
%                 the origin (an infinite centre among them): a loop that would
%                 not end.
%      "Argument 5 must be a scalar or a vector with a length equal to the
%       number of observation points!"
%      "Argument 6 must be a vector of length 3!"
%      "Argument 6 must hold an attenuation ALPHA of 0 to 1e6 dB/(cm MHz)!"
%      "Argument 7 must be a string"   FOC_MET is no character array.
%      "delays must have the same length as the number of array elements.!"
%                 "ud" focusing with a FOC_PAR of another length than N; the
%                 call first prints the line
%          The time delay vector (argument 8) for user defined ('ud') focusing
%      "Argument 8 to must be a scalar!"   FOC_PAR of any other method name
%                 (known or not) is not one value.
%      "Unknown focusing method!"
%      "Argument 9 must be a string"   STEER_MET is no character array.
%      "Unknown beamsteering method!"
%      "Argument 10 must be a vector of length 2!"
%      "Argument 11 must be a string"   APOD_MET is no character array.
%      "The length of argument 12 (apodization vector) must be the same as the
%       number of array elements!"   "ud" apodization with a W of another
%                 length than N.
%      "Unknown apodization method!"
%      "Argument 13 must be a scalar"   APOD_PAR.
%      "Argument 14 must be a scalar!"   N_CPU.
%      "Argument 14 must be larger or equal to 1 (min number of CPUs)!"   also
%                 Inf and NaN.
%      "Argument 15 must be a string", "Unknown error level!"   ERR_LEVEL.
%    During the computation
%      "SIR out of bounds (offset = N samples)"   printed, as the error
%                 level says.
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
%    sample nearest to the arrival time of its centre), "footprint" (the cell
%    shared among the samples its arrival times span: the same accuracy with far
%    fewer cells) or "exact" (every sample the exact mean of the SIR over its
%    interval, without cells; with ALPHA > 0 each sample attenuated part by
%    part). See help vemba_cellmodel.
%
%  Example
%    % discs of radius 0.2 mm at a 0.5 mm pitch
%    N = 16; pitch = 0.5;
%    C = [((0:N-1)' - (N-1)/2) * pitch, zeros(N, 2)];   % on the x axis, mm
%    x = linspace(-5, 5, 101)';
%    P = [x, zeros(size(x)), 30 * ones(size(x))];   % across the focus
%    h = vemba_arr_circ_p(P, 0.2, C, [0.02 0.02 0.01 3000], 0, [1 1500 0], ...
%                         'x', 30, 'off', [0 0], 'off', 0, 0, nproc());
%    plot((0:2999) * 0.01, h(:, 51)); xlabel('t [us]'); ylabel('SIR [m/s]');
%    title('at the focus (0, 0, 30) mm');
%
%  See also: vemba_arr_circ, vembacirc, vemba_arr_rect, vemba_apodwin,
%            vemba_txlaw, vemba_timewin, vemba_cellmodel, vemba_pressure.

%!demo
%! % the peak SIR across the focus at z = 30 mm of
%! % 16 discs of radius 0.2 mm, 0.5 mm pitch, "x" focusing
%! C = [((0:15)' - 7.5) * 0.5, zeros(16, 2)];
%! x = linspace(-5, 5, 101)';
%! P = [x, zeros(101, 1), 30 * ones(101, 1)];
%! s = [0.02 0.02 0.01 300];  m = [1 1500 0];
%! h = vemba_arr_circ_p(P, 0.2, C, s, 19, m, "x", 30, "off", ...
%!   [0 0], "off", 0, 0, 4);
%! plot(x, max(h)); xlabel('x [mm]'); ylabel('peak SIR [m/s]');
%! title('across the focus (z = 30 mm), 4 threads');

%!test
%! % the bits of vemba_arr_circ, whatever the number of threads (also more
%! % threads than points, and N_CPU truncated toward zero)
%! C = [((0:7)' - 3.5) * 0.5, zeros(8, 2)];
%! P = [(-3:3)', zeros(7, 1), 30 * ones(7, 1)];
%! s = [0.02 0.02 0.01 3000];  m = [1 1500 0];
%! a = {0.2, C, s, 0, m, "x", 30, "x", [5 0], "gauss", 0, 2};
%! h = vemba_arr_circ(P, a{:});
%! assert(size(h), [3000 7]);
%! for n = [1 2 3 16 2.9]
%!   assert(vemba_arr_circ_p(P, a{:}, n), h);
%! end
%! % a column too short: the same ERR and H as vemba_arr_circ at "ignore"
%! a{3}(4) = 100;
%! [h, err] = vemba_arr_circ(P, a{:}, "ignore");
%! [hp, errp] = vemba_arr_circ_p(P, a{:}, 3, "ignore");
%! assert(errp, -3);
%! assert(err, -3);
%! assert(hp, h);

%!test
%! % "stop": each of the two threads meets a cell out of bounds and prints
%! % its report, then the call raises vemba:vemba_arr_circ_p:outOfBounds
%! % (the counts of the point model, the default)
%! old = vemba_cellmodel("point");
%! unwind_protect
%!   s = [0.02 0.02 0.01 10];  m = [1 1500 0];
%!   f = @() vemba_arr_circ_p([0 0 30; 1 0 30], 0.2, [0 0 0], s, 0, ...
%!                            m, "off", 0, "off", [0 0], "off", 0, 0, 2);
%!   out = evalc("try, f(); catch e, end");
%!   assert(e.identifier, "vemba:vemba_arr_circ_p:outOfBounds");
%!   assert(numel(strfind(out, "SIR out of bounds (offset = ")), 2);
%! unwind_protect_cleanup
%!   vemba_cellmodel(old);
%! end_unwind_protect

%!error <Argument 14 must be larger or equal to 1 \(min number of CPUs\)!>
%! vemba_arr_circ_p([0 0 30], 0.2, [0 0 0], [0.02 0.02 0.01 10], ...
%!   0, [1 1500 0], "off", 0, "off", [0 0], "off", 0, 0, 0);
%!error <requires 14 or 15 input arguments!> vemba_arr_circ_p([0 0 30])
