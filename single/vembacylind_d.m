## vembacylind_d (help to come)
