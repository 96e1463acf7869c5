## In-place targets: mtconv, mtfftconv and mtsumfftconv (argument 4) and mtcopy (argument 1)
## write into exactly the caller's variable that the call names, or refuse before writing
## anything: a target that another variable, a cell or struct element, or a matrix it is a view
## of also holds (Y2 = Y, deal, repmat, a view of whole columns, a function's argument), a
## temporary whose result would be lost (a slice of rows, a page), and an element of a cell or a
## struct.

## The message of the error that the code raises in the caller's workspace, or "" when it raises
## none.
%!function msg = attempt (code)
%!  msg = "";
%!  try
%!    evalin ("caller", code);
%!  catch err
%!    msg = err.message;
%!  end_try_catch
%!endfunction

## The refusals' texts for the plug-in name and the target's position.
%!function [shared, temporary, element] = refusals (name, pos)
%!  arg = sprintf ("%s: Argument %d is written in place but ", name, pos);
%!  shared = [arg "shares its data with another variable, element or array: Y(1) = Y(1) gives a variable data of its own!"];
%!  temporary = [arg "holds no variable's data (an expression or a slice): the result would be lost!"];
%!  element = [arg "is an element of a cell or struct, not a variable: pass a variable of its own!"];
%!endfunction

## The same call of a plug-in on a target passed on by a function: the function's argument
## shares the caller's variable.
%!function passed_on (code, Y)
%!  A = rand (5, 2); B = rand (3, 2); P = rand (5, 2, 3); Q = rand (3, 3);
%!  eval (code);
%!endfunction

## Each plug-in, each kind of target, as a user writes it. The call writes ones (or the
## convolution) into a 7 x 2 target: in place it changes exactly the variable named; refused,
## it changes nothing anywhere.
%!test
%!  A = rand (5, 2); B = rand (3, 2); P = rand (5, 2, 3); Q = rand (3, 3);
%!  calls = {
%!    "mtconv",       4, "mtconv (A, B, 2, %s)"
%!    "mtfftconv",    4, "mtfftconv (A, B, 2, %s)"
%!    "mtsumfftconv", 4, "mtsumfftconv (P, Q, 2, %s)"
%!    "mtcopy",       1, "mtcopy (%s, [1 7], [1 2], ones (7, 2), 2)"
%!  };
%!  for k = 1:rows (calls)
%!    [name, pos, form] = calls{k, :};
%!    call = @(target) sprintf (form, target);
%!    [shared, temporary, element] = refusals (name, pos);
%!    ## A plain variable, then after Y(1) = Y(1) when another variable shared it.
%!    Y = zeros (7, 2);
%!    assert (attempt (call ("Y")), "", name);
%!    assert (any (Y(:)), name);
%!    Y = zeros (7, 2); Y2 = Y;
%!    assert (attempt (call ("Y")), shared, name);
%!    assert (! any ([Y(:); Y2(:)]), name);
%!    Y(1) = Y(1);
%!    assert (attempt (call ("Y")), "", name);
%!    assert (any (Y(:)) && ! any (Y2(:)), name);
%!    clear Y2;
%!    ## Variables made as one: deal and repmat.
%!    [R1, R2] = deal (zeros (7, 2));
%!    assert (attempt (call ("R1")), shared, name);
%!    assert (! any ([R1(:); R2(:)]), name);
%!    C = repmat ({zeros(7, 2)}, 1, 3);
%!    assert (attempt (call ("C{1}")), shared, name);
%!    assert (! any (cell2mat (C)(:)), name);
%!    ## A view of whole columns of another matrix, and a function's argument.
%!    W = zeros (7, 4); V = W(:, 1:2);
%!    assert (attempt (call ("V")), shared, name);
%!    assert (! any ([V(:); W(:)]), name);
%!    Y = zeros (7, 2);
%!    assert (attempt (sprintf ("passed_on ('%s', Y)", call ("Y"))), shared, name);
%!    assert (! any (Y(:)), name);
%!    ## Temporaries: a slice of rows, a page (its matrix and a copy of it unchanged).
%!    Y = zeros (9, 2);
%!    assert (attempt (call ("Y(1:7, :)")), temporary, name);
%!    assert (! any (Y(:)), name);
%!    R = zeros (7, 2, 2); R0 = R;
%!    assert (attempt (call ("R(:, :, 2)")), temporary, name);
%!    assert (! any ([R(:); R0(:)]), name);
%!    ## Elements of a struct and of a cell that another variable shares.
%!    S.a = zeros (7, 2);
%!    assert (attempt (call ("S.a")), element, name);
%!    assert (! any (S.a(:)), name);
%!    C = {zeros(7, 2)}; D = C;
%!    assert (attempt (call ("C{1}")), element, name);
%!    assert (! any ([C{1}(:); D{1}(:)]), name);
%!  endfor

## The refusal comes after every other test of the arguments, and before any output or wisdom
## is made: a wrong shape is still reported as such, and an imported wisdom text is not read.
%!test
%!  A = rand (5, 2); B = rand (3, 2);
%!  Y = zeros (6, 2); Y2 = Y;
%!  assert (attempt ("mtfftconv (A, B, 2, Y)"), "mtfftconv: Wrong number of rows in argument 4!");
%!  Y = zeros (7, 2); Y2 = Y;
%!  [shared] = refusals ("mtfftconv", 4);
%!  assert (attempt ("mtfftconv (A, B, 2, Y, '(fftw_wisdom junk)')"), shared);
%!  Y(1) = Y(1);
%!  assert (attempt ("mtfftconv (A, B, 2, Y, '(fftw_wisdom junk)')"),
%!          "mtfftconv: Failed to load fftw wisdom!");
