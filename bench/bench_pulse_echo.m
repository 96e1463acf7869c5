## Per-channel pulse-echo RF of a phantom: vemba_pulse_echo against the same RF assembled by hand
## from the SIR plug-ins and the FFT convolutions, in one Octave run:
##
##   bash scripts/run.sh bench-octave pulse_echo
##   octave-cli --no-gui --norc --quiet --no-history bench/bench_pulse_echo.m [toolbox dir]
##
## The job: a linear array of 64 elements of 0.25 x 5 mm at a 0.3 mm pitch transmits 9 plane
## waves (-8:2:8 degrees, vemba_txlaw's delays) and receives on every element; cp = 1540 m/s,
## dt = 0.01 us, footprint cells of 0.05 mm; the phantom is 2,000 scatterers of Gaussian
## amplitudes spread evenly over x = -8 .. 8 mm, z = 10 .. 30 mm (none inside a cyst of radius
## 3 mm at (0, 0, 20)) and three point targets of amplitude 20 at x = -4, 0 and 4 mm; the wavelet
## is a 2-cycle 5 MHz burst convolved with a 2-cycle Hann-windowed 5 MHz impulse response on
## transmit and on receive, differentiated twice.
##
## The hand assembly (what a user writes with the SIR plug-ins): one window for every transmit
## SIR and one for every receive SIR (from vemba_timewin), the scatterers in chunks of 100: for
## each chunk the receive SIRs by vembarect_p at S - C(e, :) for every element e (as pages), and
## for each transmit the transmit SIRs by vemba_arr_rect_p ("ud" delays and weights) times the
## amplitudes, summed by mtsumfftconv into that transmit's channels; at the end mtfftconv with
## the wavelet. Both on all cores and on one thread.
##
## Rows: wall time (best of the repeats), the extra resident memory of the call (the growth of
## the process's peak resident size, VmHWM, over its size before the call; the pulse-echo rows
## run first), and the largest difference of the two RFs over the largest sample. Then the
## same job for 100,000 scatterers (20,000 per square mm times 5; the point targets kept) on all
## cores, against 50 times the 2,000-scatterer time.

args = argv ();
if (! isempty (args))
  addpath (args{1});
endif
addpath (fullfile (fileparts (mfilename ("fullpath")), "refs"));
cores = nproc ();
vemba_cellmodel ("footprint");

function kb = status_kb (field)
  text = fileread ("/proc/self/status");
  kb = str2double (regexp (text, [field ":\\s*(\\d+)"], "tokens", "once"){1});
endfunction

pitch = 0.3; N = 64;
C = [((0:N - 1)' - (N - 1) / 2) * pitch, zeros(N, 2)];
g = [0.25 5]; cp = 1540; dt = 0.01; dx = 0.05;
[tau, W] = vemba_txlaw (C, "plane", (-8:2:8)', cp);
T = columns (tau);
t = (0:39)' * dt;
burst = sin (2 * pi * 5 * t);
ir = burst .* (0.5 - 0.5 * cos (2 * pi * (0:39)' / 40));
w = diff (conv (conv (burst, ir), ir), 2);
[S, A] = echo_phantom (2000);
ns = rows (S);

function [best, extra] = timed (f, repeats)
  base = status_kb ("VmRSS");
  best = Inf;
  for r = 1:repeats
    tic; f (); best = min (best, toc);
  endfor
  extra = (status_kb ("VmHWM") - base) / 1024;
endfunction

rows_out = {};
echo_all = @() vemba_pulse_echo_p (S, A, "rect", g, C, tau, W, [], [], [], [dx dx dt], [1 cp 0], w, cores);
echo_one = @() vemba_pulse_echo (S, A, "rect", g, C, tau, W, [], [], [], [dx dx dt], [1 cp 0], w);
[t_all, m_all] = timed (echo_all, 3);
[t_one, m_one] = timed (echo_one, 1);
[rf, t0] = echo_all ();
[h_all, hm_all] = timed (@() echo_by_hand (S, A, g, C, tau, W, dx, dt, cp, w, cores), 1);
[h_one, hm_one] = timed (@() echo_by_hand (S, A, g, C, tau, W, dx, dt, cp, w, 1), 1);
[ref, tr] = echo_by_hand (S, A, g, C, tau, W, dx, dt, cp, w, cores);
k = round ((t0 - tr) / dt);
aligned = zeros (size (rf));
n = min (rows (rf), rows (ref) - k);
aligned(1:n, :, :) = ref(k + 1:k + n, :, :);
outside = sum (ref(:) .^ 2) - sum (aligned(:) .^ 2);
diff_rel = max (abs (rf(:) - aligned(:))) / max (abs (ref(:)));

printf ("pulse-echo RF, %d scatterers, %d elements, %d transmits, RF %d x %d x %d, %d cores\n", ...
        ns, N, T, size (rf), cores);
printf ("  %-34s %9s %9s\n", "", "time [s]", "mem [MB]");
printf ("  %-34s %9.3f %9.0f\n", "vemba_pulse_echo_p, all cores", t_all, m_all);
printf ("  %-34s %9.3f %9.0f\n", "vemba_pulse_echo, one thread", t_one, m_one);
printf ("  %-34s %9.3f %9.0f\n", "by hand, all cores", h_all, hm_all);
printf ("  %-34s %9.3f %9.0f\n", "by hand, one thread", h_one, hm_one);
printf ("  speed-up: %.1fx on all cores, %.1fx on one thread\n", h_all / t_all, h_one / t_one);
printf ("  largest difference / largest sample: %.2e (energy of the hand RF outside: %.1e)\n", ...
        diff_rel, outside);

[S, A] = echo_phantom (100000);
t_big = timed (@() vemba_pulse_echo_p (S, A, "rect", g, C, tau, W, [], [], [], [dx dx dt], ...
                                       [1 cp 0], w, cores), 1);
printf ("  100,003 scatterers, all cores: %.2f s = %.1f x the 2,003-scatterer time (at most 50)\n", ...
        t_big, t_big / t_all);
