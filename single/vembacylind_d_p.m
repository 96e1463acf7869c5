## vembacylind_d_p (help to come)
