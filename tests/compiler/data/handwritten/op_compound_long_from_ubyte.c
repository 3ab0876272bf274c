/* Treats u as positive 200 in long arithmetic; l runs 205, 41000, 40800, 204, 204, 1632. */
unsigned byte u = 200; long l = 5;
task main() { l += u; l *= u; l -= u; l /= u; l |= u; l <<= 3; }
