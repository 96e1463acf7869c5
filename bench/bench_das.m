## Delay-and-sum beamforming of a phantom's channel data, and the whole chain from the array to
## the image, in one Octave run:
##
##   bash scripts/run.sh bench-octave das
##   octave-cli --no-gui --norc --quiet --no-history bench/bench_das.m [toolbox dir]
##
## The job of bench_pulse_echo.m (a 64-element linear array, 0.25 x 5 mm elements at a 0.3 mm
## pitch, 9 plane waves at -8:2:8 degrees, 2,003 scatterers with a cyst and three point targets,
## dt = 0.01 us, footprint cells of 0.05 mm), imaged on a grid of 0.05 mm over x = -8 .. 8 mm,
## z = 10 .. 30 mm (128,721 points) with an F/1.5 Hann receive aperture, compounded over the 9
## transmits:
## - vemba_das_p on all cores and vemba_das on one thread, against the same delay-and-sum in
##   plain vectorised Octave (the definition of vemba_das's help, each element's delays and
##   interpolation over all the points at once), with the largest difference of the images;
## - the whole chain: the RF (vemba_pulse_echo_p), the image (vemba_das_p) and its envelope and
##   log compression (vemba_envelope) on all cores, against the same chain written by hand: the RF
##   from the SIR plug-ins and the FFT convolutions (as in bench_pulse_echo.m), the Octave
##   delay-and-sum, and the envelope through Octave's fft.
## Best of the repeats for the fast rows, one run for the slow ones.

args = argv ();
if (! isempty (args))
  addpath (args{1});
endif
addpath (fullfile (fileparts (mfilename ("fullpath")), "refs"));
cores = nproc ();
vemba_cellmodel ("footprint");

## Delay-and-sum in vectorised Octave: plane waves, linear interpolation, an F-number aperture
## with a Hann window, compounded; every element's delays over all the points at once.
function img = das_octave (rf, t0, dt, C, angles, cp, P, fnum)
  [nt, E, T] = size (rf);
  O = mean (C, 1);
  img = zeros (rows (P), 1);
  trx = zeros (rows (P), E); a = zeros (rows (P), E);
  for e = 1:E
    d = P - C(e, :);
    trx(:, e) = sqrt (sum (d .^ 2, 2)) * 1000 / cp;
    h = d(:, 3) / (2 * fnum);
    u = hypot (d(:, 1), d(:, 2)) ./ h;
    a(:, e) = ((1 + cos (pi * u)) / 2) .* (u <= 1);
  endfor
  for t = 1:T
    th = angles(t) * pi / 180;
    ttx = (P - O) * [sin(th); 0; cos(th)] * 1000 / cp;
    for e = 1:E
      s = (ttx + trx(:, e) - t0) / dt;
      x = [0; rf(:, e, t); 0];
      k = floor (s); f = s - k;
      in = k >= -1 & k < nt;
      k(! in) = -1; f(! in) = 0;
      v = (1 - f) .* x(k + 2) + f .* x(k + 3);
      img += a(:, e) .* v;
    endfor
  endfor
endfunction

function e = envelope_octave (x)
  n = rows (x);
  g = [1; 2 * ones(ceil (n / 2) - 1, 1); ones(1 - mod (n, 2), 1); zeros(floor ((n - 1) / 2), 1)];
  e = abs (ifft (fft (x) .* g));
endfunction

N = 64; C = [((0:N - 1)' - (N - 1) / 2) * 0.3, zeros(N, 2)];
g = [0.25 5]; cp = 1540; dt = 0.01; dx = 0.05; fnum = 1.5;
angles = (-8:2:8)';
[tau, W] = vemba_txlaw (C, "plane", angles, cp);
t = (0:39)' * dt;
burst = sin (2 * pi * 5 * t);
ir = burst .* (0.5 - 0.5 * cos (2 * pi * (0:39)' / 40));
w = conv (conv (burst, ir), ir);
[~, lag] = max (abs (w)); lag = (lag - 1) * dt;          # the wavelet's peak, us
[S, A] = echo_phantom (2000);
[x, z] = meshgrid (-8:0.05:8, 10:0.05:30);
P = [x(:), zeros(numel (x), 1), z(:)];
das_args = {C, C, "plane", angles, cp, P};
options = {"fnumber", fnum, "window", "hann"};

[rf, t0] = vemba_pulse_echo_p (S, A, "rect", g, C, tau, W, [], [], [], [dx dx dt], [1 cp 0], w, cores);
b_all = best_time (@() vemba_das_p (rf, [t0 - lag, dt], das_args{:}, cores, options{:}), 3);
b_one = best_time (@() vemba_das (rf, [t0 - lag, dt], das_args{:}, options{:}), 1);
img = vemba_das_p (rf, [t0 - lag, dt], das_args{:}, cores, options{:});
b_oct = best_time (@() das_octave (rf, t0 - lag, dt, C, angles, cp, P, fnum), 1);
ref = das_octave (rf, t0 - lag, dt, C, angles, cp, P, fnum);
diff_rel = max (abs (img - ref)) / max (abs (ref));

chain = @() vemba_envelope (reshape (vemba_das_p ( ...
    vemba_pulse_echo_p (S, A, "rect", g, C, tau, W, [], [], [], [dx dx dt], [1 cp 0], w, cores), ...
    [t0 - lag, dt], das_args{:}, cores, options{:}), size (x)), cores, 50);
c_all = best_time (chain, 3);
c_hand = best_time (@() envelope_octave (reshape (das_octave (echo_by_hand (S, A, g, C, tau, W, dx, dt, ...
    cp, w, cores), t0 - lag, dt, C, angles, cp, P, fnum), size (x))), 1);

printf ("delay-and-sum of %d x %d x %d channel data on %d points (F/%.1f Hann, %d transmits), %d cores\n",
        size (rf), rows (P), fnum, columns (tau), cores);
printf ("  %-40s %9s\n", "", "time [s]");
printf ("  %-40s %9.3f\n", "vemba_das_p, all cores", b_all);
printf ("  %-40s %9.3f\n", "vemba_das, one thread", b_one);
printf ("  %-40s %9.3f\n", "vectorised Octave", b_oct);
printf ("  speed-up: %.0fx on all cores, %.1fx on one thread; largest difference %.1e\n", ...
        b_oct / b_all, b_oct / b_one, diff_rel);
printf ("the whole chain (RF, image, envelope), all cores: %.3f s; by hand: %.2f s (%.0fx)\n", ...
        c_all, c_hand, c_hand / c_all);
