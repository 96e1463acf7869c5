##  [H, ERR] = vembaline_p(P, A, [DX DY DT NT], DELAY, [V CP ALPHA], N_CPU, ERR_LEVEL)
##
##  vembaline with the observation points shared out among N_CPU worker threads: the same
##  result, bit for bit, in a fraction of the time on a many-core machine.
##
##  Spatial impulse response (SIR) of a line source of length A along the x axis, centred at the
##  origin, cut into segments of length DX, each counting with the area DX*DY (see help
##  vembaline for the segments and the model).
##
##  Inputs
##    P          no x 3 matrix of observation points [x y z], mm.
##    A          length of the line, mm.
##    [DX DY DT NT]  segment length DX (mm, positive and finite), strip width DY (mm),
##               sampling period DT (us), number of samples NT per column.
##    DELAY      start time of the columns, us: one value for every point, or one per point.
##    [V CP ALPHA]  normal velocity V (m/s), sound speed CP (m/s), attenuation ALPHA
##               (dB/(cm MHz)).
##    N_CPU      threads to use (finite, at least 1; truncated toward zero); never more
##               threads than points are started. nproc() gives the machine's cores.
##    ERR_LEVEL  optional: "stop" (default), "warn" or "ignore" (see help vembaline).
##
##  Outputs
##    H          NT x no matrix; column i is the SIR of point i, in m/s.
##    ERR        optional: 0, or -2 ("warn") / -3 ("ignore") when a segment fell out of bounds.
##
##  Error levels
##    "stop"     every thread that meets an out-of-bounds segment prints
##               "SIR out of bounds (offset = N samples)"; the call then ends with an error.
##    "warn"     prints the line for every such segment and goes on; ERR is -2.
##    "ignore"   drops such segments silently; ERR is -3.
##
##  Refused arguments: those of vembaline (see help vembaline), and for N_CPU
##    "Argument 6 must be a scalar!", "Argument 6 must be a double matrix!",
##    "Argument 6 must be larger or equal to 1 (min number of CPUs)!".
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
##    [y, z] = meshgrid(linspace(-5, 5, 41), linspace(1, 11, 41));
##    P = [zeros(numel(y), 1), y(:), z(:)];     % a plane across the middle of the line
##    h = vembaline_p(P, 10, [0.01 0.1 0.01 1000], 0, [1 1500 0], nproc());
##    imagesc(reshape(max(h), size(y))); title('peak SIR [m/s]');
##
##  See also: vembaline, vemba_cellmodel.
