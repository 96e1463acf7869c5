## Tests of the "exact" cell model in an attenuating medium, run by run_test.m with the toolbox
## folder on the path: the exact samples attenuated part by part against fine cells attenuated
## cell by cell, the lossless columns as ALPHA goes to 0, the arrays' elements and twins, and the
## pulse-echo plug-in under it.

%!shared cp, dt
%! cp = 1500; dt = 0.02;

%!function varargout = under (model, f, varargin)
%!  old = vemba_cellmodel (model);
%!  unwind_protect
%!    [varargout{1:max (nargout, 1)}] = f (varargin{:});
%!  unwind_protect_cleanup
%!    vemba_cellmodel (old);
%!  end_unwind_protect
%!endfunction

## Against the footprint model at cells of 0.005 mm, whose own lossless error there is some 1e-5:
## the attenuated exact columns come as close as the lossless ones do, for a rectangle and a line
## (the disc's cells count its rim whole, which limits their outline).
%!test
%!  P = [0 0 4; 1.5 0.5 4; 3 0 2; 0.5 0 0.5];
%!  for alpha = [0.5 5]
%!    m = [1 cp alpha];
%!    he = under ("exact", @vembarect, P, [2 1.5], [1 1 dt 400], 0, m);
%!    hf = under ("footprint", @vembarect, P, [2 1.5], [0.005 0.005 dt 400], 0, m);
%!    he0 = under ("exact", @vembarect, P, [2 1.5], [1 1 dt 400], 0, [1 cp 0]);
%!    hf0 = under ("footprint", @vembarect, P, [2 1.5], [0.005 0.005 dt 400], 0, [1 cp 0]);
%!    lossless = norm (he0 - hf0) / norm (hf0);
%!    assert (norm (he - hf) / norm (hf) < 1.5 * lossless, sprintf ("rect, alpha %g", alpha));
%!    hl = under ("exact", @vembaline, P, 3, [1 0.2 dt 400], 0, m);
%!    hq = under ("footprint", @vembaline, P, 3, [0.001 0.2 dt 400], 0, m);
%!    assert (norm (hl - hq) / norm (hq) < 1e-4, sprintf ("line, alpha %g", alpha));
%!  endfor

## As ALPHA goes to 0 the columns tend to the lossless ones.
%!test
%!  P = [0 0 4; 2 1 3];
%!  h0 = under ("exact", @vembacirc, P, 1.5, [1 1 dt 400], 0.5, [1 cp 0]);
%!  h = under ("exact", @vembacirc, P, 1.5, [1 1 dt 400], 0.5, [1 cp 1e-6]);
%!  assert (h, h0, 1e-5 * max (abs (h0(:))));

## An attenuated array: the twin's bits, and the sum of its elements' single columns, each moved
## by the element's delay.
%!test
%!  C = [((0:3)' - 1.5) * 0.5, zeros(4, 2)];
%!  P = [0 0 5; 1 0 4];
%!  m = [1 cp 2];
%!  args = {[0.4 2], C, [1 1 dt 500], 0, m, "x", 5, "off", [0 0], "off", 0, 0};
%!  h = under ("exact", @vemba_arr_rect, P, args{:});
%!  assert (isequal (under ("exact", @vemba_arr_rect_p, P, args{:}, 3), h));
%!  sum_of = zeros (size (h));
%!  xmax = max (abs (C(:, 1)));
%!  for e = 1:rows (C)
%!    f = (sqrt (xmax^2 + 25) - sqrt (C(e, 1)^2 + 25)) * 1000 / cp;
%!    sum_of += under ("exact", @vembarect, P - C(e, :), [0.4 2], [1 1 dt 500], -f, m);
%!  endfor
%!  assert (h, sum_of, 1e-9 * max (abs (h(:))));

## The pulse-echo plug-in takes the attenuated exact model: its RF (over the same windows, the
## cell sides being the same) differs from the footprint model's by the footprint cells' error.
%!test
%!  C = [((0:3)' - 1.5) * 0.5, zeros(4, 2)];
%!  w = sin (2 * pi * (0:24)' / 25);
%!  args = {[0 0 6], 1, "rect", [0.4 2], C, zeros(4, 1), ones(4, 1), "rect", [0.4 2], C, ...
%!          [0.02 0.02 dt], [1 cp 1], w};
%!  [rf, t0] = under ("exact", @vemba_pulse_echo, args{:});
%!  [rf_f, t0_f] = under ("footprint", @vemba_pulse_echo, args{:});
%!  assert (all (isfinite (rf(:))));
%!  assert (t0, t0_f);
%!  assert (norm (rf(:) - rf_f(:)) / norm (rf_f(:)) < 1e-3);
