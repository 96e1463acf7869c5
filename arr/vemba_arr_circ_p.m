## vemba_arr_circ_p (help to come)
