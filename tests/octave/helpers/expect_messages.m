## expect_messages (cases): every row {name, nout, args, text} of the cell array, called as
## name (args{:}) with nout outputs, raises the error text, which Octave shows after "<name>: ".
function expect_messages (cases)
  for k = 1:rows (cases)
    [name, nout, args, text] = cases{k, :};
    assert (call_message (str2func (name), nout, args), [name ": " text], sprintf ("row %d", k));
  endfor
endfunction
