/* Remainder keeps the dividend's sign: -56 % 100 is -56, stored unsigned as 200. */
typedef unsigned byte U8;
U8 u = 255; byte b; U8 u2; byte bb = -56;
task main() { b = u % 127; u2 = bb % 100; }
