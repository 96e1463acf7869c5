##  [RF, T0] = vemba_pulse_echo_p(S, A, SHAPE, GEOM, C, TAU, W, RXSHAPE, RXGEOM, RXC,
##                                [DX DY DT], [V CP ALPHA], WAVELET, N_CPU)
##  [RF, T0] = vemba_pulse_echo_p(S, A, SHAPE, GEOM, C, TAU, W, RXSHAPE, RXGEOM, RXC,
##                                [DX DY DT], [V CP ALPHA RHO], WAVELET, N_CPU, WINDOW, UNITS)
##
##  vemba_pulse_echo on N_CPU worker threads: the same result, bit for bit, in a fraction of the
##  time on a many-core machine.
##
##  The echoes, their units, the windows and the order of the sums are those of
##  vemba_pulse_echo (see help vemba_pulse_echo); arguments 1 to 13, WINDOW, UNITS and the
##  outputs are the same. The work is shared out as it comes: the workers take the scatterers of
##  a block one at a time (forming their SIRs), then the columns of RF one at a time (adding the
##  block's echoes into each), whichever worker is free; every sum keeps the scatterers' order,
##  so no sample depends on the thread that formed it.
##
##  Inputs
##    Arguments 1 to 13 as vemba_pulse_echo's, then:
##    N_CPU      threads to use, one value (finite, at least 1; truncated toward zero).
##               nproc() gives the machine's cores.
##    WINDOW     optional: [] for the window of every echo, or [T0 NT].
##    UNITS      optional: "sir" (default) or "pressure".
##
##  Outputs
##    RF         NT x E x T array of echoes (NT x E for one transmit).
##    T0         the time of RF's first sample, us.
##
##  Errors
##    Octave shows each text after the name: "error: vemba_pulse_echo_p: <text>".
##    Those of vemba_pulse_echo for arguments 1 to 13, with these counts and positions:
##      "vemba_pulse_echo_p requires 14 to 16 input arguments!"
##      "Too many output arguments for vemba_pulse_echo_p!"   more than two outputs.
##      "Argument 14 must be a scalar!"   N_CPU.
##      "Argument 14 must be larger or equal to 1 (min number of CPUs)!"   also Inf and NaN.
##      "Argument 15 must be empty or a vector of length 2!"   WINDOW.
##      "Argument 16 must be a string", "Unknown units! (sir or pressure)"
##    During the computation
##      "An echo fell outside its window!"   (a fault of the toolbox: please report the call).
##      "Error when creating a new thread!"   the system refused a thread; the call ends without RF.
##
##  Ctrl-C
##    Ctrl-C stops every thread within about a second and the call ends with the error
##    "CTRL-C pressed!". No RF is returned, and Octave stays usable.
##
##  Example
##    % 64 elements, 9 plane waves, 500 random scatterers in a 10 x 10 mm square
##    C = [((0:63)' - 31.5) * 0.3, zeros(64, 2)];
##    tau = vemba_txlaw(C, "plane", (-8:2:8)', 1540);
##    rand("seed", 1); S = [20 * rand(500, 1) - 10, zeros(500, 1), 10 + 10 * rand(500, 1)];
##    t = (0:79)' * 0.01; w = sin(2 * pi * 5 * t) .* hanning(80);
##    [rf, t0] = vemba_pulse_echo_p(S, randn(500, 1), "rect", [0.25 5], C, tau, [], [], [], ...
##                                  [], [0.05 0.05 0.01], [1 1540 0], w, nproc());
##    imagesc(1:64, t0 + (0:rows(rf) - 1) * 0.01, rf(:, :, 5)); xlabel('element');
##    ylabel('t [us]');
##
##  See also: vemba_pulse_echo, vemba_txlaw, vemba_timewin, vemba_pressure.
