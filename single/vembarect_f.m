## vembarect_f (help to come)
