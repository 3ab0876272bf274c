/* Widens signed byte results to long before they can wrap: -120 * 7 is -840 and -120 << 3 is -960. */
byte a = -120, b = 7; long r[6];
task main() { r[0] = a * b; r[1] = a / b; r[2] = a % b; r[3] = a - b; r[4] = a << 3; r[5] = a >> 2; }
