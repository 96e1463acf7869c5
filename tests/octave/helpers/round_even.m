## k = round_even (x): the nearest integer, ties to the even neighbour.
function k = round_even (x)
  k = round (x);
  tie = abs (x - fix (x)) == 0.5;
  k(tie) = 2 * round (x(tie) / 2);
endfunction
