## vembacirc_p (help to come)
