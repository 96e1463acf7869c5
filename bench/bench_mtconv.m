## Benchmark of mtconv against Octave's conv2 in one Octave run:
##
##   octave-cli --no-gui --norc --quiet bench/bench_mtconv.m <toolbox dir> [M N K repetitions]
##
## A is M x N (default 4000 x 1000) of random samples, b a kernel of K samples (default 16). Each
## row is the minimum wall time of the repetitions (default 9): conv2 (A, b) (the same
## convolutions, Octave's own loop), mtconv returning a new matrix and mtconv writing in place
## into an existing one, on one thread, on 2, 4 ... and on every core; the rate counts the
## products M x N x K per second. The results are checked against conv2 to rounding first.
## The row "zeros (M + K - 1, N)" is what Octave takes to make a matrix of the result's size:
## about what a call that returns a new matrix spends on it besides the convolutions.

args = argv ();
if (numel (args) < 1)
  fprintf (stderr, "usage: bench_mtconv.m <toolbox dir> [M N K repetitions]\n");
  exit (2);
endif
addpath (args{1});
sizes = [4000 1000 16 9];
for k = 2:min (numel (args), 5)
  sizes(k - 1) = str2double (args{k});
endfor
M = sizes(1); N = sizes(2); K = sizes(3); reps = sizes(4);
cores = nproc ();

rand ("seed", 1); randn ("seed", 1);
A = randn (M, N); b = randn (K, 1);
Y = zeros (M + K - 1, N);

R = conv2 (A, b);
S = conv2 (abs (A), abs (b));
mtconv (A, b, cores, Y);
if (! all (abs (Y(:) - R(:)) <= 4 * K * eps * S(:)) || ! isequal (mtconv (A, b, 1), Y))
  fprintf (stderr, "bench_mtconv: mtconv differs from conv2 beyond rounding\n");
  exit (1);
endif
clear R S;

## The minimum wall time of reps calls of f.
function t = best (f, reps)
  t = Inf;
  for r = 1:reps
    tic;
    f ();
    t = min (t, toc);
  endfor
endfunction

threads = unique ([1, 2 .^ (1:floor (log2 (cores))), cores]);
table = {};
t_conv2 = best (@() conv2 (A, b), reps);
table(end + 1, :) = {"conv2 (A, b)", 1, t_conv2};
t = best (@() zeros (M + K - 1, N), reps);
table(end + 1, :) = {"zeros (M + K - 1, N)", 1, t};
for n = threads
  t = best (@() mtconv (A, b, n), reps);
  table(end + 1, :) = {"Y = mtconv (A, b, n)", n, t};
endfor
## In place, the target named in the call itself: captured by a function handle it would be
## shared with the handle, and refused.
for n = threads
  t = Inf;
  for r = 1:reps
    tic;
    mtconv (A, b, n, Y);
    t = min (t, toc);
  endfor
  table(end + 1, :) = {"mtconv (A, b, n, Y)", n, t};
endfor

printf ("mtconv: A %d x %d, kernel %d samples, minimum of %d calls, %d cores\n", M, N, K, reps, cores);
printf ("%-22s %8s %11s %14s %12s\n", "call", "threads", "time [ms]", "products/s", "conv2/time");
for r = 1:rows (table)
  [name, n, t] = table{r, :};
  if (strncmp (name, "zeros", 5))
    printf ("%-22s %8d %11.2f %14s %12s\n", name, n, 1000 * t, "-", "-");
  else
    printf ("%-22s %8d %11.2f %14.3g %12.2f\n", name, n, 1000 * t, M * N * K / t, t_conv2 / t);
  endif
endfor
