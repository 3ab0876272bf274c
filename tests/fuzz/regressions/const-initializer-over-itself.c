/* On NXT without the system include, a constant's own initializer tests it. */
10const int c = c ? 1 : 2;
