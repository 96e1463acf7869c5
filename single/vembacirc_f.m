## vembacirc_f (help to come)
