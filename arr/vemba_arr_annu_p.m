## vemba_arr_annu_p (help to come)
