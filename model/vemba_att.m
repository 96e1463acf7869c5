% VEMBA_ATT  Attenuation impulse response of one surface cell (lossy pulse).
%
%  H = vemba_att(P, [DT NT], DELAY, [CP ALPHA])
%
%  Attenuation impulse responses: for each observation point, the pulse that a
%  single surface cell at the origin adds to a SIR column in an attenuating
%  medium, with amplitude 1. It shows the attenuation model of the SIR plug-ins
%  on its own: frequency-linear attenuation ALPHA with its dispersion over the
%  path from the origin to the point.
%
%  For the point (x, y, z) at the distance r = sqrt(y^2 + x^2 + z^2) (mm) the
%  pulse arrives at the sample
%    it = fix((r*1000/CP - DELAY) / DT + 1),
%  one sample after the truncated arrival time (not rounded). Bin k
%  (k = 1 .. NT/2) of its spectrum is
%    exp(-a r f) * exp(j * (-(a r / pi^2) w ln(w_ref / w) - w it DT)),
%  with a = ALPHA / 86860 (Np/(m Hz)), r in metres, f the bin frequency,
%  w = 2 pi f and w_ref = pi / (0.95 DT); bin NT - k is its conjugate and bin 0
%  is 1. Its inverse DFT (with the 1/NT factor) has unit sum and is delayed
%  circularly by it samples: an index before 0 or at or after NT wraps around
%  the column. With ALPHA = 0 a column is a unit impulse at sample it modulo NT
%  (to the rounding of the transform).
%
%  Inputs
%    P          no x 3 matrix of observation points [x y z], mm.
%    [DT NT]    sampling period DT (us) and number of samples NT per column
%               (truncated toward zero). NT below 1 gives a 0 x no matrix.
%    DELAY      start time of the columns, us: one value for every point, or one
%               per point (any shape with as many values as P has rows).
%    [CP ALPHA] sound speed CP (m/s) and attenuation ALPHA (dB/(cm MHz)).
%    Each bracketed argument is a vector of as many values (a row or a column).
%    Every number is read from a double matrix (of a complex one only the real
%    part).
%
%  Outputs
%    H          NT x no matrix; column i is the response of point i (each column
%               sums to 1).
%
%  Errors
%    Octave shows each text after the name: "error: vemba_att: <text>".
%    Each error has an identifier vemba:vemba_att:<kind> (help vemba lists the
%    kinds).
%    There are no error levels: a pulse whose sample lies outside the column
%    wraps around it.
%    Argument counts
%      "vemba_att requires 4 input arguments!"
%      "vemba_att requires one output argument!"   more than one output.
%    Arguments, tested in the order of the arguments
%      "Argument N must be a double matrix!"   argument N (1 to 4) of another
%                 class (single, integer, logical, sparse, char, cell ...).
%      "Argument 1 must be a (number of observation points) x 3 matrix!"
%      "Argument 2 must be a vector of length 2!"
%      "Argument 2 must hold a positive finite sampling period DT
%       (not subnormal)!"
%      "Argument 2 must hold a number of samples NT of at most 2147483647!"
%      "Argument 3 must be a scalar or a vector with a length equal to the
%       number of observation points!"
%      "Argument 4 must be a vector of length 2!"
%      "Argument 4 must hold an attenuation ALPHA of 0 to 1e6 dB/(cm MHz)!"
%
%  Ctrl-C
%    Ctrl-C stops a long call after the point in progress with the error
%    "CTRL-C pressed!"; no H is returned, and Octave stays usable.
%
%  Example
%    P = [0 0 10; 0 0 30; 0 0 60];               % three depths, mm
%    h = vemba_att(P, [0.01 8000], 0, [1500 0.5]);
%    t = (0:7999) * 0.01;                         % us
%    plot(t, h); xlabel('t [us]'); ylabel('pulse');
%    legend('10 mm', '30 mm', '60 mm');
%
%  See also: vembarect, vembacirc, vemba_timewin.

%!demo
%! % the pulses of a cell seen at three depths in a medium of 0.5 dB/(cm MHz)
%! P = [0 0 10; 0 0 30; 0 0 60];
%! h = vemba_att(P, [0.01 8000], 0, [1500 0.5]);
%! t = (0:7999) * 0.01;
%! plot(t, h); xlabel('t [us]'); ylabel('pulse (unit sum)');
%! legend('10 mm', '30 mm', '60 mm'); title('attenuation, 0.5 dB/(cm MHz)');

%!test
%! % ALPHA = 0: a unit impulse at sample it = fix((r*1000/CP - DELAY)/DT + 1)
%! % (0-based), modulo NT
%! P = [0 0 30; 3 4 12];                       % r = 30 and 13 mm
%! h = vemba_att(P, [0.01 4096], 0, [1500 0]);
%! assert(size(h), [4096 2]);
%! e = zeros(4096, 2);
%! e(2002, 1) = 1;                              % it = 2001
%! e(868, 2) = 1;                               % it = fix(867.67) = 867
%! assert(h, e, 1e-12);
%! h = vemba_att([0 0 30], [0.01 4096], -40, [1500 0]);
%! assert(find(abs(h) > 0.5), 6001 - 4096 + 1);  % it = 6001 wraps to 1905

%!test
%! % ALPHA > 0: each column sums to 1; the pulse starts at sample it and
%! % spreads, lower and wider, with the distance
%! P = [0 0 10; 0 0 30; 0 0 60];
%! h = vemba_att(P, [0.01 8000], 0, [1500 0.5]);
%! assert(sum(h), ones(1, 3), 1e-12);
%! it = fix(P(:, 3)' * 1000 / 1500 / 0.01 + 1);
%! [peak, k] = max(h);
%! assert(k - 1 >= it);
%! assert(all(diff(peak) < 0));

%!error <vemba_att requires 4 input arguments!> vemba_att([0 0 30], [0.01 100])
%!error <Argument 4 must hold an attenuation ALPHA of 0 to 1e6 dB/\(cm MHz\)!>
%! vemba_att([0 0 30], [0.01 100], 0, [1500 -1]);
