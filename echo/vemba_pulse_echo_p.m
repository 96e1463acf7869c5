% VEMBA_PULSE_ECHO_P  Threaded pulse-echo RF of point scatterers.
%
%  [RF, T0] = vemba_pulse_echo_p(S, A, SHAPE, GEOM, C, TAU, W, RXSHAPE,
%                                RXGEOM, RXC, [DX DY DT], [V CP ALPHA],
%                                WAVELET, N_CPU)
%  [RF, T0] = vemba_pulse_echo_p(S, A, SHAPE, GEOM, C, TAU, W, RXSHAPE,
%                                RXGEOM, RXC, [DX DY DT], [V CP ALPHA RHO],
%                                WAVELET, N_CPU, WINDOW, UNITS)
%
%  vemba_pulse_echo on N_CPU worker threads: the same result, bit for bit, in a
%  fraction of the time on a many-core machine.
%
%  The echoes, their units, the windows and the order of the sums are those of
%  vemba_pulse_echo (see help vemba_pulse_echo); arguments 1 to 13, WINDOW,
%  UNITS and the outputs are the same. The work is shared out as it comes: the
%  workers take the scatterers of a block one at a time (forming their SIRs),
%  then the columns of RF one at a time (adding the block's echoes into each),
%  whichever worker is free; every sum keeps the scatterers' order, so no sample
%  depends on the thread that formed it.
%
%  Inputs
%    Arguments 1 to 13 as vemba_pulse_echo's, then:
%    N_CPU      threads to use, one value (finite, at least 1; truncated toward
%               zero). nproc() gives the machine's cores. As the work goes to
%               whichever thread is free (see above), not in fixed slices, a
%               thread held up on a busy machine holds up no other.
%    WINDOW     optional: [] for the window of every echo, or [T0 NT].
%    UNITS      optional: "sir" (default) or "pressure".
%
%  Outputs
%    RF         NT x E x T array of echoes (NT x E for one transmit).
%    T0         the time of RF's first sample, us.
%
%  Errors
%    Octave shows each text after the name: "error: vemba_pulse_echo_p: <text>".
%    Each error has an identifier vemba:vemba_pulse_echo_p:<kind>
%    (help vemba lists the kinds).
%    Those of vemba_pulse_echo for arguments 1 to 13, with these counts
%    and positions:
%      "vemba_pulse_echo_p requires 14 to 16 input arguments!"
%      "Too many output arguments for vemba_pulse_echo_p!"   more than two
%                 outputs.
%      "Argument 14 must be a scalar!"   N_CPU.
%      "Argument 14 must be larger or equal to 1 (min number of CPUs)!"   also
%                 Inf and NaN.
%      "Argument 15 must be empty or a vector of length 2!"   WINDOW.
%      "Argument 16 must be a string", "Unknown units! (sir or pressure)"
%    During the computation
%      "An echo fell outside its window!"   (a fault of the toolbox: please
%                 report the call).
%      "Error when creating a new thread!"   the system refused a thread; the
%                 call ends without RF.
%
%  Ctrl-C
%    Ctrl-C stops every thread within about a second and the call ends with the
%    error "CTRL-C pressed!". No RF is returned, and Octave stays usable.
%
%  Example
%    % 64 elements, 9 plane waves, 500 random scatterers in a 20 x 10 mm
%    % rectangle
%    C = [((0:63)' - 31.5) * 0.3, zeros(64, 2)];
%    tau = vemba_txlaw(C, 'plane', (-8:2:8)', 1540);
%    rand('seed', 1);
%    S = [20 * rand(500, 1) - 10, zeros(500, 1), 10 + 10 * rand(500, 1)];
%    t = (0:79)' * 0.01; w = sin(2 * pi * 5 * t) .* hanning(80);
%    [rf, t0] = vemba_pulse_echo_p(S, randn(500, 1), 'rect', [0.25 5], C, ...
%                                  tau, [], [], [], [], [0.05 0.05 0.01], ...
%                                  [1 1540 0], w, nproc());
%    imagesc(1:64, t0 + (0:size(rf, 1) - 1) * 0.01, rf(:, :, 5));
%    xlabel('element'); ylabel('t [us]');
%
%  See also: vemba_pulse_echo, vemba_das_p, vemba_txlaw, vemba_timewin,
%            vemba_pressure.

%!demo
%! % the echoes of 3 point scatterers on 32 elements for a plane wave at 0
%! % degrees, on every core
%! C = [((0:31)' - 15.5) * 0.3, zeros(32, 2)];
%! tau = vemba_txlaw(C, "plane", 0, 1540);
%! t = (0:79)' * 0.01; w = sin(2 * pi * 5 * t) .* hanning(80);
%! S = [0 0 10; -2 0 15; 2 0 20];
%! [rf, t0] = vemba_pulse_echo_p(S, [], "rect", [0.25 5], C, tau, [], [], ...
%!                               [], [], [0.05 0.05 0.01], [1 1540 0], w, ...
%!                               nproc());
%! imagesc(1:32, t0 + (0:rows(rf) - 1) * 0.01, rf); colormap(gray);
%! xlabel("element"); ylabel("t [us]"); title("pulse-echo RF, plane wave");

%!test
%! % the bits of vemba_pulse_echo on any number of threads: 300 scatterers,
%! % two transmits, a receiving array of its own
%! C = [((0:15)' - 7.5) * 0.3, zeros(16, 2)];
%! R = [((0:7)' - 3.5) * 0.6, zeros(8, 2)];
%! tau = vemba_txlaw(C, "plane", [-5; 5], 1540);
%! rand("seed", 3);
%! S = [8 * rand(300, 1) - 4, zeros(300, 1), 5 + 5 * rand(300, 1)];
%! a = rand(300, 1) - 0.5; w = sin(2 * pi * 5 * (0:49)' * 0.01);
%! args = {S, a, "rect", [0.25 5], C, tau, [], "rect", [0.5 5], R, ...
%!         [0.05 0.05 0.01], [1 1540 0], w};
%! [rf, t0] = vemba_pulse_echo(args{:});
%! for n = [1 3 16]
%!   [rfp, t0p] = vemba_pulse_echo_p(args{:}, n);
%!   assert(isequal(rfp, rf) && t0p == t0);
%! end
%! assert(size(rf, 2), 8); assert(size(rf, 3), 2);
%! rfw = vemba_pulse_echo_p(args{:}, 4, [t0 + 0.5, 300], "pressure");
%! assert(isequal(rfw, vemba_pulse_echo(args{:}, [t0 + 0.5, 300], "pressure")));

%!error <vemba_pulse_echo_p requires 14 to 16 input arguments!>
%! vemba_pulse_echo_p(1)
%!error <Argument 14 must be larger or equal to 1 \(min number of CPUs\)!>
%! vemba_pulse_echo_p([0 0 5], [], "rect", [1 1], [0 0 0], 0, [], [], [], ...
%!                    [], [0.05 0.05 0.01], [1 1540 0], 1, 0)
