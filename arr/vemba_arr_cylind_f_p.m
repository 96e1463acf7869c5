## vemba_arr_cylind_f_p (help to come)
