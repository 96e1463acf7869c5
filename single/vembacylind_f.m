## vembacylind_f (help to come)
