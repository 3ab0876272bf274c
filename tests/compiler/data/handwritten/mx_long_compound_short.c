/* Applies narrower operands to a long, which runs 99700, -299100, -299355, 997, 997, 1023, -725. */
long l = 100000; short s = -300; byte b = -3; unsigned byte u = 255;
task main() { l += s; l *= b; l -= u; l /= s; l %= 1000; l |= u; l ^= s; }
