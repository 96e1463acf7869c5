% SYNFOC  Synthetic aperture focusing (delay-and-sum beamforming) of a B-scan.
%
%  IMG = synfoc(B, T, DELAY, DT, CP, P, A)
%
%  Synthetic aperture focusing (delay and sum) of a pulse-echo B-scan onto
%  observation points. Column j of B is the A-scan recorded by a transducer at
%  position T(j, :); sample k of it (k = 0, 1, ...) belongs to the two-way
%  travel time 2*DELAY + k*DT. For every observation point the image value is
%  the sum, over the positions whose lateral (x-y) distance w from the point is
%  at most A/2, of that position's A-scan read at the two-way time of flight to
%  the point:
%    r = sqrt((z - zj)^2 + w^2),   t = ((r*2)/CP*1000 - DELAY*2) / DT,
%  in samples, read with linear interpolation: k = t rounded (ties to even),
%  f = t - k, and for f >= 0 (1 - f)*B(k, j) + f*B(k + 1, j), for f < 0
%  (1 + f)*B(k, j) - f*B(k - 1, j) (sample indexes from 0). Only 2 <= k <= M - 2
%  is read (M = rows(B)); other times, and positions outside the aperture, add
%  nothing, without any report. The sum is taken in position order.
%
%  The cost of a point grows with the positions that can reach it, not with all
%  of them: neighbouring points share one list of the positions within reach
%  (found once for them), and the result is the same, bit for bit, as summing
%  over every position.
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
%    DT, CP and A: one value each; DELAY: one value, or a vector of one per
%    A-scan (any shape). Every number is read from a double matrix (of a complex
%    one only the real part).
%
%  Outputs
%    IMG        no x 1 column of image values; a point that nothing reaches gets
%               0. Positions, delays or times that are NaN add nothing.
%
%  Errors
%    Octave shows each text after the name: "error: synfoc: <text>".
%    Each error has an identifier vemba:synfoc:<kind>
%    (help vemba lists the kinds).
%    There are no error levels: times outside the A-scans add nothing, without
%    a report.
%    Argument counts
%      "synfoc requires 7 input arguments!"
%      "Too many output arguments for synfoc!"   more than one output.
%    Arguments, tested in the order of the arguments
%      "Argument N must be a double matrix!"   argument N (1 to 7) of another
%                 class (single, integer, logical, sparse, char, cell ...).
%      "Arg 2 must be a (number of transducer positions) x 3 matrix!"   T
%                 without 3 columns, or not one row per column of B.
%      "Argument 3 (delay(s)) must be a scalar or a vector with a length equal
%       to the number of A-scans!"
%      "Argument 4 (temporal sampling period) must be a scalar"
%      "Argument 5 (sound speed) must be a scalar!"
%      "Argument 6 must be a (number of observation points) x 3 matrix!"
%      "Argument 7 must be a scalar!"   A.
%
%  Ctrl-C
%    Ctrl-C stops a long call within about a second (a point or so) with the
%    error "CTRL-C pressed!"; no IMG is returned, and Octave stays usable.
%
%  Example
%    dt = 0.025; cp = 1500; xs = (-20:0.1:20)';  % a scan along x, 401 places
%    T = [xs, zeros(size(xs)), zeros(size(xs))];
%    B = zeros(2000, size(T, 1));           % one point scatterer at (0, 0, 20)
%    k = round(2 * sqrt(xs.^2 + 20^2) / cp * 1000 / dt);
%    B(sub2ind(size(B), k + 1, (1:size(T, 1))')) = 1;
%    [X, Z] = meshgrid(-5:0.1:5, 15:0.1:25);
%    img = synfoc(B, T, 0, dt, cp, [X(:), zeros(numel(X), 1), Z(:)], 10);
%    imagesc(-5:0.1:5, 15:0.1:25, reshape(img, size(X)));
%    xlabel('x [mm]'); ylabel('z [mm]');
%
%  See also: synfoc_p, vemba_das, vemba_envelope, bfsum.

%!demo
%! % a line scan over one point scatterer at (0, 0, 20) mm, focused
%! dt = 0.025; cp = 1500; xs = (-20:0.1:20)';
%! T = [xs, zeros(size(xs)), zeros(size(xs))];
%! B = zeros(2000, rows(T));
%! k = round(2 * sqrt(xs.^2 + 20^2) / cp * 1000 / dt);
%! B(sub2ind(size(B), k + 1, (1:rows(T))')) = 1;
%! [X, Z] = meshgrid(-5:0.1:5, 15:0.1:25);
%! img = synfoc(B, T, 0, dt, cp, [X(:), zeros(numel(X), 1), Z(:)], 10);
%! imagesc(-5:0.1:5, 15:0.1:25, reshape(img, size(X))); axis image;
%! xlabel("x [mm]"); ylabel("z [mm]"); colorbar;
%! title("synthetic aperture image of a point at 20 mm");

%!shared dt, cp, xs, T, B
%! dt = 0.025; cp = 1500; xs = (-20:0.1:20)';
%! T = [xs, zeros(size(xs)), zeros(size(xs))];
%! B = zeros(2000, rows(T));
%! k = round(2 * sqrt(xs.^2 + 20^2) / cp * 1000 / dt);
%! B(sub2ind(size(B), k + 1, (1:rows(T))')) = 1;

%!test
%! % at the scatterer each position within A/2 adds 1 - |f|, f the distance
%! % of its time from the sample; the image peaks there
%! t = ((sqrt(xs.^2 + 20^2) * 2) / cp * 1000) / dt;
%! inside = abs(xs) <= 5;
%! want = sum(1 - abs(t(inside) - round(t(inside))));
%! assert(synfoc(B, T, 0, dt, cp, [0 0 20], 10), want, 1e-12);
%! [X, Z] = meshgrid(-2:0.5:2, 18:0.5:22);
%! img = synfoc(B, T, 0, dt, cp, [X(:), zeros(numel(X), 1), Z(:)], 10);
%! assert(size(img), [81 1]);
%! [~, i] = max(img); assert([X(i) Z(i)], [0 20]);

%!test
%! % DELAY counted twice; an aperture below 0 takes no position; a position
%! % that is NaN adds nothing (as if it were not there)
%! Bs = sin((1:2000)' / 7 + (1:401) / 13);
%! P = [0.3 0 19.5; -1 0 21; 0 0 20];
%! img = synfoc(Bs, T, 0, dt, cp, P, 10);
%! assert(all(abs(img) > 1e-3));
%! assert(synfoc(Bs(41:end, :), T, 20 * dt, dt, cp, P, 10), img, 1e-9);
%! assert(synfoc(Bs, T, 0, dt, cp, P, -1), zeros(3, 1));
%! T2 = T; T2(1:200, 1) = NaN;
%! assert(isequal(synfoc(Bs, T2, 0, dt, cp, P, 10), ...
%!                synfoc(Bs(:, 201:end), T(201:end, :), 0, dt, cp, P, 10)));

%!error <synfoc requires 7 input arguments!>
%! synfoc(1, [0 0 0], 0, 0.1, 1500, [0 0 1])
%!error <Arg 2 must be a \(number of transducer positions\) x 3 matrix!>
%! synfoc(ones(10, 2), [0 0 0], 0, 0.1, 1500, [0 0 1], 1)
