/* A constant whose initializer reads that same constant, on NXT. */
11const int f = f;
