## Tests of the apodization window plug-in vemba_apodwin, run by run_test.m with the toolbox
## folder on the path.

## The laws at the sample positions x = (0.5 - (0:n-1)'/n) * 2, written out here.
%!test
%!  n = 16; p = 1.75;
%!  x = (0.5 - (0:n-1)' / n) * 2;
%!  assert (vemba_apodwin ("triangle", n, p), 1 - abs (x), 1e-15);
%!  assert (vemba_apodwin ("gauss", n, p), exp (-p * x .^ 2), 1e-15);
%!  assert (vemba_apodwin ("raised", n, p), cos (pi * x) + p, 1e-15);
%!  assert (vemba_apodwin ("simply", n, p), 1 - x .^ 2, 1e-15);
%!  assert (vemba_apodwin ("clamped", n, p), (1 - x .^ 2) .* (1 - abs (x)), 1e-15);
%!  assert (vemba_apodwin ("off", n, p), zeros (n, 1));

%!assert (vemba_apodwin ("triangle", 4, 0), [0; 0.5; 1; 0.5])
%!assert (vemba_apodwin ("raised", 2, 0), [-1; 1])
%!assert (vemba_apodwin ("triangle", 2.9, 0), [0; 1])
%!assert (size (vemba_apodwin ("off", 0, 0)), [0 1])
%!assert (size (vemba_apodwin ("clamped", -0.5, 0)), [0 1])
%!assert (size (vemba_apodwin ("gauss", NaN, 0)), [0 1])

## No output asked for: the window is still made (and shown as ans).
%!test
%!  vemba_apodwin ("simply", 2, 0);
%!  assert (ans, [0; 1]);

%!error <vemba_apodwin requires three input arguments!> vemba_apodwin ("triangle", 4)
%!error <vemba_apodwin requires one output argument!> [a, b] = vemba_apodwin ("triangle", 4, 0)
%!error <Argument 1 must be a string> vemba_apodwin (1, 4, 0)
%!error < 'ud'- \(user defined\) meaningless for this function!> vemba_apodwin ("ud", 4, 0)
%!error <Unknown apodization level!> vemba_apodwin ("Triangle", 4, 0)
%!error <Unknown apodization level!> vemba_apodwin (repmat ("x", 1, 1000), 4, 0)
%!error <Argument 2 must be a scalar!> vemba_apodwin ("gauss", [4 4], 0)
%!error <Argument 2 must be a double matrix!> vemba_apodwin ("gauss", int32 (4), 0)
%!error <Argument 2 must be a positive integer!> vemba_apodwin ("gauss", -1, 0)
%!error <Argument 2 must be at most 16777216 \(window samples\)!> vemba_apodwin ("gauss", Inf, 0)
%!error <Argument 2 must be at most 16777216 \(window samples\)!> vemba_apodwin ("off", 1e12, 0)
%!error <Argument 3 must be a scalar!> vemba_apodwin ("raised", 4, [])
%!error <Argument 3 must be a double matrix!> vemba_apodwin ("raised", 4, single (1))

## The help text gives the synopsis.
%!test
%!  text = evalc ("help vemba_apodwin");
%!  assert (! isempty (strfind (text, "W = vemba_apodwin(APOD_TYPE, N, PARAM)")));
