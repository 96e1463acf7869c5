## Benchmark of mtfftconv and mtsumfftconv against Octave's own vectorised FFT convolution, side
## by side in one Octave run:
##
##   octave-cli --no-gui --norc --quiet --no-history bench/bench_mtfftconv.m <toolbox dir>
##
## Every row is the least wall time of several repetitions. Octave runs its FFTs at its default
## FFTW thread count (fftw ("threads")). The results are checked against conv2 to rounding.

args = argv ();
if (numel (args) != 1)
  fprintf (stderr, "usage: bench_mtfftconv.m <toolbox dir>\n");
  exit (2);
endif
addpath (args{1});

function t = least_time (f, reps)
  t = inf;
  for r = 1:reps
    tic;
    f ();
    t = min (t, toc);
  endfor
endfunction

function d = relative_difference (Y, R)
  d = max (abs (Y(:) - R(:))) / max (abs (R(:)));
endfunction

reps = 7;
cores = nproc ();
randn ("seed", 1);

## mtfftconv: 1,000 columns of 4,000 samples, a 200-sample kernel.
M = 4000; N = 1000; K = 200; o = M + K - 1;
A = randn (M, N); b = randn (K, 1);
R = conv2 (A, b);
Y1 = mtfftconv (A, b, 1);
Yn = mtfftconv (A, b, cores);
Yo = ifft (fft (A, o) .* fft (b, o));
worst = max ([relative_difference(Y1, R), relative_difference(Yn, R), ...
              relative_difference(real (Yo), R)]);
T = zeros (o, N);
t_oct = least_time (@() ifft (fft (A, o) .* fft (b, o)), reps);
t_1 = least_time (@() mtfftconv (A, b, 1), reps);
t_n = least_time (@() mtfftconv (A, b, cores), reps);
## In place, the target named in the call itself: captured by a function handle it would be
## shared with the handle, and refused.
t_1i = t_ni = Inf;
for r = 1:reps
  tic;
  mtfftconv (A, b, 1, T, "=");
  t_1i = min (t_1i, toc);
  tic;
  mtfftconv (A, b, cores, T, "=");
  t_ni = min (t_ni, toc);
endfor

printf ("mtfftconv: A %d x %d, kernel %d samples (o = %d); %d cores, Octave's FFTW threads %d\n",
        M, N, K, o, cores, fftw ("threads"));
printf ("  %-50s %10s %12s\n", "", "least [ms]", "Octave / it");
row = @(name, t) printf ("  %-50s %10.1f %12.2f\n", name, 1000 * t, t_oct / t);
row ("Octave ifft(fft(A, o) .* fft(b, o))", t_oct);
row ("mtfftconv, 1 thread", t_1);
row (sprintf ("mtfftconv, %d threads", cores), t_n);
row ("mtfftconv in place (\"=\"), 1 thread", t_1i);
row (sprintf ("mtfftconv in place (\"=\"), %d threads", cores), t_ni);
printf ("  largest difference to conv2, relative to its largest value: %.1e\n", worst);
printf ("  all cores at most a fifth of Octave's time: %s; one thread no slower: %s\n",
        merge (t_n <= t_oct / 5, "yes", "no"), merge (t_1 <= t_oct, "yes", "no"));

## mtsumfftconv: 8 pages of 250 columns of 4,000 samples, a 200-sample kernel per page.
L = 8; N = 250;
P = randn (M, N, L); B = randn (K, L);
octave_sum = @() real (ifft (sum (fft (P, o) .* reshape (fft (B, o), o, 1, L), 3)));
R = zeros (o, N);
for d = 1:L
  R += conv2 (P(:, :, d), B(:, d));
endfor
worst = max ([relative_difference(mtsumfftconv (P, B, 1), R), ...
              relative_difference(mtsumfftconv (P, B, cores), R), ...
              relative_difference(octave_sum (), R)]);
t_oct = least_time (octave_sum, reps);
t_1 = least_time (@() mtsumfftconv (P, B, 1), reps);
t_n = least_time (@() mtsumfftconv (P, B, cores), reps);
printf ("\nmtsumfftconv: A %d x %d x %d, kernels %d x %d\n", M, N, L, K, L);
printf ("  %-50s %10s %12s\n", "", "least [ms]", "Octave / it");
row = @(name, t) printf ("  %-50s %10.1f %12.2f\n", name, 1000 * t, t_oct / t);
row ("Octave real(ifft(sum(fft(A, o) .* fft(B, o), 3)))", t_oct);
row ("mtsumfftconv, 1 thread", t_1);
row (sprintf ("mtsumfftconv, %d threads", cores), t_n);
printf ("  largest difference to conv2, relative to its largest value: %.1e\n", worst);
