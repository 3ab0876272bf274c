/* Each compound store wraps to eight bits: u goes 246, 226, 227; w goes 4, 2. */
typedef unsigned byte U8;
U8 u = 10; U8 w = 250;
task main() { u -= 20; w += 10; u *= 3; w >>= 1; u |= 1; }
