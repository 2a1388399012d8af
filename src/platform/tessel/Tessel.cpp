// placeholder until the byte-string library lands
