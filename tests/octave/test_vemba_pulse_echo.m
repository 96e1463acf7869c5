## Tests of vemba_pulse_echo and vemba_pulse_echo_p, run by run_test.m with the toolbox folder on
## the path: the echoes against their composition from the array plug-ins and conv, the units,
## the windows, the order of the sums (threads, blocks), the shapes and the errors.

## The echoes of scatterers S (amplitudes A) as a user composes them: the transmit SIRs by the
## array plug-in of the shape with "ud" delays and weights, the receive SIRs by the same plug-in
## for one element at a time, over one window for each that holds every arrival (vemba_timewin's
## DELAY and NT joined over the scatterers), attenuated ones widened as the help says, convolved
## with conv. span: the rows of the echoes' span, the joined windows' before any widening.
%!function [rf, t0, span] = compose (S, A, tx, rx, tau, W, sampling, mat, w)
%!  dt = sampling(3); cp = mat(2);
%!  [dtx, ntx] = vemba_timewin (S, tx.shape, tx.g, tx.C, sampling, cp, tau, W);
%!  [drx, nrx] = vemba_timewin (S, rx.shape, rx.g, rx.C, sampling, cp);
%!  Dtx = min (dtx); Ntx = round ((max (dtx) - Dtx) / dt) + ntx;
%!  Drx = min (drx); Nrx = round ((max (drx) - Drx) / dt) + nrx;
%!  span = Ntx + Nrx + numel (w) - 2;
%!  if (mat(3) > 0)
%!    ## The attenuation time of the longest path, in samples, and the widening before and after.
%!    ar = @(te) mat(3) / 86860 * ((te * cp / 1000) / 1000) / (dt * 1e-6);
%!    lead = @(te) ceil (min (4 * ar (te), 65536));
%!    tail = @(te) ceil (min (32 * ar (te), 65536));
%!    te_tx = (round (Dtx / dt) + Ntx) * dt - min (tau(W != 0));
%!    te_rx = (round (Drx / dt) + Nrx) * dt;
%!    [Dtx, Ntx] = deal ((round (Dtx / dt) - lead (te_tx)) * dt, Ntx + lead (te_tx) + tail (te_tx));
%!    [Drx, Nrx] = deal ((round (Drx / dt) - lead (te_rx)) * dt, Nrx + lead (te_rx) + tail (te_rx));
%!  endif
%!  E = rows (rx.C); T = columns (tau);
%!  rf = zeros (Ntx + Nrx + numel (w) - 2, E, T);
%!  sir = @(shape, varargin) feval (["vemba_arr_" shape], varargin{:});
%!  for s = 1:rows (S)
%!    for t = 1:T
%!      htx = sir (tx.shape, S(s, :), tx.g, tx.C, [sampling Ntx], Dtx, mat(1:3), "ud", tau(:, t), ...
%!                 "off", [0 0], "ud", W(:, t), 0);
%!      for e = 1:E
%!        hrx = sir (rx.shape, S(s, :), rx.g, rx.C(e, :), [sampling Nrx], Drx, [1 mat(2:3)], ...
%!                   "off", 0, "off", [0 0], "off", 0, 0);
%!        rf(:, e, t) += A(s) * conv (conv (w(:), htx), hrx);
%!      endfor
%!    endfor
%!  endfor
%!  t0 = Dtx + Drx;
%!endfunction

## The samples of ref (first at tr) on the grid of rf (first at t0, step dt); 0 where ref has none.
%!function out = on_grid (ref, tr, rf, t0, dt)
%!  k = round ((t0 - tr) / dt);
%!  out = zeros (size (rf));
%!  i = 1:rows (rf);
%!  j = i + k;
%!  in = j >= 1 & j <= rows (ref);
%!  out(i(in), :, :) = ref(j(in), :, :);
%!endfunction

%!function [tx, tau, W, S, A, w] = scene ()
%!  C = [((0:7)' - 3.5) * 0.3, zeros(8, 2)];
%!  tx = struct ("shape", "rect", "g", [0.25 3], "C", C);
%!  O = mean (C);
%!  F = [0.5 0 9];                                  % focus
%!  V = [0 0 -6];                                   % virtual source
%!  n = [sind(6), 0, cosd(6)];                      % plane wave
%!  tau = [(C - O) * n' * 1000 / 1540, ...
%!         (norm (F - O) - sqrt (sum ((C - F) .^ 2, 2))) * 1000 / 1540, ...
%!         (sqrt (sum ((C - V) .^ 2, 2)) - norm (O - V)) * 1000 / 1540, zeros(8, 1)];
%!  W = [ones(8, 1), [0; ones(6, 1); 0], ones(8, 1), (1:8)' == 3];   % the last: element 3 alone
%!  S = [0 0 8; -1 0.5 10; 1.2 -0.3 12; 0.4 0 7.5];
%!  A = [1; -0.5; 2; 0.7];
%!  t = (0:29)' * 0.02;
%!  w = sin (2 * pi * 5 * t) .* (0.5 - 0.5 * cos (2 * pi * (0:29)' / 30));
%!endfunction

## Every transmit law (plane, focused with a sub-aperture, diverging, one element), lossless and
## attenuated, under both cell models: the composition, to rounding, over the whole window.
%!test
%!  [tx, tau, W, S, A, w] = scene ();
%!  old = vemba_cellmodel ();
%!  unwind_protect
%!    for model = {"point", "footprint"}
%!      vemba_cellmodel (model{1});
%!      for alpha = [0 0.5]
%!        mat = [1 1540 alpha];
%!        [rf, t0] = vemba_pulse_echo (S, A, "rect", tx.g, tx.C, tau, W, [], [], [], ...
%!                                     [0.05 0.05 0.02], mat, w);
%!        [ref, tr, span] = compose (S, A, tx, tx, tau, W, [0.05 0.05 0.02], mat, w);
%!        assert (size (rf), [rows(rf), 8, 4]);
%!        got = on_grid (ref, tr, rf, t0, 0.02);
%!        what = sprintf ("%s, alpha %g", model{1}, alpha);
%!        assert (max (abs (rf(:) - got(:))) / max (abs (ref(:))) < 1e-12, what);
%!        if (alpha > 0)
%!          ## The echoes' span, the joined windows before the widening: the widened tails
%!          ## outside it are left out.
%!          assert (rows (rf), span, what);
%!          assert (rows (ref) > span, what);
%!        else
%!          assert (sumsq (got(:)), sumsq (ref(:)), 1e-12 * sumsq (ref(:)));   % nothing left out
%!          assert (rows (rf) < rows (ref));           % only the echoes' own span
%!        endif
%!      endfor
%!    endfor
%!  unwind_protect_cleanup
%!    vemba_cellmodel (old);
%!  end_unwind_protect

## Attenuated echoes against the SIRs' composition over windows long enough for the pulses' tails
## (8,000 samples from 10 us): one scatterer 30 mm deep, whose own windows hold some 40 samples.
## Without the widening of the windows the wrapped tails gave 2e-2, 0.8 and 7 of the RF.
%!test
%!  dt = 0.01; w = sin (2 * pi * 5 * (0:39)' * dt) .* hanning (40);
%!  S = [1 0 30]; C = [0 0 0];
%!  for c = {0.05, 2e-3; 0.5, 2e-5; 2, 5e-5}'
%!    [alpha, tol] = c{:};
%!    mat = [1 1500 alpha];
%!    [rf, t0] = vemba_pulse_echo (S, [], "rect", [2 2], C, 0, 1, [], [], [], [0.05 0.05 dt], ...
%!                                 mat, w);
%!    h = vemba_arr_rect (S, [2 2], C, [0.05 0.05 dt 8000], 10, mat, "off", 0, "off", [0 0], ...
%!                        "off", 0, 0);
%!    ref = conv (conv (w, h), h);
%!    r = ref(round ((t0 - 20) / dt) + (1:rows (rf)));
%!    err = norm (rf - r) / norm (r);
%!    assert (err < tol, sprintf ("alpha %g: %g", alpha, err));
%!  endfor

## A receiving array of another shape, size and place (discs), and the velocity V scaling the
## transmit side alone.
%!test
%!  [tx, tau, W, S, A, w] = scene ();
%!  rx = struct ("shape", "circ", "g", 0.4, "C", [(-2:1:2)', zeros(5, 1), 0.2 * ones(5, 1)]);
%!  [rf, t0] = vemba_pulse_echo (S, A, "rect", tx.g, tx.C, tau, W, "circ", 0.4, rx.C, ...
%!                               [0.05 0.05 0.02], [2 1540 0], w);
%!  [ref, tr] = compose (S, A, tx, rx, tau, W, [0.05 0.05 0.02], [2 1540 0], w);
%!  got = on_grid (ref, tr, rf, t0, 0.02);
%!  assert (size (rf, 2), 5);
%!  assert (max (abs (rf(:) - got(:))) / max (abs (ref(:))) < 1e-12);
%!  assert (max (abs (ref(:))) > 0);

## Pressure units: for one scatterer, one receiving element and a unit amplitude, the scaled third
## central difference of the wavelet convolved with the two SIRs, RHO / (2 CP^2) / (DT s), and
## the first sample two sooner.
%!test
%!  [tx, tau, W, S, A, w] = scene ();
%!  S = S(1, :); C1 = tx.C(4, :);
%!  args = {S, 1, "rect", tx.g, tx.C, tau(:, 1), [], "rect", tx.g, C1, [0.05 0.05 0.02]};
%!  [rf, t0] = vemba_pulse_echo (args{:}, [1 1540 0 1100], w, [], "pressure");
%!  [rs, ts] = vemba_pulse_echo (args{:}, [1 1540 0], w);
%!  d3 = conv (w, [1; -2; 0; 2; -1] / 2) * 1100 / (2 * 1540^2) / 0.02e-6;
%!  [ref, tr] = vemba_pulse_echo (args{:}, [1 1540 0], d3);
%!  assert (t0, ts - 2 * 0.02, 1e-12);
%!  assert (rows (rf), rows (rs) + 4);
%!  assert (t0, tr - 2 * 0.02, 1e-12);
%!  assert (rf, ref, 1e-12 * max (abs (ref)));
%!  ## The default density is 1000 kg/m^3.
%!  assert (vemba_pulse_echo (args{:}, [1 1540 0], w, [], "pressure"),
%!          vemba_pulse_echo (args{:}, [1 1540 0 1000], w, [], "pressure"));

## The caller's window: samples at T0 + k DT, echoes outside it left out; a T0 off the grid of
## the default window gives the same echoes sampled there, to rounding.
%!test
%!  [tx, tau, W, S, A, w] = scene ();
%!  args = {S, A, "rect", tx.g, tx.C, tau, W, [], [], [], [0.05 0.05 0.02], [1 1540 0], w};
%!  [rf, t0] = vemba_pulse_echo (args{:});
%!  [part, p0] = vemba_pulse_echo (args{:}, [t0 + 0.2, 100]);
%!  assert (p0, t0 + 0.2);
%!  assert (size (part), [100 8 4]);
%!  assert (part, rf(11:110, :, :), 1e-12 * max (abs (rf(:))));
%!  wide = vemba_pulse_echo (args{:}, [t0 - 1, rows(rf) + 100]);
%!  assert (wide(1:50, :, :), zeros (50, 8, 4));
%!  assert (wide(51:50 + rows (rf), :, :), rf, 1e-12 * max (abs (rf(:))));
%!  assert (size (vemba_pulse_echo (args{:}, [t0, 0])), [0 8 4]);
%!  assert (vemba_pulse_echo (args{:}, [0 10]), zeros (10, 8, 4));   % before every echo
%!  [rv, rv0] = vemba_pulse_echo ([0 0 10], 1, "rect", tx.g, tx.C, tau(:, 1), [], [], [], [], ...
%!                                [0.05 0.05 0.02], [1 1540 0], w);
%!  [off, o0] = vemba_pulse_echo ([0 0 10], 1, "rect", tx.g, tx.C, tau(:, 1), [], [], [], [], ...
%!                                [0.05 0.05 0.02], [1 1540 0], w, [rv0 + 0.01, rows(rv)]);
%!  ## Half a sample later: the same echo sampled in between (about its energy).
%!  assert (o0, rv0 + 0.01);
%!  assert (sumsq (off(:)), sumsq (rv(:)), 0.1 * sumsq (rv(:)));

## The threads and the blocks of 4096 scatterers: every thread count gives the serial bits, and so
## do the parts of the scatterers cut at a block and added in order to zeros.
%!test
%!  C = [-0.3 0 0; 0 0 0; 0.3 0 0];
%!  n = 4100;
%!  k = (0:n - 1)';
%!  S = [mod(k * 0.618034, 1) * 4 - 2, zeros(n, 1), 8 + mod(k * 0.414214, 1) * 4];
%!  A = cos (k);
%!  w = [1; -2; 1];
%!  args = {"rect", [0.25 1], C, [0; 0.05; 0.1], [], [], [], [], [0.1 0.1 0.02], [1 1540 0], w};
%!  [rf, t0] = vemba_pulse_echo (S, A, args{:});
%!  for cpus = [1 3 16]
%!    [rp, tp] = vemba_pulse_echo_p (S, A, args{:}, cpus);
%!    assert (isequal (rp, rf) && tp == t0, sprintf ("%d threads", cpus));
%!  endfor
%!  window = [t0, rows(rf)];
%!  first = vemba_pulse_echo (S(1:4096, :), A(1:4096), args{:}, window);
%!  rest = vemba_pulse_echo (S(4097:end, :), A(4097:end), args{:}, window);
%!  assert (isequal ((zeros (size (rf)) + first) + rest, rf));
%!  ## Cut elsewhere, the sums take another order: equal to rounding only.
%!  other = vemba_pulse_echo (S(1:100, :), A(1:100), args{:}, window) + ...
%!          vemba_pulse_echo (S(101:end, :), A(101:end), args{:}, window);
%!  assert (other, rf, 1e-12 * max (abs (rf(:))));

## Shapes: one transmit gives NT x E; no scatterers, zero amplitudes, a wavelet of one sample.
%!test
%!  C = [-0.3 0 0; 0.3 0 0];
%!  args = {"rect", [0.25 1], C, [0; 0], [], [], [], [], [0.1 0.1 0.02], [1 1540 0]};
%!  [rf, t0] = vemba_pulse_echo ([0 0 10], 2, args{:}, 1);
%!  assert (columns (rf), 2);
%!  assert (ndims (rf), 2);
%!  assert (size (vemba_pulse_echo (zeros (0, 3), [], args{:}, 1)), [0 2]);
%!  assert (size (vemba_pulse_echo ([0 0 10], 0, args{:}, 1)), [0 2]);
%!  two = vemba_pulse_echo ([0 0 10; 0 0 10], [1; 1], args{:}, 1);
%!  assert (two, 2 * vemba_pulse_echo ([0 0 10], 1, args{:}, 1), 1e-12 * max (abs (two(:))));
%!  assert (vemba_pulse_echo ([0 0 10], 2 + 3i, args{:}, 1), rf);   % real parts only

%!test
%!  C = [0 0 0];
%!  g = [0.25 1];
%!  ok = {[0 0 10], [], "rect", g, C, 0, [], [], [], [], [0.1 0.1 0.02], [1 1540 0], 1};
%!  with = @(k, v) [ok(1:k - 1), {v}, ok(k + 1:end)];
%!  cylinder = with (3, "cylind_f");
%!  cylinder{4} = [1 3 1];
%!  cases = {
%!    "vemba_pulse_echo", 1, ok(1:12), "vemba_pulse_echo requires 13 to 15 input arguments!"
%!    "vemba_pulse_echo", 3, ok, "Too many output arguments for vemba_pulse_echo!"
%!    "vemba_pulse_echo", 1, with(1, [0 0]), "Argument 1 must be a (number of scatterers) x 3 matrix!"
%!    "vemba_pulse_echo", 1, with(1, single([0 0 1])), "Argument 1 must be a double matrix!"
%!    "vemba_pulse_echo", 1, with(2, [1 2]), "Argument 2 must be empty or hold one amplitude per scatterer!"
%!    "vemba_pulse_echo", 1, with(3, 1), "Argument 3 must be a string"
%!    "vemba_pulse_echo", 1, with(3, "line"), "Unknown element shape! (rect, circ, cylind_f or cylind_d)"
%!    "vemba_pulse_echo", 1, with(4, 1), "Argument 4 must be a vector of length 2!"
%!    "vemba_pulse_echo", 1, with(4, [1 NaN]), "Argument 4 must hold finite element dimensions!"
%!    "vemba_pulse_echo", 1, cylinder, "Argument 4 must hold a chord B of at most 2R!"
%!    "vemba_pulse_echo", 1, with(5, [0 0]), "Argument 5  must a (number of array elements) x 3 matrix!"
%!    "vemba_pulse_echo", 1, with(6, [0; 0]), "Argument 6 must have one row per element!"
%!    "vemba_pulse_echo", 1, with(7, [1; 1]), "Argument 7 must have one row per element and one column or one per transmit!"
%!    "vemba_pulse_echo", 1, with(8, "disc"), "Unknown element shape! (rect, circ, cylind_f or cylind_d)"
%!    "vemba_pulse_echo", 1, with(8, "circ"), "Argument 9 must be a vector of length 1!"
%!    "vemba_pulse_echo", 1, with(10, [0 0]), "Argument 10  must a (number of array elements) x 3 matrix!"
%!    "vemba_pulse_echo", 1, with(11, [0.1 0.1]), "Argument 11 must be a vector of length 3!"
%!    "vemba_pulse_echo", 1, with(11, [0 0.1 0.02]), "Argument 11 must hold positive finite cell sizes dx and dy!"
%!    "vemba_pulse_echo", 1, with(11, [0.1 0.1 0]), "Argument 11 must hold a positive finite sampling period DT (not subnormal)!"
%!    "vemba_pulse_echo", 1, with(11, [1e-16 1e-16 0.02]), "Argument 11 holds cell sizes dx and dy too small for the elements!"
%!    "vemba_pulse_echo", 1, with(12, [1 1540]), "Argument 12 must be a vector of length 3 or 4!"
%!    "vemba_pulse_echo", 1, with(12, [1 1540 -1]), "Argument 12 must hold an attenuation ALPHA of 0 to 1e6 dB/(cm MHz)!"
%!    "vemba_pulse_echo", 1, with(12, [1 1540 0 0]), "Argument 12 must hold a positive finite sound speed and density!"
%!    "vemba_pulse_echo", 1, with(13, []), "Argument 13 must be a vector!"
%!    "vemba_pulse_echo", 1, with(13, ones(2)), "Argument 13 must be a vector!"
%!    "vemba_pulse_echo", 1, [ok, {[1 2 3]}], "Argument 14 must be empty or a vector of length 2!"
%!    "vemba_pulse_echo", 1, [ok, {[1 -1]}], "Argument 14 must be empty or a vector of length 2!"
%!    "vemba_pulse_echo", 1, [ok, {[], 1}], "Argument 15 must be a string"
%!    "vemba_pulse_echo", 1, [ok, {[], "Pa"}], "Unknown units! (sir or pressure)"
%!    "vemba_pulse_echo_p", 1, ok, "vemba_pulse_echo_p requires 14 to 16 input arguments!"
%!    "vemba_pulse_echo_p", 1, [ok, {[1 2]}], "Argument 14 must be a scalar!"
%!    "vemba_pulse_echo_p", 1, [ok, {0}], "Argument 14 must be larger or equal to 1 (min number of CPUs)!"
%!    "vemba_pulse_echo_p", 1, [ok, {2, 1}], "Argument 15 must be empty or a vector of length 2!"
%!    "vemba_pulse_echo_p", 1, [ok, {2, [], "x"}], "Unknown units! (sir or pressure)"
%!  };
%!  expect_messages (cases);
