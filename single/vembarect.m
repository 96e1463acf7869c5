##  [H, ERR] = vembarect(P, [A B], [DX DY DT NT], DELAY, [V CP ALPHA], ERR_LEVEL)
##
##  Spatial impulse response (SIR) of a flat rectangular piston, computed at each observation
##  point by cutting the piston into DX x DY cells; each cell adds its contribution at the sample
##  of its time of flight (or, with ALPHA > 0, a whole attenuated pulse).
##
##  The piston lies in the plane z = 0, centred at the origin, with side A along x and side B
##  along y. Cell centres start at -A/2 + DX/2 and advance by DX while they are <= A/2 (likewise
##  in y), so an uncovered strip at the +x (+y) edge adds nothing. A cell at distance r (mm) adds
##    (DX*DY*V) / (2*pi*r) / DT * 1000
##  at sample round((r*1000/CP - DELAY) / DT) (ties to even); sample k of a column is the time
##  DELAY + k*DT (us).
##
##  Inputs
##    P          no x 3 matrix of observation points [x y z], mm.
##    [A B]      piston sides along x and y, mm.
##    [DX DY DT NT]  cell sides DX, DY (mm, positive and finite), sampling period DT (us),
##               number of samples NT per column.
##    DELAY      start time of the columns, us: one value for every point, or one per point.
##    [V CP ALPHA]  normal velocity V (m/s), sound speed CP (m/s), attenuation ALPHA
##               (dB/(cm MHz)); ALPHA = 0 for a lossless medium. With attenuation the pulses
##               of a point's cells are summed as one spectrum: every column equals the sum of
##               the cells' own pulses to within 1e-10 of its largest sample.
##    ERR_LEVEL  optional: "stop" (default), "warn" or "ignore": what to do when a cell's
##               sample falls outside the NT samples of its column.
##
##  Outputs
##    H          NT x no matrix; column i is the SIR of point i, in m/s.
##    ERR        optional: 0, or -2 ("warn") / -3 ("ignore") when a cell fell out of bounds.
##
##  Error levels
##    "stop"     prints "SIR out of bounds (offset = N samples)" and ends the call with an error.
##               N < 0: the sample lies N samples before the first; N > 0: N samples past the end.
##    "warn"     prints the same line for every such cell and goes on; ERR is -2.
##    "ignore"   drops such cells silently; ERR is -3.
##
##  Ctrl-C stops a running call with the error "CTRL-C pressed!".
##
##  Cell model: how a cell's contribution is placed in its column is set for the whole process
##  with vemba_cellmodel: "point" (the default: the whole cell at the sample nearest to the
##  arrival time of its centre) or "footprint" (the cell shared among the samples its arrival
##  times span: the same accuracy with far fewer cells). See help vemba_cellmodel.
##
##  Example
##    P = [0 0 20; 5 0 20; 10 0 20];           % three points 20 mm in front of the piston
##    [h, err] = vembarect(P, [10 10], [0.05 0.05 0.01 2000], 0, [1 1500 0]);
##    t = (0:1999) * 0.01;                      % us
##    plot(t, h); xlabel('t [us]'); ylabel('SIR [m/s]');
##
##  See also: vembarect_p, vemba_cellmodel.
