/* Stores keep eight bits, so the last element, 260, becomes 4; sum is 644. */
typedef unsigned byte U8;
U8 buf[5]; short sum; short i;
task main() { for (i = 0; i < 5; i++) buf[i] = 100 + i * 40; for (i = 0; i < 5; i++) sum += buf[i]; }
