## vembacirc_f_p (help to come)
