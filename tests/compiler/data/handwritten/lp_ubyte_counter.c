/* Counts 200 to 250 in eleven passes; u lands exactly on 255 and stops without wrapping. */
unsigned byte u; short n;
task main() { for (u = 200; u < 255; u += 5) n++; }
