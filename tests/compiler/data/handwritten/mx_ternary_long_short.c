/* Picks between long and short arms: r1 takes the full 70000, r2 takes 70000 - 65536 = 4464. */
long l = 70000; short s = 3; long r1; short r2;
task main() { r1 = s ? l : s; r2 = (l > 65535) ? (short)(l - 65536) : s; }
