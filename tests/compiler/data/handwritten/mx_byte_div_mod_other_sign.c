/* Stores quotients and remainders in bytes of the other signedness, so b % 100 = -56 lands in u1
   as 200. */
unsigned byte u = 255; byte b5; byte b = -56; unsigned byte u1; unsigned byte u200 = 200; byte b7; byte b8; unsigned byte u2;
task main() { b5 = u % 127; u1 = b % 100; b7 = u200 % 100; b8 = u200 / 3; u2 = b / 3; }
