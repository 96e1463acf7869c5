## Tests of vemba_das and vemba_das_p, run by run_test.m with the toolbox folder on the path: the
## image against the definition written out in Octave (das_reference), for every transmit law and
## option; the threads; a simulated RF that images its scatterers where they are, for every law;
## and the errors.

%!function [rf, C, P] = scene (T)
%!  ## Channel data with content everywhere (a smooth function of the sample, the element and the
%!  ## transmit), 16 elements, T transmits; image points in front, beside and behind the array.
%!  C = [((0:15)' - 7.5) * 0.3, zeros(16, 2)];
%!  [k, e, t] = ndgrid ((0:1999)', 1:16, 1:T);
%!  rf = sin (k / 7 + e / 3 + t) .* cos (k / 31 - t);
%!  [x, z] = meshgrid (-3:0.7:3, 2:1.3:14);
%!  P = [x(:), 0.1 * x(:), z(:); 0 0 -1; 0 0 0];
%!endfunction

## Every law and option against the definition, to rounding.
%!test
%!  cases = {
%!    "plane", [-5; 0; 7], struct()
%!    "plane", [3 2; -4 1; 0 0], struct("fnumber", 1.5, "window", "hann")
%!    "focus", [0 0 8; 1 0 6; -2 0.5 10], struct("fnumber", 2, "window", "tukey", "alpha", 0.3)
%!    "diverging", [0 0 -5; 2 0 -8; -1 0 -3], struct("interp", "cubic", "compound", "each")
%!    "single", [1; 8; 16], struct("weights", (1:16)' / 16, "fnumber", 1)
%!    "plane", [0; 5; -5], struct("apod", [zeros(4, 1); ones(12, 1)], "window", "tukey", "fnumber", 0.5)
%!  };
%!  for k = 1:rows (cases)
%!    [law, par, opt] = cases{k, :};
%!    [rf, C, P] = scene (rows (par));
%!    args = [fieldnames(opt)'; struct2cell(opt)'](:)';
%!    img = vemba_das (rf, [1.5 0.02], C, C, law, par, 1540, P, args{:});
%!    ref = das_reference (rf, 1.5, 0.02, C, C, law, par, 1540, P, opt);
%!    assert (size (img), size (ref));
%!    assert (img, ref, 1e-12 * max (abs (ref(:))));
%!    assert (any (img(:) != 0));
%!    assert (isequal (vemba_das_p (rf, [1.5 0.02], C, C, law, par, 1540, P, 3, args{:}), img));
%!  endfor
%!  ## "single" with [] is every element in turn.
%!  [rf, C, P] = scene (16);
%!  assert (vemba_das (rf, [1.5 0.02], C, C, "single", [], 1540, P),
%!          vemba_das (rf, [1.5 0.02], C, C, "single", (1:16)', 1540, P));

## Complex (IQ) data: the real and imaginary parts alike; baseband IQ turned back by F0.
%!test
%!  [rf, C, P] = scene (2);
%!  iq = rf + 1i * circshift (rf, 3);
%!  img = vemba_das (iq, [1.5 0.02], C, C, "plane", [0; 4], 1540, P);
%!  assert (img, vemba_das (real (iq), [1.5 0.02], C, C, "plane", [0; 4], 1540, P) + ...
%!               1i * vemba_das (imag (iq), [1.5 0.02], C, C, "plane", [0; 4], 1540, P), 1e-12);
%!  opt = struct ("demod", 5);
%!  ref = das_reference (iq, 1.5, 0.02, C, C, "plane", [0; 4], 1540, P, opt);
%!  got = vemba_das (iq, [1.5 0.02], C, C, "plane", [0; 4], 1540, P, "demod", 5);
%!  assert (got, ref, 1e-12 * max (abs (ref)));

## Many points on many threads: the same bits, with a chunk of points left over.
%!test
%!  [rf, C] = scene (3);
%!  [x, z] = meshgrid (-3:0.05:3, 4:0.5:12);
%!  P = [x(:), zeros(numel (x), 1), z(:)];
%!  img = vemba_das (rf, [1.5 0.02], C, C, "plane", [-3; 0; 3], 1540, P, "fnumber", 1);
%!  for cpus = [1 2 7 64]
%!    assert (isequal (vemba_das_p (rf, [1.5 0.02], C, C, "plane", [-3; 0; 3], 1540, P, cpus, ...
%!                                  "fnumber", 1), img));
%!  endfor
%!  assert (size (vemba_das (rf, [1.5 0.02], C, C, "plane", [-3; 0; 3], 1540, zeros (0, 3))), [0 1]);

## The RF that vemba_pulse_echo simulates images each scatterer at its place, for every law
## (the transmit laws of vemba_txlaw and the delays of vemba_das match).
%!test
%!  C = [((0:31)' - 15.5) * 0.3, zeros(32, 2)];
%!  t = (0:79)' * 0.01;
%!  w = sin (2 * pi * 5 * (t - 0.4)) .* exp (-((t - 0.4) / 0.12) .^ 2);
%!  S = [0 0 9; -1.5 0 11; 1.5 0 13];
%!  laws = {"plane", [-6; 0; 6]; "focus", [0 0 9; -1.5 0 11; 1.5 0 13]; "diverging", [0 0 -4; 0 0 -8; 0 0 -6];
%!          "single", [1; 16; 32]};
%!  [x, z] = meshgrid (-3:0.05:3, 8:0.05:14);
%!  P = [x(:), zeros(numel (x), 1), z(:)];
%!  for k = 1:rows (laws)
%!    [law, par] = laws{k, :};
%!    [tau, wt] = vemba_txlaw (C, law, par, 1540);
%!    [rf, t0] = vemba_pulse_echo (S, [], "rect", [0.25 4], C, tau, wt, [], [], [], ...
%!                                 [0.05 0.05 0.01], [1 1540 0], w);
%!    img = reshape (vemba_das (rf, [t0 - 0.4, 0.01], C, C, law, par, 1540, P, "fnumber", 1),
%!                   size (x));
%!    ## The envelope down each column (the analytic signal through fft).
%!    n = rows (img);
%!    g = [1; 2 * ones(ceil (n / 2) - 1, 1); ones(1 - mod (n, 2), 1); zeros(floor ((n - 1) / 2), 1)];
%!    img = abs (ifft (fft (img) .* g));
%!    for s = 1:rows (S)
%!      near = hypot (x - S(s, 1), z - S(s, 3)) < 0.8;
%!      [~, i] = max (img(:) .* near(:));
%!      assert (hypot (x(i) - S(s, 1), z(i) - S(s, 3)) <= 0.1, sprintf ("%s: scatterer %d", law, s));
%!    endfor
%!  endfor

%!test
%!  [rf, C] = scene (2);
%!  P = [0 0 5];
%!  ok = {rf, [1.5 0.02], C, C, "plane", [0; 4], 1540, P};
%!  with = @(k, v) [ok(1:k - 1), {v}, ok(k + 1:end)];
%!  single_law = with (5, "single"); single_law{6} = [1; 17];
%!  cases = {
%!    "vemba_das", 1, ok(1:7), "vemba_das requires at least 8 input arguments!"
%!    "vemba_das", 2, ok, "vemba_das requires one output argument!"
%!    "vemba_das", 1, with(1, single(rf)), "Argument 1 must be a double matrix!"
%!    "vemba_das", 1, with(1, ones(2, 2, 2, 2)), "Argument 1 must be an NT x E x T array!"
%!    "vemba_das", 1, with(2, 1), "Argument 2 must be a vector of length 2!"
%!    "vemba_das", 1, with(2, [0 0]), "Argument 2 must hold a finite T0 and a positive finite DT!"
%!    "vemba_das", 1, with(3, C(1:3, :)), "Argument 3 must be a (number of receiving elements) x 3 matrix!"
%!    "vemba_das", 1, with(4, [0 0]), "Argument 4 must be a (number of array elements) x 3 matrix!"
%!    "vemba_das", 1, with(4, [C(1:15, :); NaN 0 0]), "Argument 4 must hold finite element centres!"
%!    "vemba_das", 1, with(5, 2), "Argument 5 must be a string"
%!    "vemba_das", 1, with(5, "wave"), "Unknown transmit law! (focus, plane, diverging or single)"
%!    "vemba_das", 1, with(6, [0; 1; 2]), "Argument 6 must give as many transmits as RF has pages!"
%!    "vemba_das", 1, with(6, [90 90; 0 0]), "Argument 6 must hold angles whose sines have squares summing to at most 1!"
%!    "vemba_das", 1, with(6, [0 0 1 1]), "Argument 6 must be a (number of transmits) x 1 or x 2 matrix of angles!"
%!    "vemba_das", 1, single_law, "Argument 6 must hold element numbers from 1 to the number of elements!"
%!    "vemba_das", 1, with(7, 0), "Argument 7 must be a positive finite sound speed!"
%!    "vemba_das", 1, with(8, [0 0]), "Argument 8 must be a (number of image points) x 3 matrix!"
%!    "vemba_das", 1, [ok, {1, 2}], "Options come as names and values: argument 9 is no option name!"
%!    "vemba_das", 1, [ok, {"fnum", 2}], "Unknown option fnum!"
%!    "vemba_das", 1, [ok, {"window"}], "The value of window is missing!"
%!    "vemba_das", 1, [ok, {"window", "hamming"}], "The value of window is not valid!"
%!    "vemba_das", 1, [ok, {"fnumber", -1}], "The value of fnumber is not valid!"
%!    "vemba_das", 1, [ok, {"alpha", 0}], "The value of alpha is not valid!"
%!    "vemba_das", 1, [ok, {"weights", [1 2]}], "The value of weights is not valid!"
%!    "vemba_das", 1, [ok, {"apod", zeros(16, 1)}], "The transmitting aperture has no element of non-zero weight!"
%!    "vemba_das", 1, [ok, {"compound", 1}], "The value of compound is not valid!"
%!    "vemba_das", 1, [ok, {"interp", "sinc"}], "The value of interp is not valid!"
%!    "vemba_das", 1, [ok, {"demod", Inf}], "The value of demod is not valid!"
%!    "vemba_das_p", 1, ok, "vemba_das_p requires at least 9 input arguments!"
%!    "vemba_das_p", 1, [ok, {[1 2]}], "Argument 9 must be a scalar!"
%!    "vemba_das_p", 1, [ok, {0}], "Argument 9 must be larger or equal to 1 (min number of CPUs)!"
%!    "vemba_das_p", 1, [ok, {2, 3}], "Options come as names and values: argument 10 is no option name!"
%!  };
%!  expect_messages (cases);
