## vembasphere_d (help to come)
