## vembasphere_f_p (help to come)
