## vemba_arr_rect (help to come)
