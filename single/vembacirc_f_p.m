##  [H, ERR] = vembacirc_f_p(P, R, [DX DY DT NT], DELAY, [V CP ALPHA], FOC_MET, F, N_CPU,
##                           ERR_LEVEL)
##
##  vembacirc_f with the observation points shared out among N_CPU worker threads: the same
##  result, bit for bit, in a fraction of the time on a many-core machine.
##
##  Spatial impulse response (SIR) of a flat circular piston of radius R in the plane z = 0,
##  centred at the origin, cut into DX x DY cells whose centres lie inside the disc, fired with
##  the focusing delay law FOC_MET at the focal distance F (see help vembacirc_f for the cells,
##  the delay laws and their reference length R).
##
##  Inputs
##    P          no x 3 matrix of observation points [x y z], mm.
##    R          radius of the piston, mm.
##    [DX DY DT NT]  cell sides DX, DY (mm, positive and finite), sampling period DT (us),
##               number of samples NT per column.
##    DELAY      start time of the columns, us: one value for every point, or one per point.
##    [V CP ALPHA]  normal velocity V (m/s), sound speed CP (m/s), attenuation ALPHA
##               (dB/(cm MHz)).
##    FOC_MET    focusing method: "off", "x", "y", "xy" or "x+y" (exact, case-sensitive).
##    F          focal distance, mm (one value; required also for "off").
##    N_CPU      threads to use (finite, at least 1; truncated toward zero); never more
##               threads than points are started. nproc() gives the machine's cores.
##    ERR_LEVEL  optional: "stop" (default), "warn" or "ignore" (see help vembacirc_f).
##
##  Outputs
##    H          NT x no matrix; column i is the SIR of point i, in m/s.
##    ERR        optional: 0, or -2 ("warn") / -3 ("ignore") when a cell fell out of bounds.
##
##  Error levels
##    "stop"     every thread that meets an out-of-bounds cell prints
##               "SIR out of bounds (offset = N samples)"; the call then ends with an error.
##    "warn"     prints the line for every such cell and goes on; ERR is -2.
##    "ignore"   drops such cells silently; ERR is -3.
##
##  Refused arguments: those of vembacirc_f (see help vembacirc_f), and for N_CPU
##    "Argument 8 must be a scalar!", "Argument 8 must be a double matrix!",
##    "Argument 8 must be larger or equal to 1 (min number of CPUs)!"; the level option is then
##  argument 9 ("Argument 9 must be a string", "Unknown error level!"). Wrong counts are
##  reported under the serial name: "vembacirc_f requires 8 or 9 input arguments!" and
##  "Too many output arguments for vembacirc_f!".
##
##  Ctrl-C stops every thread after its current point; each prints "Thread for observation
##  points i -> j bailing out!" and the call ends with the error "CTRL-C pressed!".
##
##  Cell model: how a cell's contribution is placed in its column is set for the whole process
##  with vemba_cellmodel: "point" (the default: the whole cell at the sample nearest to the
##  arrival time of its centre) or "footprint" (the cell shared among the samples its arrival
##  times span: the same accuracy with far fewer cells). See help vemba_cellmodel.
##
##  Example
##    [x, z] = meshgrid(linspace(-10, 10, 81), linspace(10, 50, 81));
##    P = [x(:), zeros(numel(x), 1), z(:)];     % the x-z plane in front of the piston
##    h = vembacirc_f_p(P, 8, [0.1 0.1 0.01 5000], 0, [1 1500 0], "xy", 30, nproc());
##    imagesc(x(1, :), z(:, 1), reshape(max(h), size(x))); xlabel('x [mm]'); ylabel('z [mm]');
##
##  See also: vembacirc_f, vemba_cellmodel.
