/* Incrementing a signed byte local past 127 wraps, so r receives -128. */
typedef byte S8;
short r;
task main() { S8 x = 127; x++; r = x; }
