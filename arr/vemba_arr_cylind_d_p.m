## vemba_arr_cylind_d_p (help to come)
