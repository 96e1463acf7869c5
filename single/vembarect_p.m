##  [H, ERR] = vembarect_p(P, [A B], [DX DY DT NT], DELAY, [V CP ALPHA], N_CPU, ERR_LEVEL)
##
##  vembarect with the observation points shared out among N_CPU worker threads: the same
##  result, bit for bit, in a fraction of the time on a many-core machine.
##
##  Spatial impulse response (SIR) of a flat rectangular piston in the plane z = 0, centred at
##  the origin, side A along x and B along y, cut into DX x DY cells (see help vembarect for the
##  model).
##
##  Inputs
##    P          no x 3 matrix of observation points [x y z], mm.
##    [A B]      piston sides along x and y, mm.
##    [DX DY DT NT]  cell sides DX, DY (mm, positive and finite), sampling period DT (us),
##               number of samples NT per column.
##    DELAY      start time of the columns, us: one value for every point, or one per point.
##    [V CP ALPHA]  normal velocity V (m/s), sound speed CP (m/s), attenuation ALPHA
##               (dB/(cm MHz)).
##    N_CPU      threads to use (finite, at least 1; truncated toward zero); never more
##               threads than points are started. nproc() gives the machine's cores.
##    ERR_LEVEL  optional: "stop" (default), "warn" or "ignore" (see help vembarect).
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
##  Ctrl-C stops every thread after its current point; each prints "Thread for observation
##  points i -> j bailing out!" and the call ends with the error "CTRL-C pressed!".
##
##  Cell model: how a cell's contribution is placed in its column is set for the whole process
##  with vemba_cellmodel: "point" (the default: the whole cell at the sample nearest to the
##  arrival time of its centre) or "footprint" (the cell shared among the samples its arrival
##  times span: the same accuracy with far fewer cells). See help vemba_cellmodel.
##
##  Example
##    x = linspace(-15, 15, 301)';
##    P = [x, zeros(size(x)), 30 * ones(size(x))];   % a line 30 mm in front of the piston
##    h = vembarect_p(P, [10 10], [0.05 0.05 0.01 4000], 0, [1 1500 0], nproc());
##    imagesc(x, (0:3999) * 0.01, h); xlabel('x [mm]'); ylabel('t [us]');
##
##  See also: vembarect, vemba_cellmodel.
