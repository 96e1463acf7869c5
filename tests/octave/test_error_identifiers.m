## Every error of the plug-ins has an identifier vemba:<function>:<kind> (the kinds listed in the
## overview, help vemba), the texts as they were: a table of refused calls of every kind, and the
## "stop" level's error of no text after its printed report.

%!function [id, message] = caught (f, varargin)
%!  id = message = "";
%!  try
%!    f (varargin{:});
%!  catch e
%!    id = e.identifier;
%!    message = e.message;
%!  end_try_catch
%!endfunction

%!test
%!  A = ones (20, 3);
%!  m = [1 1500 0];
%!  cases = {
%!    "vemba:vembarect:nargin", "vembarect requires 5 or 6 input arguments!", ...
%!      @() vembarect ([0 0 10]);
%!    "vemba:vembarect:badArgument", "Argument 2 must be a vector of length 2!", ...
%!      @() vembarect ([0 0 10], 1, [0.1 0.1 0.01 100], 0, m);
%!    "vemba:vemba_arr_rect:unknownOption", "Unknown focusing method!", ...
%!      @() vemba_arr_rect ([0 0 10], [1 1], [0 0 0], [0.1 0.1 0.01 100], 0, m, "q", 0, ...
%!                          "off", [0 0], "off", 0, 0);
%!    "vemba:mtconv:nargin", "mtconv requires 3 to 5 input arguments!", @() mtconv (A);
%!    "vemba:mtfftconv:fftw", "The string in arg 4 do not seem to be in fftw wisdom format!", ...
%!      @() mtfftconv (A, [1 2 3], 1, "hello");
%!    "vemba:vemba_cellmodel:unknownOption", "Unknown cell model! (point, footprint or exact)", ...
%!      @() vemba_cellmodel ("Point");
%!    "vemba:vemba_das:nargin", "vemba_das requires at least 8 input arguments!", ...
%!      @() vemba_das (1);
%!  };
%!  for k = 1:rows (cases)
%!    [id, message] = caught (cases{k, 3});
%!    assert (id, cases{k, 1});
%!    assert (message, [regexprep(cases{k, 1}, '^vemba:(\w+):.*$', '$1') ": " cases{k, 2}]);
%!  endfor
%!  [id, message] = caught (@() vembarect ([0 0 10], [10 10], [0.1 0.1 0.01 1], 0, m, "stop", 1));
%!  assert (id, "vemba:vembarect:nargin");

## An in-place target that shares its data, and too many outputs.
%!test
%!  A = ones (20, 3);
%!  [id, message] = caught (@() mtcopy (A, [1 2], [1 2], A(:, 1:2), 1));
%!  assert (id, "vemba:mtcopy:inPlaceTarget");
%!  Y = zeros (3, 1); Y2 = Y;
%!  [id, message] = caught (@() mtconv ([1; 2], [1; 1], 1, Y));
%!  assert (id, "vemba:mtconv:inPlaceTarget");
%!  try
%!    [a, b, c] = vembarect ([0 0 10], [10 10], [0.1 0.1 0.01 1000], 0, [1 1500 0]);
%!    error ("no error");
%!  catch e
%!    assert (e.identifier, "vemba:vembarect:nargout");
%!    assert (e.message, "vembarect: Too many output arguments for vembarect !");
%!  end_try_catch

## The "stop" level: the report printed, then an error of no text with its own identifier, in a
## single element and in an array (whose every element that falls outside prints its report).
%!test
%!  out = evalc ("[id, message] = caught (@() vembarect ([0 0 10], [10 10], [0.1 0.1 0.01 10], 0, [1 1500 0]));");
%!  assert (strtrim (out), "SIR out of bounds (offset = 805 samples)");
%!  assert (id, "vemba:vembarect:outOfBounds");
%!  assert (isempty (strtrim (regexprep (message, '^vembarect:', ""))));
%!  C = [-0.5 0 0; 0.5 0 0];
%!  out = evalc ("[id, ~] = caught (@() vemba_arr_rect ([0 0 10], [0.4 1], C, [0.1 0.1 0.01 10], 0, [1 1500 0], 'off', 0, 'off', [0 0], 'off', 0, 0));");
%!  assert (id, "vemba:vemba_arr_rect:outOfBounds");
%!  assert (! isempty (strfind (out, "SIR out of bounds (offset = ")));
