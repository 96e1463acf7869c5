% VEMBA_ENVELOPE  Envelope of columns (analytic signal), log compression in dB.
%
%  E = vemba_envelope(X)
%  E = vemba_envelope(X, N_CPU)
%  B = vemba_envelope(X, N_CPU, DR)
%
%  Envelope of every column of X through its analytic signal, and log
%  compression to a dynamic range: what an image needs after beamforming
%  (vemba_das), without Octave's signal package. The columns are shared out
%  among N_CPU worker threads; the result is the same bit for bit for any number
%  of threads.
%
%  The envelope
%    For a real column x of N samples, with X_k its DFT (FFTW, k = 0 .. N-1),
%    the analytic signal is the inverse DFT of X_k * g_k, g_0 = 1, g_k = 2 for
%    0 < k < N/2, g_(N/2) = 1 when N is even, g_k = 0 above: the same as
%    hilbert(x) of Octave's signal package (x plus j times its discrete Hilbert
%    transform, periodic over the column). E is its magnitude, sqrt(x^2 + y^2)
%    with y the imaginary part. A complex X is taken as an analytic (or IQ)
%    signal already: E is abs(X), formed the same way from its real and
%    imaginary parts (no transform).
%  Log compression
%    With DR (dB, positive): B = max(20 * log10(E / m), -DR), m the largest
%    value of E over the whole matrix: 0 dB at the strongest sample, -DR where
%    the image is DR dB weaker or less (where E is 0 too). An E of zeros only
%    gives -DR everywhere. A NaN of E (the transform spreads a NaN or an Inf of
%    a real column over the column) stays NaN in B; m is the largest of the
%    other values.
%
%  Inputs
%    X          N x M matrix, one signal per column (an image grid with its
%               depth along the columns: z down the rows, x across); real, or
%               complex for IQ data.
%    N_CPU      threads to use, one value (finite, at least 1; truncated toward
%               zero); 1 by default. nproc() gives the machine's cores. The
%               columns are cut into N_CPU equal slices, one per thread; on a
%               busy machine the slices wait for the slowest thread, and more
%               threads than cores can be faster (vembarect_p, 1,000 points,
%               0.02 mm cells, 15 cores: 15 threads 6.9x the serial call, 30
%               threads 9.9x, 60 threads 11.4x; bench/bench_threads.m).
%    DR         dynamic range, dB (positive, finite).
%
%  Outputs
%    E          N x M envelopes, the unit of X.
%    B          N x M log-compressed envelopes, dB, from -DR to 0.
%
%  Errors
%    Octave shows each text after the name: "error: vemba_envelope: <text>".
%    Each error has an identifier vemba:vemba_envelope:<kind>
%    (help vemba lists the kinds).
%      "vemba_envelope requires 1 to 3 input arguments!"
%      "vemba_envelope requires one output argument!"
%      "Argument N must be a double matrix!"   argument N of another class.
%      "Argument 1 must be a matrix!"   X with more than two dimensions.
%      "Argument 1 is too large!"   more than 2147483647 rows or columns.
%      "Argument 2 must be a scalar!"   N_CPU.
%      "Argument 2 must be larger or equal to 1 (min number of CPUs)!"   also
%                 Inf and NaN.
%      "Argument 3 must be a positive finite dynamic range in dB!"
%    During the computation
%      "Failed to allocate memory for the work arrays!"   the transforms' memory
%                 could not be had.
%      "Failed to make the FFT plans!"   FFTW made no plan.
%      "Error when creating a new thread!"   the system refused a thread.
%
%  Ctrl-C
%    Ctrl-C stops every thread after its current column; each prints
%    "vemba_envelope: thread for column i -> j bailing out!" (one thread:
%    "vemba_envelope: bailing out!") and the call ends with the error
%    "CTRL-C pressed!". No result is returned, and Octave stays usable.
%
%  Example
%    % the envelope of a 5 MHz burst and its log compression to 40 dB
%    t = (0:999)' * 0.01;
%    x = sin(2 * pi * 5 * t) .* exp(-((t - 5) / 0.5) .^ 2);
%    e = vemba_envelope(x);
%    b = vemba_envelope(x, 1, 40);
%    subplot(2, 1, 1); plot(t, x, t, e); ylabel('x, envelope');
%    subplot(2, 1, 2); plot(t, b); xlabel('t [us]'); ylabel('dB');
%
%  See also: vemba_das, vemba_pulse_echo, mtfftconv.

%!demo
%! % the envelope of a 5 MHz burst and its log compression to 40 dB
%! t = (0:999)' * 0.01;
%! x = sin(2 * pi * 5 * t) .* exp(-((t - 5) / 0.5) .^ 2);
%! subplot(2, 1, 1); plot(t, x, t, vemba_envelope(x));
%! ylabel("x, envelope"); title("envelope and log compression");
%! subplot(2, 1, 2); plot(t, vemba_envelope(x, 1, 40));
%! xlabel("t [us]"); ylabel("dB");

%!test
%! % the analytic signal of a cosine of whole periods is exp(j w t): envelope 1;
%! % an odd length too; the same bits on any number of threads
%! n = (0:255)';
%! X = [cos(2 * pi * 8 * n / 256), 3 * sin(2 * pi * 21 * n / 256)];
%! assert(vemba_envelope(X), [ones(256, 1), 3 * ones(256, 1)], 1e-12);
%! m = (0:100)';
%! assert(vemba_envelope(cos(2 * pi * 7 * m / 101)), ones(101, 1), 1e-12);
%! R = reshape(sin((1:64 * 40)' .^ 1.3), 64, 40);
%! E = vemba_envelope(R, 1);
%! assert(isequal(vemba_envelope(R, 3), E));
%! assert(isequal(vemba_envelope(R, 64), E));
%! assert(E >= abs(R) - 1e-12);

%!test
%! % log compression: 0 dB at the largest value of the matrix, -DR at and
%! % below DR dB less; complex data are their own analytic signal
%! Z = [1; 0.1; 0.001; 0] * [1, 2i];
%! assert(vemba_envelope(Z), abs(Z), 1e-15);
%! assert(vemba_envelope(Z, 2, 40), [-6.0206, 0; -26.0206, -20; -40, -40; ...
%!                                   -40, -40], 1e-4);
%! assert(vemba_envelope(zeros(5, 2), 1, 30), -30 * ones(5, 2));

%!error <vemba_envelope requires 1 to 3 input arguments!> vemba_envelope()
%!error <Argument 3 must be a positive finite dynamic range in dB!>
%! vemba_envelope(1, 1, 0)
