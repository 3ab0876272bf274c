/* Derives values from two members; the cast makes the product long, giving 30000, with peri 740
   and big 250. */
typedef struct { short w; short h; } Box;
Box bx; long area; short peri; short big;
task main() {
  bx.w = 120; bx.h = 250;
  area = (long)bx.w * bx.h;
  peri = 2 * (bx.w + bx.h);
  big = bx.w > bx.h ? bx.w : bx.h;
}
