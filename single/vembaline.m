## vembaline (help to come)
