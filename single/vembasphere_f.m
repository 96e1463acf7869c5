## vembasphere_f (help to come)
