% MTSUMFFTCONV  Threaded sum of FFT convolutions over a 3-D array's pages.
%
%  [Y, WISDOM] = mtsumfftconv(A, B, N_CPU)
%  [Y, WISDOM] = mtsumfftconv(A, B, N_CPU, WISDOM_IN)
%  mtsumfftconv(A, B, N_CPU, Y)
%  mtsumfftconv(A, B, N_CPU, Y, WISDOM_IN)
%
%  Sums of convolutions over the pages of a 3-D array, computed through the FFT
%  (FFTW) with the columns shared out among N_CPU worker threads. Column i of
%  the result is
%    Y(:, i) = sum_d conv(A(:, i, d), B(:, d)),   d = 1 .. L,
%  to the rounding of the transforms: every page d has its own kernel, column d
%  of B. The sum is formed in the frequency domain, so each column of Y takes
%  one inverse transform however many pages there are. The sums hold products of
%  samples: multiply by the sampling period for the convolution of
%  continuous-time signals.
%
%  The typical use: the SIRs of the elements of an array at many observation
%  points (page d the SIRs of element d), each element driven by its own
%  excitation, summed into the signals of the whole array; with the in-place
%  forms the sums are added to a matrix that already exists, so that no second
%  matrix of that size is made.
%
%  Wisdom and Octave's own fft
%    As for mtfftconv (see help mtfftconv): the plug-in shares Octave's FFTW
%    planner and never resets it, so wisdom imported or gathered stays in the
%    session after the call, WISDOM holds all of the session's wisdom (Octave's
%    too), and the four-argument in-place form forgets all of the session's
%    wisdom, Octave's included, before planning (Octave's plans stay valid). The
%    planner's thread count is left as Octave set it.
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
%    A          M x N x L real double array: page d holds N signals of M samples
%               (the real part of a complex array is used). It must have three
%               dimensions: Octave stores an M x N x 1 array as the M x N
%               matrix, so one page is refused (use mtfftconv).
%    B          K x L real double matrix: column d is the kernel of page d.
%    N_CPU      threads to use: one value, truncated toward zero, at least 1;
%               never more threads than columns are started. nproc() gives the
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
%               The sums are added to it (there is no mode); nothing is
%               returned.
%    A, B and N_CPU are read from double matrices (of a complex one only the
%    real part).
%
%  Outputs
%    Y          (M + K - 1) x N matrix.
%    WISDOM     optional: FFTW's wisdom text right after planning. Asking for it
%               makes this and every later call of mtsumfftconv (until the
%               plug-in is cleared) plan with FFTW_MEASURE (slower to plan,
%               faster to run) instead of FFTW_ESTIMATE.
%
%  Errors
%    Octave shows each text after the name: "error: mtsumfftconv: <text>".
%    Each error has an identifier vemba:mtsumfftconv:<kind>
%    (help vemba lists the kinds).
%    Argument counts and forms
%      "mtsumfftconv requires 3 to 5 input arguments!"
%      "Too many output arguments for mtsumfftconv!"   more than two outputs (3
%                 inputs, or 4 with wisdom).
%      "The string in arg 4 do not seem to be in fftw wisdom format!"   a text
%                 as argument 4 that does not begin with "(" or lacks
%                 "fftw_wisdom".
%      "No output arguments required for mtsumfftconv in in-place operating
%       mode!"   an in-place form (4 or 5 inputs) called with an output.
%      "Argument 5 do not seem to be in fftw wisdom string format!"   a fifth
%                 argument that is no text.
%      "The string in arg 5 do not seem to be in fftw wisdom format!"
%    Arguments, tested in this order
%      "Argument 1 should be a 3D Matrix"   A of another number of dimensions
%                 (tested before its class).
%      "Argument N must be a double matrix!"   argument N (1 to 3) of another
%                 class (single, integer, logical, sparse, char ...).
%      "Argument 1 is too large!"   a dimension of more than 2147483647.
%      "3rd dimension of arg 1 must match the number of columns in arg 2"
%      "Argument 2 is too large!"   kernels of more than 2147483647 samples.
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
%      "Failed to load fftw wisdom!"   a text that looks like wisdom and is not.
%      "Failed to make the FFT plans!"   FFTW made no plan.
%      "Error when creating a new thread!"   the system refused a thread; the
%                 call ends with this error before any worker writes (an
%                 in-place target stays as it was).
%
%  Ctrl-C
%    Ctrl-C stops every thread after its current column; each prints
%    "mtsumfftconv: thread for column i -> j bailing out!" (one thread:
%    "mtsumfftconv: bailing out!") and the call ends with the error
%    "CTRL-C pressed!". An in-place Y then holds the finished columns' sums
%    added and its old values elsewhere; the form with an output returns
%    nothing. Octave stays usable.
%
%  Example
%    dt = 0.01;  x = linspace(-10, 10, 101)';
%    P = [x, zeros(size(x)), 30 * ones(size(x))];      % a line at z = 30 mm
%    pitch = 1;  L = 8;  A = zeros(1500, size(P, 1), L);
%    for d = 1:L                                       % 1 x 5 mm elements
%      E = P;  E(:, 1) -= (d - (L + 1) / 2) * pitch;   % seen from element d
%      A(:, :, d) = vembarect_p(E, [0.9 5], [0.05 0.05 dt 1500], 20, ...
%                               [1 1500 0], nproc());
%    end
%    t = (0:99)' * dt;
%    pulse = sin(2*pi*5*t) .* (0.5 - 0.5*cos(2*pi*t / t(end)));
%    B = zeros(100 + 40, L);                           % each element later
%    for d = 1:L, B((1:100) + 5 * (d - 1), d) = pulse; end
%    y = mtsumfftconv(A, B, nproc()) * dt;             % the array's field
%    imagesc(x, 20 + (0:size(y, 1) - 1) * dt, y);
%    xlabel('x [mm]'); ylabel('t [us]');
%
%  See also: mtfftconv, mtconv, vemba_arr_rect, conv.

%!demo
%! % two elements, each fired with its own delayed burst; point 1 sees both,
%! % point 2 element 1 only, point 3 element 2 only
%! dt = 0.01; t = (0:99)' * dt;                       % us
%! u = sin(2*pi*5*t) .* (0.5 - 0.5*cos(2*pi*t / t(end)));
%! A = zeros(300, 3, 2);                              % page d: element d
%! A(50, :, 1) = [1 1 0]; A(80, :, 2) = [1 0 1];
%! B = zeros(160, 2); B(1:100, 1) = u;
%! B(61:160, 2) = u;                                  % element 2 0.6 us later
%! Y = mtsumfftconv(A, B, 2);
%! plot((0:rows(Y) - 1) * dt, Y - [0 2.5 5]); xlabel("t [us]");
%! ylabel("amplitude, offset per point");
%! legend("point 1", "point 2", "point 3");
%! title("mtsumfftconv: the field of two elements");

%!test
%! % the sum over the pages of conv of each column with its page's kernel
%! A = reshape(sin(1:240), 20, 4, 3); B = reshape(cos(1:27), 9, 3);
%! Y = mtsumfftconv(A, B, 3);
%! assert(size(Y), [28 4]);
%! for i = 1:4
%!   y = zeros(28, 1);
%!   for d = 1:3
%!     y += conv(A(:, i, d), B(:, d));
%!   end
%!   assert(Y(:, i), y, 1e-12);
%! end
%! assert(mtsumfftconv(A, B, 1), Y, 1e-12);

%!test
%! % in place, the sums are added to the target
%! A = reshape(sin(1:120), 10, 6, 2); B = reshape(cos(1:8), 4, 2);
%! Y = ones(13, 6);
%! mtsumfftconv(A, B, 2, Y);
%! assert(Y, 1 + mtsumfftconv(A, B, 1), 1e-12);

%!error <Argument 1 should be a 3D Matrix>
%! mtsumfftconv(ones(3, 2), ones(2, 1), 1)
%!error <3rd dimension of arg 1 must match the number of columns in arg 2>
%! mtsumfftconv(ones(3, 2, 2), ones(2, 3), 1)
