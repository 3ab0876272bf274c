/* Narrows short and long members into bytes through element, pointer and reference access, keeping
   only the low byte. */
typedef struct { long l; short s; byte b; unsigned byte u; } S;
S a[4]; byte ba[3]; byte g; unsigned byte ug; short i = 2; short j = 3; short k = 1;
void fromref(short &x, byte &y) { y = x; y += x; }
task main() { S *p; p = &a[j]; a[j].s = 0x1234; a[j].l = 0x56789; a[i].b = 3;
  /* b becomes 3 + 0x34 = 0x37, because the high byte of 0x1234 drops out. */
  a[i].b += a[j].s; a[i].u = a[j].s; a[i].u ^= a[j].s + 1; g = p->s; ug = p->s; g -= p->s >> 4; ba[k] = p->s; ba[k + 1] = a[j].l; ba[k - 1] |= p->l;
  fromref(a[j].s, a[k].b); fromref(p->s, ba[k]); a[j].b = a[j].l; a[j].u = p->l + 1; }
