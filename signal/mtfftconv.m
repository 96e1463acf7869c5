% MTFFTCONV  Threaded FFT convolution of matrix columns with kernels (FFTW).
%
%  [Y, WISDOM] = mtfftconv(A, B, N_CPU)
%  [Y, WISDOM] = mtfftconv(A, B, N_CPU, WISDOM_IN)
%  mtfftconv(A, B, N_CPU, Y)
%  mtfftconv(A, B, N_CPU, Y, MODE)
%  mtfftconv(A, B, N_CPU, Y, WISDOM_IN)
%  mtfftconv(A, B, N_CPU, Y, WISDOM_IN, MODE)
%
%  Full linear convolution of every column of A with a kernel, computed through
%  the FFT (FFTW) with the columns shared out among N_CPU worker threads.
%  Column i of the result is
%    Y(m, i) = sum_j A(j, i) * b(m - j + 1),   m = 1 .. M + K - 1,
%  what conv(A(:, i), b) gives, to the rounding of the transforms (about 1e-15
%  of the largest value). The sums hold products of samples: multiply by the
%  sampling period for the convolution of continuous-time signals.
%
%  Each column and its kernel are padded with zeros to a transform length
%  L >= M + K - 1 (the next length made of the factors 2, 3, 5 and 7, the fast
%  ones), transformed, multiplied bin by bin with the 1/L factor, and
%  transformed back; the first M + K - 1 samples are kept. The transforms are
%  planned once per call and a vector kernel is transformed once per call.
%
%  The typical use: SIRs of many observation points (columns of a matrix from
%  vembarect_p or an array function) convolved with an excitation pulse and a
%  receive response to give pulse-echo signals; with the in-place forms the
%  results are written into, or added to, a matrix that already exists, so that
%  no second matrix of that size is made.
%
%  Wisdom and Octave's own fft
%    mtfftconv runs inside Octave and uses Octave's FFTW library and planner,
%    whose plans and wisdom Octave's fft, ifft and fftw also use. So that
%    Octave's transforms keep working, the planner's state is never reset: the
%    plug-in destroys only its own plans and frees only its own arrays, and it
%    plans single-threaded, putting back the thread count that Octave set for
%    its own plans (fftw ("threads")). What follows from that:
%    - Wisdom imported or gathered by a call stays in the session's planner
%      after the call; it is not discarded when the call ends. Later calls (and
%      Octave's own fft) may use it.
%    - WISDOM holds all wisdom in the session's planner: also what Octave's fft
%      and earlier calls gathered, and what was loaded with fftw ("dwisdom",
%      ...).
%    - The four-argument in-place form, mtfftconv(A, B, N_CPU, Y), forgets all
%      wisdom of the session first, Octave's too (fftw ("dwisdom") is then
%      nearly empty). Plans that Octave made before stay valid; new ones are
%      planned afresh.
%    - Wisdom is only valid for the FFTW it came from: a text from another
%      program or another FFTW version may be refused with
%      "Failed to load fftw wisdom!".
%
%  In-place targets
%    The call writes into exactly the variable Y that it names, and only when Y
%    holds its data alone (Y made by zeros(...), a result passed back, or any Y
%    after Y(1) = Y(1), which gives it data of its own). Otherwise it refuses
%    before writing anything:
%    - Y shared: after Y2 = Y or [Y, Y2] = deal(...), Y a function's argument, Y
%      captured by a function handle or passed through feval, Y = S(:, 1:3) (a
%      view of S's columns), an element of repmat({...}):
%        "Argument 4 is written in place but shares its data with another
%         variable, element or array: Y(1) = Y(1) gives a variable data of its
%         own!"
%    - no variable: Y(1:10, :), R(:, :, 2), an expression, a range such as 1:10:
%        "Argument 4 is written in place but holds no variable's data (an
%         expression or a slice): the result would be lost!"
%    - an element: S.y, C{1}:
%        "Argument 4 is written in place but is an element of a cell or struct,
%         not a variable: pass a variable of its own!"
%    The MEX build (build/toolbox-mex, for other MEX hosts) cannot tell who
%    holds the data: it writes into them, and every variable that shares them
%    changes too.
%
%  Inputs
%    A          M x N real double matrix: N signals of M samples, one per column
%               (the real part of a complex matrix is used).
%    B          the kernel: a vector of K samples (row or column) used for every
%               column, or a K x N matrix whose column i is the kernel of column
%               i (K > 1 rows).
%    N_CPU      threads to use: one value, truncated toward zero, at least 1;
%               never more threads than columns are started; with 1 (or one
%               column) the call computes on its own thread. nproc() gives the
%               machine's cores. The columns are cut into N_CPU equal slices,
%               one per thread; on a busy machine the slices wait for the
%               slowest thread, and more threads than cores can be faster
%               (vembarect_p, 1,000 points, 0.02 mm cells, 15 cores: 15 threads
%               6.9x the serial call, 30 threads 9.9x, 60 threads 11.4x;
%               bench/bench_threads.m).
%    WISDOM_IN  optional: FFTW wisdom, a text as returned in WISDOM (it must
%               begin with "(" and contain "fftw_wisdom"); imported before
%               planning.
%    Y          in-place forms: the target, a real double matrix of exactly
%               M + K - 1 rows and N columns, not sharing its data with A or B.
%               It is written, nothing is returned.
%    MODE       in-place forms: "=" (default) writes the result into Y, "+="
%               adds it to Y, "-=" subtracts it from Y. Only the beginning of
%               the text is compared: any text that begins with "+=" counts as
%               "+=".
%    A, B and N_CPU are read from double matrices (of a complex one only the
%    real part).
%
%  Outputs
%    Y          (M + K - 1) x N matrix (an empty one when M + K - 1 < 1).
%    WISDOM     optional: FFTW's wisdom text right after planning. Asking for it
%               makes this and every later call of mtfftconv (until the plug-in
%               is cleared) plan with FFTW_MEASURE (slower to plan, faster to
%               run) instead of FFTW_ESTIMATE; passing the text back to a later
%               call (or session) spares it the measuring.
%
%  Errors
%    Octave shows each text after the name: "error: mtfftconv: <text>".
%    Each error has an identifier vemba:mtfftconv:<kind>
%    (help vemba lists the kinds).
%    Argument counts and forms
%      "mtfftconv requires 3 to 6 input arguments!"
%      "Too many output arguments for mtfftconv!"   more than two outputs (3
%                 inputs, or 4 with wisdom).
%      "The string in arg 4 do not seem to be in fftw wisdom format!"   a text
%                 as argument 4 that does not begin with "(" or lacks
%                 "fftw_wisdom".
%      "4th arg is not a fftw wisdom string and in-place mode is assumed. But
%       then there should be no output args!"   an in-place form (4 to 6
%                 inputs) called with an output.
%      "Argument 5 is not a valid string format!"   a fifth argument (of five)
%                 that is no text.
%      "Non-valid string in arg 5!"   a fifth argument (of five) that is neither
%                 a mode nor wisdom.
%      "Argument 6 is not a valid string format!"   a sixth argument that is no
%                 text.
%      "Non-valid string in arg 6!"   a sixth argument that begins with no mode.
%      "Argument 5 must be a string!"   the six-argument form's wisdom is no
%                 text.
%      "The string in 5th arg do not seem to be in a fftw wisdom format!"   the
%                 six-argument form's wisdom.
%    Arguments, tested in this order
%      "Argument N must be a double matrix!"   argument N (1 to 3) of another
%                 class (single, integer, logical, sparse, char ...).
%      "Argument 1 is too large!"   more than 2147483647 rows or columns.
%      "Argument 2 must be a vector or a matrix with the same number of columns
%       as arg 1!"
%      "Argument 2 is too large!"   a kernel of more than 2147483647 samples.
%      "Argument 3 must be a scalar!"   N_CPU.
%      "Argument 3 must be larger or equal to 1 (min number of CPUs)!"   also
%                 Inf and NaN.
%      "The convolution is too long (more than 2^31 - 1 rows)!"
%      "Argument 4 must be a real double matrix!"   an in-place target of
%                 another class, complex or sparse.
%      "Wrong number of rows in argument 4!"
%      "Wrong number of columns in argument 4!"
%      "Argument 4 must not share its data with the arguments it is computed
%       from!"   Y holding data of A or B.
%      The three refusals of a target that holds no data of its own (see
%                 In-place targets), after every other test of the arguments.
%    During the computation
%      "Failed to allocate memory for the work arrays!"   the transforms' memory
%                 could not be had.
%      "Failed to load fftw wisdom!"   a text that looks like wisdom and is not
%                 (or is another FFTW's).
%      "Failed to make the FFT plans!"   FFTW made no plan.
%      "Error when creating a new thread!"   the system refused a thread; the
%                 call ends with this error before any worker writes (an
%                 in-place target stays as it was).
%
%  Ctrl-C
%    Ctrl-C stops every thread after its current column; each prints
%    "mtfftconv: thread for column i -> j bailing out!" (one thread:
%    "mtfftconv: bailing out!") and the call ends with the error
%    "CTRL-C pressed!". An in-place Y then holds the finished columns and the
%    old values elsewhere. The form with an output returns nothing; Octave stays
%    usable.
%
%  Example
%    dt = 0.01;                                   % us: 100 MHz sampling
%    x = linspace(-10, 10, 201)';
%    P = [x, zeros(size(x)), 30 * ones(size(x))];   % a line at z = 30 mm
%    h = vembarect_p(P, [10 10], [0.05 0.05 dt 400], 19.5, [1 1500 0], ...
%                    nproc());                    % from 19.5 us
%    t = (0:99)' * dt;                            % 5 MHz excitation, 1 us
%    e = sin(2*pi*5*t) .* (0.5 - 0.5*cos(2*pi*t / t(end)));
%    r = e;                                       % the transducer's response
%    hh = mtfftconv(h, h, nproc()) * dt;          % transmit * receive SIR
%    pe = zeros(size(hh, 1) + numel(e) + numel(r) - 2, size(hh, 2));
%    mtfftconv(hh, conv(e, r) * dt, nproc(), pe); % pulse-echo, in place
%    imagesc(x, 2 * 19.5 + (0:size(pe, 1) - 1) * dt, pe);
%    xlabel('x [mm]'); ylabel('t [us]');
%
%  See also: mtsumfftconv, mtconv, vemba_pressure, conv, fftw.

%!demo
%! % a 5 MHz burst convolved through the FFT with two echo trains
%! dt = 0.01; t = (0:99)' * dt;                       % us
%! u = sin(2*pi*5*t) .* (0.5 - 0.5*cos(2*pi*t / t(end)));
%! A = zeros(600, 2); A(100:150:500, 1) = 1; A([120 180], 2) = [1 -1];
%! Y = mtfftconv(A, u, 2);
%! plot((0:rows(Y) - 1) * dt, Y); xlabel("t [us]"); ylabel("amplitude");
%! legend("column 1", "column 2"); title("mtfftconv: echo trains");

%!test
%! % every column as conv gives it, to the rounding of the transforms
%! A = reshape(sin(1:700), 100, 7); b = cos((1:33)' / 4);
%! Y = mtfftconv(A, b, 3);
%! assert(size(Y), [132 7]);
%! for i = 1:7
%!   assert(Y(:, i), conv(A(:, i), b), 1e-12);
%! end
%! assert(mtfftconv(A, b', 1), Y, 1e-12);
%! assert(mtfftconv([1; 2; 3], [1; 1], 2), [1; 3; 5; 3], 1e-12);

%!test
%! % a kernel per column, written in place ("=") and added ("+=")
%! A = reshape(sin(1:60), 20, 3); B = reshape(cos(1:15), 5, 3);
%! Y = ones(24, 3);
%! mtfftconv(A, B, 2, Y, "=");
%! for i = 1:3
%!   assert(Y(:, i), conv(A(:, i), B(:, i)), 1e-12);
%! end
%! Y0 = Y + 0;
%! mtfftconv(A, B, 3, Y, "+=");
%! assert(Y, 2 * Y0, 1e-12);

%!error <mtfftconv requires 3 to 6 input arguments!> mtfftconv(1, 1)
%!error <The string in arg 4 do not seem to be in fftw wisdom format!>
%! mtfftconv(1, [1 1], 1, "plan")
%!error <Wrong number of rows in argument 4!>
%! Y = zeros(3, 1);
%! mtfftconv(1, [1 1], 1, Y, "=")
