// Placeholder: the greybox scenes register here.
