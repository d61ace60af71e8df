// The window backend registers itself here once it is built.
