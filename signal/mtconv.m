% MTCONV  Threaded time-domain convolution of matrix columns with kernels.
%
%  Y = mtconv(A, B, N_CPU)
%  mtconv(A, B, N_CPU, Y)
%  mtconv(A, B, N_CPU, Y, MODE)
%
%  Full linear convolution of every column of A with a kernel, computed directly
%  in the time domain, the columns shared out among N_CPU worker threads. The
%  result is returned as a new matrix, or written into the matrix Y that the
%  caller passes in (in place), overwriting it, adding to it or subtracting from
%  it.
%
%  Column i of the result is
%    Y(m, i) = sum over n of Bi(m - n + 1) * A(n, i),   m = 1 .. M + K - 1,
%  the terms added in increasing order of n, Bi being the kernel of column i:
%  the same as conv(A(:, i), Bi) to rounding, and the same bits on any number of
%  threads. The sum is a discrete one: for the convolution integral of sampled
%  signals multiply by the sampling period.
%
%  In place: Y is changed through its data, and nothing is returned. This saves
%  the memory of a new output and lets "+=" sum convolutions without a temporary
%  matrix.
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
%    A          M x N matrix: N signals of M samples, one per column (real part
%               only).
%    B          the kernel: a vector of K samples (row or column) used for every
%               column of A, or a K x N matrix whose column i is the kernel of
%               column i of A.
%    N_CPU      threads to use (finite, at least 1; truncated toward zero);
%               never more threads than columns are started. With 1 thread, or
%               one column, the calling thread computes alone. nproc() gives the
%               machine's cores. The columns are cut into N_CPU equal slices,
%               one per thread; on a busy machine the slices wait for the
%               slowest thread, and more threads than cores can be faster
%               (vembarect_p, 1,000 points, 0.02 mm cells, 15 cores: 15 threads
%               6.9x the serial call, 30 threads 9.9x, 60 threads 11.4x;
%               bench/bench_threads.m).
%    Y          in place only: a real double (M + K - 1) x N matrix, modified by
%               the call.
%    MODE       in place only, optional: "=" (default) overwrites Y, "+=" adds
%               the convolutions to Y, "-=" subtracts them from Y (the whole
%               text, exact). A MODE that is no text leaves the mode at "=".
%    A, B and N_CPU are read from double matrices (of a complex one only the
%    real part); Y must be real.
%
%  Outputs
%    Y          (M + K - 1) x N matrix (0 x N when M + K - 1 < 1), only when Y
%               is not given.
%
%  Errors
%    Octave shows each text after the name: "error: mtconv: <text>".
%    Each error has an identifier vemba:mtconv:<kind>
%    (help vemba lists the kinds).
%    Argument counts and forms
%      "mtconv requires 3 to 5 input arguments!"
%      "Too many output arguments for mtconv!"   more than one output with 3
%                 inputs.
%      "No output arguments required for mtconv in in-place operating mode!"
%                 an output with 4 or 5 inputs.
%      "Arg 4 must be a matrix (not a string)"
%      "Non-valid string in arg 5!"   a MODE other than "=", "+=", "-=" (" +="
%                 or "+ =" too).
%    Arguments, tested in this order
%      "Argument 1 must be a double matrix!"   another class (single, integer,
%                 logical, sparse, cell ...); so for arguments 2 and 3 below.
%      "Argument 1 has more than 2147483647 rows or columns!"
%      "Argument 2 must be a double matrix!"
%      "Argument 2 must be a vector or a matrix with the same number of columns
%       as arg 1!"
%      "Argument 2 has more than 2147483647 samples per kernel!"
%      "Argument 3 must be a double matrix!"
%      "Argument 3 must be a scalar!"   N_CPU.
%      "Argument 3 must be larger or equal to 1 (min number of CPUs)!"   also
%                 Inf and NaN.
%      "The convolutions would be longer than 2147483647 samples!"
%      "Argument 4 must be a real double matrix!"   a target of another class,
%                 complex or sparse.
%      "Wrong number of rows in argument 4!"
%      "Wrong number of columns in argument 4!"
%      "Argument 4 must not share its data with the arguments it is computed
%       from!"   Y holding the data of A or B (Y = A; mtconv(A, 1, 1, Y)): it
%                 would be overwritten while still being read.
%      The three refusals of a target that holds no data of its own (see
%                 In-place targets), after every other test of the arguments.
%    During the computation
%      "Failed to allocate memory for the work arrays!"   (a column of A's
%                 length per thread)
%      "Error when creating a new thread!"   the system refused a thread; the
%                 call ends with this error before any worker writes (an
%                 in-place target stays as it was).
%
%  Ctrl-C
%    Ctrl-C stops each thread after the column it is computing: on one thread
%    the call prints "mtconv: bailing out!", on several every thread prints
%    "mtconv: thread for column i -> j bailing out!" (its columns i to j), and
%    the call ends with the error "CTRL-C pressed!". An in-place Y then holds
%    the finished columns and its old values elsewhere; the form with an output
%    returns nothing. Octave stays usable.
%
%  Example
%    % Pulse-echo signals of a 5 x 5 mm piston at points on its axis, a point
%    % scatterer at each point. The field at a point is the SIR convolved with
%    % the excitation; its echo is that field convolved with the SIR once more
%    % (the piston receives as it transmits). The SIRs are scaled by dt so that
%    % the discrete sums stand for the convolution integrals.
%    dt = 0.02; nt = 1500; n = nproc();     % us (50 MHz), samples, threads
%    P = [zeros(16, 2), linspace(10, 40, 16)'];                          % mm
%    H = vembarect_p(P, [5 5], [0.05 0.05 dt nt], 0, [1 1500 0], n) * dt;
%    t = (0:dt:1)'; u = sin(2*pi*5*t) .* sin(pi*t).^2;    % 5 MHz, for 1 us
%    F = mtconv(H, u, n);                   % the fields, one per column
%    E = zeros(size(F, 1) + nt - 1, size(H, 2));   % the echoes, made once
%    mtconv(F, H, n, E);                    % column i of F with column i of H
%    % Received on a second piston beside the first (centred at x = 6 mm) as
%    % well: its echoes added in place, no temporary matrix.
%    H2 = vembarect_p(P - [6 0 0], [5 5], [0.05 0.05 dt nt], 0, [1 1500 0], n);
%    mtconv(F, H2 * dt, n, E, '+=');
%    plot((0:size(E, 1)-1) * dt, E(:, [1 8 16])); xlabel('t [us]');
%
%  See also: mtfftconv, mtcopy, vemba_pressure, conv, conv2.

%!demo
%! % three echoes of a 5 MHz burst in column 1, one in column 2
%! dt = 0.01; t = (0:99)' * dt;                       % us
%! u = sin(2*pi*5*t) .* sin(pi*t).^2;                 % 5 MHz, 1 us
%! A = zeros(400, 2); A([50 150 300], 1) = [1 -0.5 0.25]; A(200, 2) = 1;
%! Y = mtconv(A, u, 2);
%! plot((0:rows(Y) - 1) * dt, Y); xlabel("t [us]"); ylabel("amplitude");
%! legend("column 1", "column 2"); title("mtconv: echoes of a 5 MHz burst");

%!test
%! % every column as conv gives it, the same bits on any number of threads
%! A = reshape(sin(1:600), 100, 6); b = cos((1:17)' / 3);
%! Y = mtconv(A, b, 1);
%! assert(size(Y), [116 6]);
%! for i = 1:6
%!   assert(Y(:, i), conv(A(:, i), b), 1e-13);
%! end
%! assert(isequal(mtconv(A, b', 3), Y) && isequal(mtconv(A, b, 64), Y));
%! assert(mtconv([1; 2; 3], [1; 1], 2), [1; 3; 5; 3]);

%!test
%! % a kernel per column; in place "=", "+=" and "-="
%! A = reshape(sin(1:60), 20, 3); B = reshape(cos(1:15), 5, 3);
%! Y = zeros(24, 3);
%! mtconv(A, B, 2, Y);
%! for i = 1:3
%!   assert(Y(:, i), conv(A(:, i), B(:, i)), 1e-13);
%! end
%! Y0 = Y + 0;
%! mtconv(A, B, 3, Y, "+=");                     % the terms added to Y's values
%! assert(Y, 2 * Y0, 1e-14);
%! mtconv(A, B, 1, Y, "-=");
%! mtconv(A, B, 1, Y, "-=");
%! assert(Y, zeros(24, 3), 1e-14);

%!error <mtconv requires 3 to 5 input arguments!> mtconv(1, 1)
%!error <Argument 3 must be larger or equal to 1 \(min number of CPUs\)!>
%! mtconv(1, 1, 0)
%!error <shares its data with another variable>
%! Y = zeros(2, 1); Y2 = Y;
%! mtconv(1, [1; 1], 1, Y)
