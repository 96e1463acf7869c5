## vemba_arr_circ (help to come)
