##  [H, ERR] = vembacylind_d_p(P, [A B R], [DX DY DT NT], DELAY, [V CP ALPHA], N_CPU, ERR_LEVEL)
##
##  vembacylind_d with the observation points shared out among N_CPU worker threads: the same
##  result, bit for bit, in a fraction of the time on a many-core machine.
##
##  Spatial impulse response (SIR) of a convex (defocusing) cylindrical transducer: a rectangle
##  of length A along x and chord width B across y, bent into a piece of a cylinder of radius R,
##  its middle line on the x axis and the cylinder axis behind it, along the line y = 0, z = -R,
##  seen from observation points in z > 0 (on its bulging side). The rows across the curvature
##  lie at the arc angles phi = -phimax + (k + 1/2)*dphi, with phimax = asin(B/(2R)) and
##  dphi = asin(DY/R), at y = R*sin(phi); every cell has the area R*DX*dphi, and cells that face
##  away from the point count with zero weight (see help vembacylind_d for the cells, the
##  visibility and the model). The surface needs B <= 2R; with DY > R there is no row and the
##  columns are zero.
##
##  Inputs
##    P          no x 3 matrix of observation points [x y z], mm.
##    [A B R]    length along x, chord width across y and radius of curvature, mm.
##    [DX DY DT NT]  cell sides DX (along x) and DY (the arc step across), mm, positive and
##               finite; sampling period DT (us); number of samples NT per column.
##    DELAY      start time of the columns, us: one value for every point, or one per point.
##    [V CP ALPHA]  normal velocity V (m/s), sound speed CP (m/s), attenuation ALPHA
##               (dB/(cm MHz)).
##    N_CPU      threads to use (finite, at least 1; truncated toward zero); never more
##               threads than points are started. nproc() gives the machine's cores.
##    ERR_LEVEL  optional: "stop" (default), "warn" or "ignore" (see help vembacylind_d).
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
##  Refused arguments: those of vembacylind_d (see help vembacylind_d), and for N_CPU
##    "Argument 6 must be a scalar!", "Argument 6 must be a double matrix!",
##    "Argument 6 must be larger or equal to 1 (min number of CPUs)!"; the level option is then
##  argument 7 ("Argument 7 must be a string", "Unknown error level!"). B > 2R is refused on the
##  calling thread, before any thread starts and only when there is an observation point, with
##  the message of the serial plug-in:
##    "Error in vembacylind_d: the y-size, b, must be less than the diameter 2R!".
##  Too many outputs give "Too many output arguments for vembacylind_d_p !".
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
##    [y, z] = meshgrid(linspace(-15, 15, 81), linspace(2, 32, 81));
##    P = [zeros(numel(y), 1), y(:), z(:)];     % the y-z plane in front of the surface
##    h = vembacylind_d_p(P, [10 12 20], [0.1 0.1 0.01 4000], 0, [1 1500 0], nproc());
##    imagesc(y(1, :), z(:, 1), reshape(max(h), size(y))); xlabel('y [mm]'); ylabel('z [mm]');
##
##  See also: vembacylind_d, vembacylind_f_p, vemba_cellmodel.
