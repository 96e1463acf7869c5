## Octave's own fft and ifft after calls of the FFT plug-ins, in an Octave process of its own:
##
##   octave-cli --no-gui --norc --quiet --no-history fft_after_plugins.m <toolbox dir>
##
## The plug-ins share Octave's FFTW library and planner. Octave keeps its last plans and reuses
## them when the next transform has the same shape, and it plans with several threads. After
## mtfftconv and mtsumfftconv have run in every call form (wisdom imported, exported and
## forgotten, refused wisdom, in place), the transforms that Octave had planned before the calls
## (its kept plans first), new ones, and FFTW's thread setting must be as they were, and Octave
## must exit normally (it destroys its kept plans at exit). Exit status 0 when all checks pass.

1;

function ok = right_transforms (n, m)
  ## fft and ifft of n x m matrices, complex and real, against the DFT's definition at a few
  ## bins of every column, and the round trip.
  x = randn (n, m) + 1i * randn (n, m);
  r = randn (n, m);
  X = fft (x);
  Xr = fft (r);
  k = unique ([0, 1, floor(n / 3), n - 1]);
  E = exp (-2i * pi * k(:) * (0:n-1) / n);
  tol = 1e-12 * n;
  ok = norm (X(k + 1, :) - E * x, 1) <= tol * norm (x, 1) ...
       && norm (Xr(k + 1, :) - E * r, 1) <= tol * norm (r, 1) ...
       && norm (ifft (X) - x, 1) <= tol * norm (x, 1) ...
       && norm (real (ifft (Xr)) - r, 1) <= tol * norm (r, 1) ...
       && norm (fft (x.', [], 2).' - X, 1) <= tol * norm (X, 1);
endfunction

args = argv ();
if (numel (args) != 1)
  fprintf (stderr, "usage: fft_after_plugins.m <toolbox dir>\n");
  exit (2);
endif
addpath (args{1});
randn ("seed", 3);
failed = {};
sizes = [64 100 1009 4200];

## Octave plans these sizes first; the last transforms of each kind stay planned.
for n = sizes
  if (! right_transforms (n, 3))
    failed{end + 1} = sprintf ("before the calls, size %d", n);
  endif
endfor
last = randn (4200, 5);
last_X = fft (last);
last_x = ifft (last_X);
threads = fftw ("threads");
planner = fftw ("planner");

## Every call form of both plug-ins, at lengths that Octave used too (64 = 60 + 5 - 1, 100, and
## 1009 padded to 1024) and others.
n_cpu = nproc ();
for s = [60 5; 96 5; 1000 10; 3000 200]'
  M = s(1); K = s(2); o = M + K - 1;
  A = randn (M, 7); b = randn (K, 1); P = randn (M, 7, 3); B = randn (K, 3);
  Y = mtfftconv (A, b, n_cpu);
  [Y, w] = mtfftconv (A, b, n_cpu);
  Y = mtfftconv (A, b, 1, w);
  [Y, w] = mtfftconv (A, b, n_cpu, w);
  T = zeros (o, 7);
  mtfftconv (A, b, n_cpu, T);
  mtfftconv (A, b, n_cpu, T, "+=");
  mtfftconv (A, b, n_cpu, T, w);
  mtfftconv (A, b, n_cpu, T, w, "-=");
  mtfftconv (A, randn (K, 7), n_cpu, T, "-=");
  S = mtsumfftconv (P, B, n_cpu);
  [S, w] = mtsumfftconv (P, B, n_cpu);
  S = mtsumfftconv (P, B, 1, w);
  [S, w] = mtsumfftconv (P, B, n_cpu, w);
  mtsumfftconv (P, B, n_cpu, T);
  mtsumfftconv (P, B, n_cpu, T, w);
  ## (The in-place form with its target named, so that no cell holds the target's data too.)
  for in_place = [false true]
    try
      if (in_place)
        mtfftconv (A, b, n_cpu, T, "(fftw_wisdom)", "+=");
      else
        mtfftconv (A, b, n_cpu, "(fftw_wisdom junk)");
      endif
      failed{end + 1} = "a refused wisdom text was taken";
    catch err
      if (! strcmp (err.message, "mtfftconv: Failed to load fftw wisdom!"))
        failed{end + 1} = err.message;
      endif
    end_try_catch
  endfor
  try
    mtsumfftconv (P, B, n_cpu, T, "(fftw_wisdom junk)");
    failed{end + 1} = "a refused wisdom text was taken";
  catch err
  end_try_catch
endfor

## Octave's kept plans first: the same transforms as its last ones.
if (! isequal (fft (last), last_X) || ! isequal (ifft (last_X), last_x))
  failed{end + 1} = "Octave's kept plans give other results";
endif
if (fftw ("threads") != threads || ! strcmp (fftw ("planner"), planner))
  failed{end + 1} = "FFTW's thread count or Octave's planner method changed";
endif
for n = [sizes, 77, 2310, 4199]
  for m = [1 4]
    if (! right_transforms (n, m))
      failed{end + 1} = sprintf ("after the calls, size %d x %d", n, m);
    endif
  endfor
endfor
## Octave's own wisdom handling and measured plans still work.
w = fftw ("dwisdom");
fftw ("dwisdom", w);
fftw ("planner", "measure");
if (! right_transforms (500, 2))
  failed{end + 1} = "measured plans after the calls";
endif
fftw ("planner", planner);

if (isempty (failed))
  printf ("fft_after_plugins: Octave's transforms are right after the plug-in calls\n");
  exit (0);
endif
printf ("fft_after_plugins: %s\n", failed{:});
exit (1);
