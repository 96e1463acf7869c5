## vemba_arr_annu (help to come)
