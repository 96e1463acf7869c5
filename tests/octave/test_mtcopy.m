## Tests of mtcopy, run by run_test.m with the toolbox folder on the path.

## The block lands in its region and nowhere else: the example of its help, a source with more
## rows than the range, the range [1 1], the whole matrix, more threads than block columns.
%!test
%!  A = zeros (4, 3);
%!  mtcopy (A, [2 3], [2 3], [1 2; 3 4], 2);
%!  assert (A, [0 0 0; 0 1 2; 0 3 4; 0 0 0]);
%!  A = zeros (4, 3); B = reshape (1:10, 5, 2);
%!  mtcopy (A, [2 3], [2 3], B, 2);
%!  assert (A, [0 0 0; 0 1 6; 0 2 7; 0 0 0]);
%!  A = zeros (4, 3);
%!  mtcopy (A, [1 1], [1 3], [7 8 9], 1);
%!  assert (A, [7 8 9; zeros(3, 3)]);
%!  A = zeros (4, 3);
%!  mtcopy (A, [1; 1], [2; 2], 5, 3);
%!  assert (A, [0 5 0; zeros(3, 3)]);
%!  for n = [1 3 64]
%!    A = rand (50, 40); B = rand (60, 17); R = A;
%!    R(11:50, 21:37) = B(1:40, :);
%!    mtcopy (A, [11 50], [21 37], B, n);
%!    assert (isequal (A, R));
%!  endfor
%!  A = rand (6, 5); B = rand (6, 5);
%!  mtcopy (A, [1 6], [1 5], B, 4);
%!  assert (isequal (A, B));
%!  ## Only the real part of the source is read.
%!  A = zeros (2, 2);
%!  mtcopy (A, [1 2], [1 1], [1 + 2i; 3 - 1i], 1);
%!  assert (A, [1 0; 3 0]);

## The destination is written in place, and only the variable named (destinations that other
## variables share, temporaries and elements are refused: test_in_place.m). A source holding
## data of the destination is refused.
%!test
%!  A = zeros (3, 3);
%!  mtcopy (A, [1 3], [2 2], [1; 2; 3], 2);
%!  assert (A(:, 2), [1; 2; 3]);
%!  msg = "mtcopy: Argument 1 must not share its data with the arguments it is computed from!";
%!  A = reshape (1:12, 4, 3); A(1) = A(1); R = A;
%!  assert (call_message (@mtcopy, 0, {A, [1 4], [2 3], A(:, 1:2), 2}), msg);
%!  B = A;
%!  assert (call_message (@mtcopy, 0, {A, [1 4], [1 3], B, 2}), msg);
%!  assert (A, R);

## Bad calls and their messages, arguments tested in order.
%!test
%!  A = zeros (4, 3); B = [1 2; 3 4];
%!  cmsg = "Argument 5 must be larger or equal to 1 (min number of CPUs)!";
%!  cases = {
%!    "mtcopy", 0, {A, [2 3], [2 3], B}, "mtcopy requires 5 input arguments!"
%!    "mtcopy", 1, {A, [2 3], [2 3], B, 2}, "Too many output arguments for mtcopy, none required!"
%!    "mtcopy", 0, {"abcdefghijkl", [0 3], [2 3], B, 2}, "Argument 1 must be a real double matrix!"
%!    "mtcopy", 0, {single(A), [2 3], [2 3], B, 2}, "Argument 1 must be a real double matrix!"
%!    "mtcopy", 0, {int16(A), [2 3], [2 3], B, 2}, "Argument 1 must be a real double matrix!"
%!    "mtcopy", 0, {A + 1i, [2 3], [2 3], B, 2}, "Argument 1 must be a real double matrix!"
%!    "mtcopy", 0, {sparse(A), [2 3], [2 3], B, 2}, "Argument 1 must be a real double matrix!"
%!    "mtcopy", 0, {A, 2, [2 3], B, 2}, "Argument 2 must be a 2 element vector!"
%!    "mtcopy", 0, {A, [1 2 3], [2 3], B, 2}, "Argument 2 must be a 2 element vector!"
%!    "mtcopy", 0, {A, int8([2 3]), [2 3], B, 2}, "Argument 2 must be a double matrix!"
%!    "mtcopy", 0, {A, [0 3], [2 3], B, 2}, "1st element of argument 2 must be > 1!"
%!    "mtcopy", 0, {A, [0.5 3], [2 3], B, 2}, "1st element of argument 2 must be > 1!"
%!    "mtcopy", 0, {A, [NaN 3], [2 3], B, 2}, "1st element of argument 2 must be > 1!"
%!    "mtcopy", 0, {A, [2 5], [2 3], B, 2}, "One element of argument 2 exceeds row dimension of arg 1!"
%!    "mtcopy", 0, {A, [5 6], [2 3], B, 2}, "One element of argument 2 exceeds row dimension of arg 1!"
%!    "mtcopy", 0, {A, [2 Inf], [2 3], B, 2}, "One element of argument 2 exceeds row dimension of arg 1!"
%!    "mtcopy", 0, {A, [3 2], [2 3], B, 2}, "2nd element of argument 2 must not be smaller than the 1st!"
%!    "mtcopy", 0, {A, [2 -1], [2 3], B, 2}, "2nd element of argument 2 must not be smaller than the 1st!"
%!    "mtcopy", 0, {A, [2 NaN], [2 3], B, 2}, "2nd element of argument 2 must not be smaller than the 1st!"
%!    "mtcopy", 0, {A, [3 2], [0 3], B, 2}, "2nd element of argument 2 must not be smaller than the 1st!"
%!    "mtcopy", 0, {A, [2 3], [2 3 4], B, 2}, "Argument 3 must be a 2 element vector!"
%!    "mtcopy", 0, {A, [2 3], [0 3], B, 2}, "1st element of argument 3 must be > 1!"
%!    "mtcopy", 0, {A, [2 3], [2 4], B, 2}, "One element of argument 3 exceeds colomn dimension of arg 1!"
%!    "mtcopy", 0, {A, [2 3], [3 2], B, 2}, "2nd element of argument 3 must not be smaller than the 1st!"
%!    "mtcopy", 0, {A, [2 3], [2 3], single(B), 2}, "Argument 4 must be a double matrix!"
%!    "mtcopy", 0, {A, [2 3], [2 3], B(1, :), 2}, "Argument 4 has not the number of rows as given by arg 2!"
%!    "mtcopy", 0, {A, [2 3], [2 3], [B, B], 2}, "Argument 4 has not the number of columns as given by arg 3!"
%!    "mtcopy", 0, {A, [2 3], [2 3], B(:, 1), 0}, "Argument 4 has not the number of columns as given by arg 3!"
%!    "mtcopy", 0, {A, [2 3], [2 3], B, [1 2]}, "Argument 5 must be a scalar!"
%!    "mtcopy", 0, {A, [2 3], [2 3], B, 0.5}, cmsg
%!    "mtcopy", 0, {A, [2 3], [2 3], B, Inf}, cmsg
%!  };
%!  expect_messages (cases);
%!  assert (A, zeros (4, 3));

## The help text gives the synopsis and the interrupt.
%!test
%!  text = evalc ("help mtcopy");
%!  assert (! isempty (strfind (text, "mtcopy(A, [R1 R2], [C1 C2], B, N_CPU)")));
%!  assert (! isempty (strfind (text, "CTRL-C pressed!")));
