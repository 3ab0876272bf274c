/* Combines unsigned members in wider arithmetic: 1521 / 10 gives 152, while 3 - 5 wraps c.b to
   254. */
typedef struct { unsigned byte r; unsigned byte g; unsigned byte b; } Col;
Col c; short lum; unsigned byte mx;
task main() { c.r = 250; c.g = 128; c.b = 3; lum = (c.r * 3 + c.g * 6 + c.b) / 10; mx = c.r > c.g ? c.r : c.g; c.b -= 5; }
