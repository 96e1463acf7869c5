% MTCOPY  Threaded in-place copy of a block into a matrix.
%
%  mtcopy(A, [R1 R2], [C1 C2], B, N_CPU)
%
%  Writes the block B into rows R1 to R2 and columns C1 to C2 of the matrix A,
%  in place: A is changed through its data and nothing is returned. The block's
%  columns are shared out among N_CPU worker threads (threads even when one is
%  used). The same as A(R1:R2, C1:C2) = B(1:R2-R1+1, :) for whole-numbered
%  ranges, without a new copy of A.
%
%  The destination A
%    The call writes into exactly the variable A that it names, and only when A
%    holds its data alone (A made by zeros(...), a result passed back, or any A
%    after A(1) = A(1), which gives it data of its own). Otherwise it refuses
%    before writing anything:
%    - A shared: after A2 = A or [A, A2] = deal(...), A a function's argument, A
%      captured by a function handle or passed through feval, A = S(:, 1:3) (a
%      view of S's columns), an element of repmat({...}):
%        "Argument 1 is written in place but shares its data with another
%         variable, element or array: Y(1) = Y(1) gives a variable data of its
%         own!"
%    - no variable: A(1:10, :), R(:, :, 2), an expression, a range such as 1:10:
%        "Argument 1 is written in place but holds no variable's data (an
%         expression or a slice): the result would be lost!"
%    - an element: S.y, C{1}:
%        "Argument 1 is written in place but is an element of a cell or struct,
%         not a variable: pass a variable of its own!"
%    The MEX build (build/toolbox-mex, for other MEX hosts) cannot tell who
%    holds the data: it writes into them, and every variable that shares them
%    changes too.
%
%  Inputs
%    A          M1 x N1 real double matrix, the destination, modified by the
%               call.
%    [R1 R2]    rows of A, 1-based, inclusive (two elements, any shape):
%               1 <= R1 <= R2 <= M1. The elements are truncated toward zero
%               where tested; the first row is fix(R1 - 1) + 1 and the count
%               fix((R2 - R1) + 1).
%    [C1 C2]    columns of A, the same way: 1 <= C1 <= C2 <= N1.
%    B          double matrix of at least R2 - R1 + 1 rows and exactly
%               C2 - C1 + 1 columns (real part only); column k of the region
%               receives the first R2 - R1 + 1 rows of column k of B.
%    N_CPU      threads to use (finite, at least 1; truncated toward zero);
%               never more threads than block columns are started. nproc() gives
%               the machine's cores. The block's columns are cut into N_CPU
%               equal slices, one per thread; on a busy machine the slices wait
%               for the slowest thread, and more threads than cores can be
%               faster (vembarect_p, 1,000 points, 0.02 mm cells, 15 cores: 15
%               threads 6.9x the serial call, 30 threads 9.9x, 60 threads 11.4x;
%               bench/bench_threads.m).
%
%  Outputs
%    None: A is changed in place.
%
%  Errors
%    Octave shows each text after the name: "error: mtcopy: <text>".
%    Each error has an identifier vemba:mtcopy:<kind>
%    (help vemba lists the kinds).
%    Argument counts
%      "mtcopy requires 5 input arguments!"
%      "Too many output arguments for mtcopy, none required!"   any output.
%    Arguments, tested in this order
%      "Argument 1 must be a real double matrix!"  another class, complex
%                 or sparse.
%      "Argument 1 has more than 2147483647 rows or columns!"
%      "Argument 2 must be a double matrix!",
%      "Argument 2 must be a 2 element vector!"
%      "1st element of argument 2 must be > 1!"  R1 below 1 (1 itself is
%                 accepted).
%      "One element of argument 2 exceeds row dimension of arg 1!"
%      "2nd element of argument 2 must not be smaller than the 1st!"  R2 < R1,
%                 or R2 NaN.
%      "Argument 3 must be a double matrix!",
%      "Argument 3 must be a 2 element vector!"
%      "1st element of argument 3 must be > 1!"
%      "One element of argument 3 exceeds colomn dimension of arg 1!"
%      "2nd element of argument 3 must not be smaller than the 1st!"
%      "Argument 4 must be a double matrix!"
%      "Argument 4 has not the number of rows as given by arg 2!"  fewer than
%                 R2 - R1 + 1.
%      "Argument 4 has not the number of columns as given by arg 3!"
%      "Argument 1 must not share its data with the arguments it is computed
%       from!"  B holding data of A (B = A, or B = A(:, 1:2)): the threads
%                 would read what others write.
%      "Argument 5 must be a double matrix!", "Argument 5 must be a scalar!"
%      "Argument 5 must be larger or equal to 1 (min number of CPUs)!"  also
%                 for Inf and NaN.
%      The three refusals of a destination that holds no data of its own (see
%                 The destination A), after every other test of the arguments.
%    During the computation
%      "Error when creating a new thread!"   the system refused a thread; the
%                 call ends with this error before any worker writes (A stays as
%                 it was).
%
%  Ctrl-C
%    Ctrl-C stops each thread after the column it is copying; every thread
%    prints "mtcopy: thread for column i -> j bailing out!" (its block columns i
%    to j) and the call ends with the error "CTRL-C pressed!". The columns not
%    yet copied keep what they held. Octave stays usable.
%
%  Example
%    A = zeros(4, 3);
%    mtcopy(A, [2 3], [2 3], [1 2; 3 4], 2);
%    A                               % rows 2-3, columns 2-3 hold [1 2; 3 4]
%    S = zeros(1000, 500);
%    mtcopy(S, [1 1000], [1 500], rand(1200, 500), nproc());
%
%  See also: mtconv, mtfftconv, mtsumfftconv.

%!demo
%! % an image written block by block into a matrix that exists once
%! S = zeros(60, 80);
%! [x, y] = meshgrid(1:40, 1:30);
%! mtcopy(S, [1 30], [1 40], sin(x / 4) .* cos(y / 5), 2);
%! mtcopy(S, [31 60], [41 80], ones(30, 40), 2);
%! imagesc(S); xlabel("column"); ylabel("row"); title("mtcopy: two blocks");

%!test
%! % the block lands in its rows and columns, the rest is kept
%! A = reshape(1:20, 4, 5) + 0; B = -reshape(1:12, 4, 3);
%! R = A; R(2:3, 2:4) = B(1:2, :);
%! mtcopy(A, [2 3], [2 4], B, 2);
%! assert(A, R);
%! C = zeros(1000, 40); D = rand(1200, 40);
%! mtcopy(C, [1 1000], [1 40], D, 64);
%! assert(isequal(C, D(1:1000, :)));

%!test
%! % ranges truncated toward zero: rows 2 to 3 from [2.7 3.9], columns 1 to 2
%! % from [1.5 2.6] (first fix(R1 - 1) + 1, count fix(R2 - R1 + 1))
%! A = zeros(4, 3);
%! mtcopy(A, [2.7 3.9], [1.5 2.6], [1 2; 3 4], 1);
%! assert(A, [0 0 0; 1 2 0; 3 4 0; 0 0 0]);

%!error <Argument 1 must not share its data with the arguments it is computed>
%! A = ones(20, 3);
%! mtcopy(A, [1 2], [1 2], A(:, 1:2), 1)
%!error <One element of argument 2 exceeds row dimension of arg 1!>
%! A = zeros(3);
%! mtcopy(A, [1 4], [1 1], ones(4, 1), 1)
