##  [H, ERR] = vembasphere_d_p(P, [R RCURV], [DX DY DT NT], DELAY, [V CP ALPHA], N_CPU, ERR_LEVEL)
##
##  vembasphere_d with the observation points shared out among N_CPU worker threads: the same
##  result, bit for bit, in a fraction of the time on a many-core machine.
##
##  Spatial impulse response (SIR) of a convex (defocusing) spherical cap: the part of the sphere
##  of radius RCURV inside the circular outline of radius R, its apex at the origin and its
##  centre of curvature behind it at (0, 0, -RCURV), seen from observation points in z > 0. The
##  disc of radius R is cut into DX x DY cells whose first corners are lifted onto the cap; each
##  cell's area comes from the heights of its four corners, and cells that face away from the
##  point count with zero area (see help vembasphere_d for the cells, the shadowing and the
##  model). The cap is meant for R + max(DX, DY) below RCURV; past that the values are not
##  numbers.
##
##  Inputs
##    P          no x 3 matrix of observation points [x y z], mm.
##    [R RCURV]  radius of the circular outline and radius of curvature, mm.
##    [DX DY DT NT]  cell sides DX, DY (mm, positive and finite), sampling period DT (us),
##               number of samples NT per column.
##    DELAY      start time of the columns, us: one value for every point, or one per point.
##    [V CP ALPHA]  normal velocity V (m/s), sound speed CP (m/s), attenuation ALPHA
##               (dB/(cm MHz)).
##    N_CPU      threads to use (finite, at least 1; truncated toward zero); never more
##               threads than points are started. nproc() gives the machine's cores.
##    ERR_LEVEL  optional: "stop" (default), "warn" or "ignore" (see help vembasphere_d).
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
##  Refused arguments: those of vembasphere_d (see help vembasphere_d), and for N_CPU
##    "Argument 6 must be a scalar!", "Argument 6 must be a double matrix!",
##    "Argument 6 must be larger or equal to 1 (min number of CPUs)!"; the level option is then
##  argument 7 ("Argument 7 must be a string"), and an unknown level gives
##  "vembasphere_d_p: Unknown error level!". Too many outputs give
##  "Too many output arguments for vembasphere_d_p!".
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
##    [x, z] = meshgrid(linspace(-20, 20, 81), linspace(2, 42, 81));
##    P = [x(:), zeros(numel(x), 1), z(:)];     % the x-z plane in front of the cap
##    h = vembasphere_d_p(P, [10 40], [0.1 0.1 0.01 4000], 0, [1 1500 0], nproc());
##    imagesc(x(1, :), z(:, 1), reshape(max(h), size(x))); xlabel('x [mm]'); ylabel('z [mm]');
##
##  See also: vembasphere_d, vembasphere_f_p, vemba_cellmodel.
