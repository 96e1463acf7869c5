## vemba_arr_cylind_f (help to come)
