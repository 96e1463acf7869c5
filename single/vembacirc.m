## vembacirc (help to come)
