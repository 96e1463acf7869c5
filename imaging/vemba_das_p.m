% VEMBA_DAS_P  Threaded delay-and-sum beamforming of array channel data.
%
%  IMG = vemba_das_p(RF, [T0 DT], RXC, TXC, LAW, PAR, CP, P, N_CPU)
%  IMG = vemba_das_p(RF, [T0 DT], RXC, TXC, LAW, PAR, CP, P, N_CPU, NAME,
%                    VALUE, ...)
%
%  vemba_das with the image points shared out among N_CPU worker threads, taken
%  in chunks by whichever worker is free: the same image, bit for bit, in a
%  fraction of the time.
%
%  The delays, the apodization, the interpolation and the options are those of
%  vemba_das (see help vemba_das); arguments 1 to 8, the options and the output
%  are the same. Each point's sum is formed by one thread alone, in vemba_das's
%  order.
%
%  Inputs
%    Arguments 1 to 8 as vemba_das's, then:
%    N_CPU      threads to use, one value (finite, at least 1; truncated toward
%               zero). nproc() gives the machine's cores. As the points go in
%               chunks of 256 to whichever thread is free, not in fixed slices,
%               a thread held up on a busy machine holds up no other.
%    The options of vemba_das follow.
%
%  Outputs
%    IMG        no x 1 image ("sum"), or no x T ("each"); complex when RF is
%               complex.
%
%  Errors
%    Octave shows each text after the name: "error: vemba_das_p: <text>".
%    Each error has an identifier vemba:vemba_das_p:<kind>
%    (help vemba lists the kinds).
%    Those of vemba_das, with these:
%      "vemba_das_p requires at least 9 input arguments!"
%      "vemba_das_p requires one output argument!"
%      "Argument 9 must be a scalar!"   N_CPU.
%      "Argument 9 must be larger or equal to 1 (min number of CPUs)!"   also
%                 Inf and NaN.
%      "Error when creating a new thread!"   the system refused a thread; no
%                 IMG.
%
%  Ctrl-C
%    Ctrl-C stops every thread within about a second and the call ends with the
%    error "CTRL-C pressed!". No IMG is returned, and Octave stays usable.
%
%  Example
%    % a point scatterer imaged by synthetic aperture (every element in turn)
%    C = [((0:31)' - 15.5) * 0.3, zeros(32, 2)];
%    t = (0:79)' * 0.01;
%    w = sin(2 * pi * 5 * (t - 0.4)) .* exp(-((t - 0.4) / 0.15) .^ 2);
%    [tau, wt] = vemba_txlaw(C, 'single', [], 1540);
%    [rf, t0] = vemba_pulse_echo([0 0 10], 1, 'rect', [0.25 5], C, tau, wt, ...
%                                [], [], [], [0.05 0.05 0.01], [1 1540 0], w);
%    [x, z] = meshgrid(-2:0.05:2, 8:0.05:12);
%    P = [x(:), zeros(numel(x), 1), z(:)];
%    img = vemba_das_p(rf, [t0 - 0.4, 0.01], C, C, 'single', [], 1540, P, ...
%                      nproc());
%    imagesc(x(1, :), z(:, 1), vemba_envelope(reshape(img, size(x)), 1, 40));
%    axis image;
%
%  See also: vemba_das, vemba_envelope, vemba_pulse_echo, vemba_txlaw.

%!demo
%! % a point scatterer imaged by synthetic aperture (every element in turn), on
%! % every core
%! C = [((0:31)' - 15.5) * 0.3, zeros(32, 2)];
%! t = (0:79)' * 0.01;
%! w = sin(2 * pi * 5 * (t - 0.4)) .* exp(-((t - 0.4) / 0.15) .^ 2);
%! [tau, wt] = vemba_txlaw(C, "single", [], 1540);
%! [rf, t0] = vemba_pulse_echo([0 0 10], 1, "rect", [0.25 5], C, tau, wt, ...
%!                             [], [], [], [0.05 0.05 0.01], [1 1540 0], w);
%! [x, z] = meshgrid(-2:0.05:2, 8:0.05:12);
%! P = [x(:), zeros(numel(x), 1), z(:)];
%! img = vemba_das_p(rf, [t0 - 0.4, 0.01], C, C, "single", [], 1540, P, ...
%!                   nproc());
%! imagesc(x(1, :), z(:, 1), vemba_envelope(reshape(img, size(x)), 1, 40));
%! axis image; colormap(gray); colorbar; xlabel("x [mm]"); ylabel("z [mm]");
%! title("synthetic aperture image of a point at 10 mm, 40 dB");

%!test
%! % the bits of vemba_das on any number of threads, with options
%! C = [((0:15)' - 7.5) * 0.3, zeros(16, 2)];
%! RF = reshape(sin((1:3000 * 16 * 3)' / 17), 3000, 16, 3);
%! [x, z] = meshgrid(-3:0.1:3, 5:0.25:15);
%! P = [x(:), zeros(numel(x), 1), z(:)];             % 2501 points
%! opts = {"fnumber", 1.2, "window", "tukey", "alpha", 0.3, "interp", ...
%!         "cubic", "compound", "each"};
%! img = vemba_das(RF, [1 0.01], C, C, "focus", [0 0 8; 1 0 10; -1 0 12], ...
%!                 1540, P, opts{:});
%! assert(size(img), [2501 3]);
%! for n = [1 3 16]
%!   imgp = vemba_das_p(RF, [1 0.01], C, C, "focus", [0 0 8; 1 0 10; ...
%!                      -1 0 12], 1540, P, n, opts{:});
%!   assert(isequal(imgp, img));
%! end

%!error <vemba_das_p requires at least 9 input arguments!>
%! vemba_das_p(zeros(10, 1), [0 0.01], [0 0 0], [0 0 0], "single", 1, 1540, ...
%!             [0 0 1])
%!error <Argument 9 must be larger or equal to 1 \(min number of CPUs\)!>
%! vemba_das_p(zeros(10, 1), [0 0.01], [0 0 0], [0 0 0], "single", 1, 1540, ...
%!             [0 0 1], 0)
