/* Divides across widths and signs, truncating toward zero: s / u is -150 and l / s is -33. */
byte b = -100; unsigned byte u = 200; short s = -30001; long l = 1000003; long r[6];
task main() { r[0] = s / u; r[1] = l / s; r[2] = b / 7; r[3] = u / b; r[4] = l / u; r[5] = s / b; }
