% VEMBA_ARR_ANNU_P  Threaded spatial impulse response of an annular array.
%
%  H = vemba_arr_annu_p(P, RADII, [DX DY DT NT], DELAY, [V CP ALPHA],
%                       FOC_MET, FOC_PAR, APOD_MET, APOD, PAR, N_CPU)
%  [H, ERR] = vemba_arr_annu_p(P, RADII, [DX DY DT NT], DELAY,
%                              [V CP ALPHA], FOC_MET, FOC_PAR,
%                              APOD_MET, APOD, PAR, N_CPU, ERR_LEVEL)
%
%  vemba_arr_annu with the observation points shared out among N_CPU worker
%  threads: the same result, bit for bit, in a fraction of the time on a
%  many-core machine.
%
%  Spatial impulse response (SIR) of an annular array: a flat centre disc and
%  concentric flat rings in the plane z = 0, centred on the z axis (see help
%  vemba_arr_annu for the cells and the model). In short:
%    - RADII = [r0 r1 r2 ...] is read in pairs after the first radius:
%      element 0 is the disc of radius r0 (none when r0 = 0), element j >= 1
%      the ring between r(2j-1) and r(2j); with an even count the last radius
%      is sampled but enters no element.
%    - Every radius is sampled as a whole disc with the cells of vembacirc, the
%      distance of a cell being sqrt((x - xs)^2 + z^2 + (y - ys)^2); a ring is
%      its outer disc minus its inner disc.
%    - Element j, of mean radius A_j (r0/2 for the disc, (r(2j-1) + r(2j))/2
%      for a ring), is moved S = fix(W/DT) + 1 samples later (one sample also
%      for W = 0) and weighted. Samples moved outside the column are dropped
%      without a report; a W that is not a number drops the element. Aref is
%      the mean radius of the last element.
%    - Focusing: "off" W = 0;
%      "on" W = (sqrt(Aref^2 + F^2) - sqrt(A_j^2 + F^2)) * 1000/CP;
%      "ud" W = FOC_PAR(j+1).
%    - Apodization (p = PAR): "off" 1; "ud" APOD(j+1);
%      "triangle" 1 - abs(A_j)/Aref; "gauss" exp(-(A_j*p*A_j)/Aref^2);
%      "raised" cos(pi*A_j/Aref) + p; "simply" 1 - A_j^2/Aref^2;
%      "clamped" (1 - A_j^2/Aref^2)^2.
%
%  Inputs
%    P          no x 3 matrix of observation points [x y z], mm.
%    RADII      vector of n radii [r0 r1 r2 ...], mm (a row, a column or a
%               single value). An empty vector gives all-zero columns.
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
%    FOC_MET    focusing method: "off", "on" or "ud".
%    FOC_PAR    "off", "on": the focal distance F, mm (one value, required also
%               for "off"); "ud": a vector of n delays, us, in element order
%               (entries past the last element are not read).
%    APOD_MET   apodization method: "off", "ud", "triangle", "gauss", "raised",
%               "simply" or "clamped".
%    APOD       "ud": a vector of n weights in element order; otherwise present
%               but not read.
%    PAR        apodization parameter p (one value, required for every method).
%    N_CPU      threads to use, one value (finite, at least 1; truncated toward
%               zero); never more threads than points are started. nproc() gives
%               the machine's cores. The points are cut into N_CPU equal slices,
%               one per thread; on a busy machine the slices wait for the
%               slowest thread, and more threads than cores can be faster:
%               vembarect_p, 1,000 points, 0.02 mm cells, 15 cores: 15 threads
%               6.9x the serial call, 30 threads 9.9x, 60 threads 11.4x
%               (bench/bench_threads.m).
%    ERR_LEVEL  optional: "stop" (default), "warn" or "ignore": what to do when
%               a cell's sample falls outside the NT samples of its disc's
%               column.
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
%    Octave shows each text after the name: "error: vemba_arr_annu_p: <text>".
%    Each error has an identifier vemba:vemba_arr_annu_p:<kind> (help vemba
%    lists the kinds).
%    Error levels, for a cell whose sample k lies outside 0 .. NT-1 (only the
%    cells of the discs are checked, not the focusing moves):
%      "stop"     a thread that meets such a cell prints
%                 "SIR out of bounds (offset = N samples)" (once for each disc
%                 of that point that has one), finishes the point and stops;
%                 once all threads are done, the call ends with an error of no
%                 text (Octave shows "error: " alone). N < 0: N samples before
%                 the first; N > 0: N samples past the end (N = k - NT + 1). The
%                 error's identifier is vemba:vemba_arr_annu_p:outOfBounds. To
%                 find the points whose arrivals fall outside their columns,
%                 call again with "ignore" (ERR is -3) or "warn" (every report
%                 printed); vemba_timewin (the shape "circ", the largest radius)
%                 gives the DELAY and NT that hold every disc's arrivals.
%      "warn"     prints the line for every such cell and goes on; ERR is -2.
%      "ignore"   drops such cells silently; ERR is -3.
%    Argument counts
%      "vemba_arr_annu_p requires 11 or 12 input arguments!"
%      "Too many output arguments for vemba_arr_annu_p!"   more than two
%                 outputs.
%    Arguments, tested in the order of the arguments
%      "Argument N must be a double matrix!"   argument N (1 to 5, 7, 10, 11,
%                 and 9 for "ud" weights) of another class (single, integer,
%                 logical, sparse, char, cell ...).
%      "Argument 1 to vemba_arr_annu must be a
%       (number of observation points) x 3 matrix!"   also in vemba_arr_annu_p.
%      "Argument 2 must a vector (number of array elements)"   RADII has several
%                 rows and columns.
%      "Argument 2 must hold finite radii!"   a radius is Inf or NaN, or so
%                 large that its square overflows.
%      "Argument 3 must be a vector of length 4!"
%      "Argument 3 must hold positive finite cell sizes dx and dy!"
%      "Argument 3 must hold a number of samples NT of at most 2147483647!"
%      "Argument 3 holds cell sizes dx and dy too small for the radii!"   more
%                 than 2^50 cells across a disc, a loop that would not end.
%      "Argument 4 must be a scalar or a vector with a length equal to the
%       number of observation points!"
%      "Argument 5 must be a vector of length 3!"
%      "Argument 5 must hold an attenuation ALPHA of 0 to 1e6 dB/(cm MHz)!"
%      "Argument 6 must be a string"   FOC_MET is no character array.
%      "delays must have the same length as the number of array elements.!"
%                 "ud" focusing with a FOC_PAR of another length than n; the
%                 call first prints the line
%          The time delay vector (argument 7) for user defined ('ud') focusing
%      "Argument 7 must be a scalar!"   FOC_PAR of "off", "on" (or of an unknown
%                 FOC_MET) is not one value.
%      "Unknown focusing method!"
%      "Argument 8 must be a string"   APOD_MET is no character array.
%      "The length of argument 9 (apodization vector) must be the same as the
%       number of array elements!"   "ud" apodization with an APOD of another
%                 length than n.
%      "Unknown apodization method!"
%      "Argument 10 must be a scalar"   PAR.
%      "Argument 11 must be a scalar!"   N_CPU.
%      "Argument 11 must be larger or equal to 1 (min number of CPUs)!"   also
%                 Inf and NaN.
%      "Argument 12 must be a string", "Unknown error level!"   ERR_LEVEL.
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
%    % a centre disc and four rings, mm
%    r = [1.5  1.7 2.9  3.1 4.0  4.2 4.9  5.1 5.6];
%    x = linspace(-4, 4, 81)';
%    P = [x, zeros(size(x)), 30 * ones(size(x))];    % across the focus at 30 mm
%    h = vemba_arr_annu_p(P, r, [0.1 0.1 0.01 150], 19.8, ...
%                         [1 1500 0], 'on', 30, 'off', [], 0, nproc());
%    imagesc(x, 19.8 + (0:149) * 0.01, h); xlabel('x [mm]'); ylabel('t [us]');
%
%  See also: vemba_arr_annu, vembacirc_p, vemba_timewin, vemba_cellmodel,
%            vemba_pressure.

%!demo
%! % a centre disc and four rings focused at 30 mm ("on"): the columns along
%! % a line across the focus, 4 threads
%! r = [1.5  1.7 2.9  3.1 4.0  4.2 4.9  5.1 5.6];
%! x = linspace(-4, 4, 81)';
%! P = [x, zeros(81, 1), 30 * ones(81, 1)];
%! h = vemba_arr_annu_p(P, r, [0.1 0.1 0.01 150], 19.8, [1 1500 0], "on", ...
%!                      30, "off", [], 0, 4);
%! imagesc(x, 19.8 + (0:149) * 0.01, h); xlabel('x [mm]'); ylabel('t [us]');
%! title('SIR [m/s] across the focus of an annular array');

%!test
%! % the bits of vemba_arr_annu, whatever the number of threads (also more
%! % threads than points, and N_CPU truncated toward zero)
%! r = [1 1.2 2 2.2 3];
%! P = [(-3:3)', zeros(7, 1), 30 * ones(7, 1)];
%! a = {r, [0.05 0.05 0.01 500], 16, [1 1500 0], "on", 30, "gauss", [], 2};
%! h = vemba_arr_annu(P, a{:});
%! assert(size(h), [500 7]);
%! for n = [1 2 3 16 2.9]
%!   assert(vemba_arr_annu_p(P, a{:}, n), h);
%! end
%! % a column too short: the same ERR and H as vemba_arr_annu at "ignore"
%! a{2}(4) = 100;
%! [h, err] = vemba_arr_annu(P, a{:}, "ignore");
%! [hp, errp] = vemba_arr_annu_p(P, a{:}, 3, "ignore");
%! assert(errp, -3);
%! assert(err, -3);
%! assert(hp, h);

%!test
%! % "stop": each of the two threads meets a disc cell out of bounds and
%! % prints its report, then the call raises vemba:vemba_arr_annu_p:outOfBounds
%! % (the counts of the point model, the default)
%! old = vemba_cellmodel("point");
%! unwind_protect
%!   f = @() vemba_arr_annu_p([0 0 30; 1 0 30], 2, [0.1 0.1 0.01 10], 0, ...
%!                            [1 1500 0], "off", 30, "off", [], 0, 2);
%!   out = evalc("try, f(); catch e, end");
%!   assert(e.identifier, "vemba:vemba_arr_annu_p:outOfBounds");
%!   assert(numel(strfind(out, "SIR out of bounds (offset = ")), 2);
%! unwind_protect_cleanup
%!   vemba_cellmodel(old);
%! end_unwind_protect

%!error <Argument 11 must be larger or equal to 1 \(min number of CPUs\)!>
%! vemba_arr_annu_p([0 0 30], 2, [0.1 0.1 0.01 10], 0, [1 1500 0], "off", ...
%!                  30, "off", [], 0, 0.5);
%!error <requires 11 or 12 input arguments!> vemba_arr_annu_p([0 0 30])
