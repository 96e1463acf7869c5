## vemba_arr_rect_p (help to come)
