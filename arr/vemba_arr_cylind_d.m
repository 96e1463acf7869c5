## vemba_arr_cylind_d (help to come)
