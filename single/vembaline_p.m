## vembaline_p (help to come)
