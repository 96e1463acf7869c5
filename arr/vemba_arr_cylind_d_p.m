##  [H, ERR] = vemba_arr_cylind_d_p(P, [A B R], C, [DX DY DT NT], DELAY, [V CP ALPHA],
##                                  FOC_MET, FOC_PAR, STEER_MET, [THETA PHI],
##                                  APOD_MET, W, APOD_PAR, N_CPU, ERR_LEVEL)
##
##  vemba_arr_cylind_d with the observation points shared out among N_CPU worker threads: the same
##  result, bit for bit, in a fraction of the time on a many-core machine.
##
##  The elements, the delay and weight laws, arguments 1 to 13, the outputs and the texts that
##  refuse arguments 1 to 13 are those of vemba_arr_cylind_d (see help vemba_arr_cylind_d).
##  The threaded form adds:
##
##  Inputs
##    N_CPU      threads to use (finite, at least 1; truncated toward zero); never more
##               threads than points are started. nproc() gives the machine's cores.
##    ERR_LEVEL  optional: "stop" (default), "warn" or "ignore", as for vemba_arr_cylind_d.
##
##  Error levels
##    As for vemba_arr_cylind_d, except that with "stop" every thread that meets an
##    out-of-bounds cell prints "SIR out of bounds (offset = N samples)" (at most once for
##    each element of the point it is on, which it still finishes), and the call ends with
##    an error once all threads are done.
##
##  Refused arguments that differ from vemba_arr_cylind_d (the texts are exact)
##    "vemba_arr_cylind_d_p requires 14 or 15 input arguments!"
##    "Too many output arguments for vemba_arr_cylind_d_p!"  more than two outputs.
##    "Argument 14 must be a scalar!", "Argument 14 must be larger or equal to 1 (min
##     number of CPUs)!"
##    "Argument 15 must be a string", "Unknown error level!"
##    "Error in vemba_arr_cylind_d: the y-width, b, must be less than the diameter 2R!"
##               B > 2R, after all the other tests, on the calling thread before any
##               thread starts (with at least one point and one element).
##
##  Ctrl-C stops every thread after its current point; each prints "Thread for observation
##  points i -> j bailing out!" and the call ends with the error "CTRL-C pressed!".
##
##  Cell model: how a cell's contribution is placed in its column is set for the whole process
##  with vemba_cellmodel: "point" (the default: the whole cell at the sample nearest to the
##  arrival time of its centre) or "footprint" (the cell shared among the samples its arrival
##  times span: the same accuracy with far fewer cells). See help vemba_cellmodel.
##
##  Example (elements 0.4 x 5 mm, curved with R = 30 mm, at a 0.5 mm pitch)
##    N = 16; pitch = 0.5;
##    C = [((0:N-1)' - (N-1)/2) * pitch, zeros(N, 2)];   % centres on the x axis, mm
##    x = linspace(-5, 5, 101)';
##    P = [x, zeros(size(x)), 30 * ones(size(x))];      % a line through the focus
##    h = vemba_arr_cylind_d_p(P, [0.4 5 30], C, [0.05 0.05 0.01 3000], 0, [1 1500 0], ...
##                             "x", 30, "off", [0 0], "off", 0, 0, nproc());
##    plot((0:2999) * 0.01, h(:, 51)); xlabel('t [us]'); ylabel('SIR [m/s]');
##    title('at the focus (0, 0, 30) mm');
##
##  See also: vemba_arr_cylind_d, vemba_arr_cylind_f, vembacylind_d, vemba_arr_rect,
##            vemba_cellmodel.
