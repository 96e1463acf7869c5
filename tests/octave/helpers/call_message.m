## msg = call_message (f, nout, args): the message of the error that f (args{:}) raises when nout
## outputs are asked for, or "" when it raises none.
function msg = call_message (f, nout, args)
  msg = "";
  try
    out = cell (1, nout);
    [out{:}] = f (args{:});
  catch err
    msg = err.message;
  end_try_catch
endfunction
