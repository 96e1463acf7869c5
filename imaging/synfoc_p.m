% SYNFOC_P  Threaded synthetic aperture focusing (delay-and-sum) of a B-scan.
%
%  IMG = synfoc_p(B, T, DELAY, DT, CP, P, A, N_CPU)
%
%  synfoc with the observation points shared out among N_CPU worker threads: the
%  same image, bit for bit, in a fraction of the time on a many-core machine.
%  See help synfoc for the reconstruction and arguments 1 to 7.
%
%  Inputs
%    B          M x N B-scan, one A-scan per column (any unit).
%    T          N x 3 transducer positions [x y z], mm.
%    DELAY      start time of the A-scans, us: one value, or one per A-scan
%               (counted twice, once per direction of travel).
%    DT         sampling period of the A-scans, us.
%    CP         sound speed, m/s.
%    P          no x 3 observation points [x y z], mm.
%    A          aperture width, mm: positions within A/2 laterally contribute
%               (A/2 exactly included; A = 0 only positions straight above or
%               below; A < 0 none).
%    N_CPU      threads to use, one value (finite, at least 1; truncated toward
%               zero); never more threads than points are started. nproc() gives
%               the machine's cores. The points are not cut into fixed slices:
%               sorted by place first, they go in pieces (a share 1/(2 N_CPU)
%               of the points left, at least 256) to whichever thread is free,
%               so that a thread held up on a busy machine holds up no other.
%    DT, CP, A and N_CPU: one value each; DELAY: one value, or a vector of one
%    per A-scan (any shape). Every number is read from a double matrix (of a
%    complex one only the real part).
%
%  Outputs
%    IMG        no x 1 column of image values, the same as synfoc's.
%
%  Errors
%    Octave shows each text after the name: "error: synfoc_p: <text>".
%    Each error has an identifier vemba:synfoc_p:<kind>
%    (help vemba lists the kinds).
%    There are no error levels: times outside the A-scans add nothing, without
%    a report.
%    Argument counts
%      "synfoc_p requires 8 input arguments!"
%      "Too many output arguments for synfoc_p!"   more than one output.
%    Arguments, tested in the order of the arguments
%      "Argument N must be a double matrix!"   argument N (1 to 8) of another
%                 class (single, integer, logical, sparse, char, cell ...).
%      "Arg 2 must be a (number of transducer positions) x 3 matrix!"   T
%                 without 3 columns, or not one row per column of B.
%      "Argument 3 (delay(s)) must be a scalar or a vector with a length equal
%       to the number of A-scans!"
%      "Argument 4 (temporal sampling period) must be a scalar"
%      "Argument 5 (sound speed) must be a scalar!"
%      "Argument 6 must be a (number of observation points) x 3 matrix!"
%      "Argument 7 must be a scalar!"   A.
%      "Argument 8 must be a scalar!"   N_CPU.
%      "Argument 8 must be larger or equal to 1 (min number of CPUs)!"   also
%                 Inf and NaN.
%    During the computation
%      "Error when creating a new thread!"   the system refused a thread; the
%                 call ends without IMG.
%
%  Ctrl-C
%    Ctrl-C stops every thread within about a second; each prints
%    "Thread for observation points i -> j bailing out!" and the call ends with
%    the error "CTRL-C pressed!". No IMG is returned, and Octave stays usable.
%
%  Example
%    dt = 0.025; cp = 1500; xs = (-20:0.1:20)';
%    T = [xs, zeros(size(xs)), zeros(size(xs))];
%    B = zeros(2000, size(T, 1));
%    k = round(2 * sqrt(xs.^2 + 20^2) / cp * 1000 / dt);
%    B(sub2ind(size(B), k + 1, (1:size(T, 1))')) = 1;
%    [X, Z] = meshgrid(-5:0.05:5, 15:0.05:25);
%    img = synfoc_p(B, T, 0, dt, cp, [X(:), zeros(numel(X), 1), Z(:)], 10, ...
%                   nproc());
%    imagesc(-5:0.05:5, 15:0.05:25, reshape(img, size(X))); axis image;
%
%  See also: synfoc, vemba_das_p.

%!demo
%! % a line scan over one point scatterer at (0, 0, 20) mm, focused on every
%! % core
%! dt = 0.025; cp = 1500; xs = (-20:0.1:20)';
%! T = [xs, zeros(size(xs)), zeros(size(xs))];
%! B = zeros(2000, rows(T));
%! k = round(2 * sqrt(xs.^2 + 20^2) / cp * 1000 / dt);
%! B(sub2ind(size(B), k + 1, (1:rows(T))')) = 1;
%! [X, Z] = meshgrid(-5:0.05:5, 15:0.05:25);
%! img = synfoc_p(B, T, 0, dt, cp, [X(:), zeros(numel(X), 1), Z(:)], 10, ...
%!                nproc());
%! imagesc(-5:0.05:5, 15:0.05:25, reshape(img, size(X))); axis image;
%! xlabel("x [mm]"); ylabel("z [mm]"); colorbar;
%! title("synthetic aperture image of a point at 20 mm");

%!test
%! % the bits of synfoc on any number of threads, points in any order
%! dt = 0.025; cp = 1500; xs = (-20:0.2:20)';
%! T = [xs, 0.1 * sin(xs), zeros(size(xs))];
%! B = sin((1:1500)' / 7 + (1:rows(T)) / 13);
%! [X, Z] = meshgrid(-6:0.25:6, 12:0.25:22);
%! P = [X(:), zeros(numel(X), 1), Z(:)];
%! P = P([2:2:end, end:-2:1], :);                 % 2009 points, reordered
%! delay = 0.01 * (1:rows(T));
%! img = synfoc(B, T, delay, dt, cp, P, 8);
%! for n = [1 3 16 64]
%!   assert(isequal(synfoc_p(B, T, delay, dt, cp, P, 8, n), img));
%! end

%!error <synfoc_p requires 8 input arguments!>
%! synfoc_p(1, [0 0 0], 0, 0.1, 1500, [0 0 1], 1)
%!error <Argument 8 must be larger or equal to 1 \(min number of CPUs\)!>
%! synfoc_p(1, [0 0 0], 0, 0.1, 1500, [0 0 1], 1, 0.5)
