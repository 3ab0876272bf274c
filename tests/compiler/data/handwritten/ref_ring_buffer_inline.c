// A ring buffer filled through an inline helper: each value goes into the slot named at the call,
// and the oldest value is read first.
short buf[4];
short head;
long total;
short count;
inline void push(short &slot, short v) { head = (head + 1) % 4; slot = v; count++; }
inline void addTo(long &sum, short &from, short weight) { sum = sum * 10 + from * weight; from++; }
task main() {
  short i;
  for (i = 0; i < 6; i++)
    push(buf[head], i * 10 + 1);
  for (i = 0; i < 4; i++)
    addTo(total, buf[(head + i) % 4], i + 1);
}
