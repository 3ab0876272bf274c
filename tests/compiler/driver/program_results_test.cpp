// Programs whose results a C compiler agrees on, compiled and run in the simulated robots'
// byte-code interpreter on the RCX and the NXT, with every optimisation off and on: each must
// compile without an error and leave the globals with the values C gives them. The rows are the
// shapes that once computed a wrong value or were refused with an internal error: an inline call
// stored into its own argument, a switch on a computed value, postfix operators read in every
// context, commutative operators on a memory operand that is only read, self-assignments through
// a cast, brackets or unary plus, and inline calls nested, looped and mixed with other types.
#include "compiler/codegen/instruction_kinds.h"
#include "compiler/codegen/segment_code.h"
#include "core/opcodes.h"
#include "core/platform_model.h"
#include "support/program_globals.h"
#include "tests/compiler/driver/program_runner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace {

struct ResultCase {
    const char* pszProgram;
    std::vector<std::pair<const char*, int32_t>> expected; // global name, final value
    bool bNxtOnly = false;                                 // floats: the RCX has none
};

const ResultCase kCases[] = {
    // An inline call whose result goes into a variable that is also its argument.
    {"short g; inline short scale(short v) { return 2 * v; } task main() { g = 5; g = scale(g); }",
     {{"g", 10}}},
    {"short x, y; inline short diff(short a, short b) { return b - a; }\n"
     "task main() { x = 3; y = 10; x = diff(x, y); }",
     {{"x", 7}, {"y", 10}}},
    {"short x, y; inline short diff(short a, short b) { return b - a; }\n"
     "task main() { x = 3; y = 10; y = diff(x, y); }",
     {{"x", 3}, {"y", 7}}},
    {"short a; inline short next(short n) { return 1 + n; } task main() { a = 6; a = next(a); }", {{"a", 7}}},
    {"long l; inline long twice(long n) { return n + n; } task main() { l = 70000; l = twice(l); }",
     {{"l", 140000}}},
    {"short g; inline short scale(short v) { return 2 * v; } task main() { g = 5; g += scale(g); }",
     {{"g", 15}}},
    {"short g, h; inline short mix(short a, short b) { return a * 3 - b; }\n"
     "task main() { g = 4; h = 2; g = mix(h, g); }",
     {{"g", 2}, {"h", 2}}},

    {"short g, h; inline short f(short v) { g = 0; return v + 1; } task main() { g = 5; h = f(g); }",
     {{"h", 6}, {"g", 0}}},
    {"short g; inline short f() { return 3 - g; } task main() { g = 1; g = f(); }", {{"g", 2}}},
    {"short g, y; inline short f() { return 3 - g; } task main() { g = 1; y = 10; g = y + f(); }",
     {{"g", 12}}},
    {"short x, y; inline short twice(short v) { return 1 + v; } task main() { x = 4; y = 10; x = y + "
     "twice(x); }",
     {{"x", 15}}},

    // A function that returns an inline call's value: the shared return value takes no shift,
    // exclusive or or negation of its own, so the value is built elsewhere and then moved.
    {"short g4 = 1000, g; inline short f1(short p0) { return ((p0 >> 3) % 9) << 2; }\n"
     "short f3() { return f1(g4); } task main() { g = f3(); }",
     {{"g", 32}}},
    {"short g4 = 1000, g; inline short f1(short p0) { return (p0 ^ 5) + 1; }\n"
     "short f3() { return f1(g4); } task main() { g = f3(); }",
     {{"g", (1000 ^ 5) + 1}}},
    {"short g4 = 1000, g; inline short f1(short p0) { return -(p0 + 1); }\n"
     "short f3() { return f1(g4); } task main() { g = f3(); }",
     {{"g", -1001}}},
    {"long g4 = 100000, g; inline long f1(long p0) { return (p0 ^ 7) * 2; }\n"
     "long f3() { return f1(g4); } task main() { g = f3(); }",
     {{"g", (100000 ^ 7) * 2}}},
    // ... and a call in that inline body stores its own value in the shared return value: what is
    // built there before the call would be lost.
    {"short g3 = 255; long f1() { return 0; } inline long f2() { return (-32768) + f1(); }\n"
     "long f3() { return f2(); } task main() { g3 -= f3(); }",
     {{"g3", -32513}}},
    {"long g; long f1() { return 7; } inline long f2() { return (5) + (2 * f1()); }\n"
     "long f3() { return f2(); } task main() { g = f3(); }",
     {{"g", 19}}},
    {"long g, x = 3; long f1() { return 7; } inline long f2() { return x + ((x) + f1()); }\n"
     "long f3() { return f2(); } task main() { g = f3(); }",
     {{"g", 13}}},
    {"long g, x = 3; long f1() { return 7; } inline long f2() { return (x) - f1(); }\n"
     "long f3() { return f2(); } task main() { g = f3(); }",
     {{"g", -4}}},
    {"long g, x = 3; long f1() { return 7; } inline long f2() { return (x) * f1(); }\n"
     "inline long f4() { return (x) + f2(); } long f3() { return f4(); } task main() { g = f3(); }",
     {{"g", 24}}},
    {"short g; float f1() { return 2.5; } inline float f2() { return (1.5) + f1(); }\n"
     "float f3() { return f2(); } task main() { g = f3(); }",
     {{"g", 4}},
     true},

    // An inline function's locals lie behind a byte variable of the calling block, not on it.
    {"short g0, r; long a2[4]; inline void f0() { short l0 = a2[(g0 + 2) & 3]; }\n"
     "task main() { { byte t4 = -44; f0(); r = t4; } }",
     {{"r", -44}}},
    {"short g0, r; inline short f0(short p) { short l0 = g0 + p; return l0 * 2; }\n"
     "task main() { { byte t1 = 7; byte t2 = -3; byte t3 = 5; g0 = f0(1); r = t1 * 100 + t2 * 10 + t3; } }",
     {{"r", 675}, {"g0", 2}}},

    // A negation built in its destination reads its operand first: an element at a run-time
    // index may be the destination itself.
    {"short a0[8], g3, r; byte a1[4];\n"
     "task main() { g3 = 802; a0[2] = 1; a0[2] = a1[1] + (-a0[g3 & 7]); r = a0[2]; }",
     {{"r", -1}}},
    {"short a0[8], g3, r; task main() { g3 = 2; a0[2] = 5; a0[2] = -a0[g3]; r = a0[2]; }", {{"r", -5}}},

    // An inline function whose first expansion needs no long temporary and a later one does:
    // the second pass finds the frame of the first no higher than the first pass did.
    {"short g0, g5; byte g1, g3 = 7, g4; short a0[8]; long y;\n"
     "inline short f0(long p0, long p1) { short l0 = (a0[((g0 + 3) & 7)] / 7); short c1 = 0; short c2 = 0;\n"
     "  l0 = ((p0 / ((g5 & 15) + 1)) % ((g1 & 15) + 1)); return 256; }\n"
     "inline void f1(short p0) { short l3 = f0(g3, g4); }\n"
     "short f2(long p0, long p1) { short l4 = (100 | g4);\n"
     "  { switch (p1) { case 4: p1 = (l4 >= p1) ? f0(l4, 12345) : g3; } } return f0(10, g0); }\n"
     "task main() { g0 = f2(1, 4); }",
     {{"g0", 256}}},

    // A constant wider than an inline function's parameter is cut to it, as in a subroutine call.
    {"long g, h; inline long f0(byte p0) { return p0 ^ 1; } long f1(byte p0) { return p0 ^ 1; }\n"
     "task main() { g = f0(4097); h = f1(4097); }",
     {{"g", 0}, {"h", 0}}},

    // A long argument computed into a temporary for an inline call in a nested block of another
    // inline function: the sizing pass, where the temporary's address is not final yet and may
    // seem to lie on the target, binds it as the emitting pass does.
    {"short g0, g1, g2, g3, g4, g5, g6, g7; short a0[8];\n"
     "inline short f0(long p0) { long l0 = 100; return p0 + l0; }\n"
     "inline void f1() { long l1 = 7; { g4 = f0((l1 - a0[g0 & 7]) | 8); } }\n"
     "task main() { g0 = 3; a0[3] = 2; f1(); }",
     {{"g4", 113}}},
    {"short g0, g1, g2, g3, g4, g5, g6, g7; short a0[8];\n"
     "inline short f0(long p0) { long l0 = 100; return p0 + l0; }\n"
     "inline void f1() { long l1 = 7; { g5 = f0((l1 - a0[g0 & 7]) | 8); } }\n"
     "task main() { g0 = 3; a0[3] = 2; f1(); }",
     {{"g5", 113}}},
    {"short g0, g1, g2, g3, g4, g5, g6, g7; short a0[8];\n"
     "inline short f0(long p0) { long l0 = 100; return p0 + l0; }\n"
     "inline short f3() { long l1 = 7; { return f0((l1 - a0[g0 & 7]) | 8); } }\n"
     "inline void f1() { g4 = f3(); }\n"
     "task main() { g0 = 3; a0[3] = 2; f1(); }",
     {{"g4", 113}}},
    {"short g0, g1, g2, g3, g4, g5, g6, g7; short a0[8];\n"
     "inline short f0(float p0) { float l0 = 100; return p0 + l0; }\n"
     "inline void f1() { float l1 = 7; { g4 = f0((l1 - a0[g0 & 7]) * 2); } }\n"
     "task main() { g0 = 3; a0[3] = 2; f1(); }",
     {{"g4", 110}},
     true},

    // A short argument of a long inline parameter is computed with at the parameter's width.
    {"long g2; short s; inline void f0(long p0) { g2 = ~((p0 * 2) >> 16); } task main() { s = 28671; f0(s); "
     "}",
     {{"g2", -1}}},

    // A reference parameter may be the destination of a store in its function: the value is
    // computed before the destination is written.
    {"short g, h; void f(short &r) { g = 1 + r; } void f2(short &r) { h = 3 * (r + 1); }\n"
     "task main() { g = 5; f(g); h = 2; f2(h); }",
     {{"g", 6}, {"h", 9}}},
    {"short g, h; void f(short &r) { r = 10 - h; } task main() { h = 4; f(h); g = h; }", {{"g", 6}}},

    // An inline call in a conditional stored into a variable its body reads.
    {"short g0, g1; inline short f0() { return (g0 | 1) - (~g1); }\n"
     "task main() { g0 = 4; g1 = 10; g1 = (g0 > 5) ? 3 : f0(); }",
     {{"g1", 16}}},
    // The same call seen through brackets, a unary plus or a shift or sum folded away: still
    // computed apart from the variable its body reads, as a call on its own is.
    {"short g, h, a, b, c; inline short f() { return 1000 - g; }\n"
     "task main() { h = 3; g = 0; g = (f() >> 0) % (h + 11); a = g; g = 0; g = (f()) * h; b = g;\n"
     "g = 0; g = h + (f() + 0); c = g; }",
     {{"a", 6}, {"b", 3000}, {"c", 1003}}},
    {"short g, h, d, e, k, a[4]; inline short f() { return 1000 - g; }\n"
     "inline short fa() { return 1000 - a[1]; }\n"
     "task main() { h = 3; g = 0; g = +f() - h; d = g; g = 0; g = h ? +((f() << 0)) : 3; e = g;\n"
     "a[1] = h ? (fa()) : 2; k = a[1]; }",
     {{"d", 997}, {"e", 1000}, {"k", 1000}}},

    // A sum computed again where a jump arrives: the earlier equal sum holds on one way in only.
    {"short g, x, e0, e1, a[4]; long k; byte r;\n"
     "task main() { g = x + 7; k = x - 1000; r = 2; r *= k ? k / ((x & 15) + 1) : g + 5; a[(g + 5) & 3] = "
     "3;\n"
     "e0 = a[0]; e1 = a[1]; }",
     {{"e0", 3}, {"e1", 0}, {"r", 48}}},
    {"short y; byte s; task main() { s = 0; s += y + 5; do { s += y + 5; y++; } while (y < 3); }",
     {{"s", 23}, {"y", 3}}},

    // A short value with a long constant is computed at the long's width, wherever it goes.
    {"long r; short s, t; task main() { s = 0; r = (s | 7) ^ 2147483647; t = ((s | 1) + 65535) / 4; }",
     {{"r", 2147483640}, {"t", 16384}}},

    // A constant stored into a short, then an operation on it: folded at the short's width.
    {"byte g4; short g9; inline short f0() { return 65535; }\n"
     "task main() { g4 = (0 - (f0() % 3)); g9 = 0 - (f0() % 3); }",
     {{"g4", 1}, {"g9", 1}}},
    {"short s, q; task main() { s = 65535; s %= 3; q = 65535; q /= 2; }", {{"s", -1}, {"q", 0}}},

    // A switch on a value that needs a temporary.
    {"short g5, r0; task main() { g5 = 5; switch (g5 + 1) { case 6: r0 = g5; break; case 4: r0 = 100; break; "
     "} }",
     {{"r0", 5}}},
    {"short g5, r0; task main() { g5 = 5; switch (g5++) { case 5: r0 = g5; break; case 6: r0 = 100; break; } "
     "}",
     {{"r0", 6}, {"g5", 6}}},
    {"short g5, r0; task main() { g5 = 5; switch (g5--) { case 5: r0 = g5; break; default: r0 = 100; } }",
     {{"r0", 4}}},
    {"short g5, r0; task main() { g5 = 5; switch (g5 * 2) { case 10: r0 = 1; break; } }", {{"r0", 1}}},

    // Postfix operators give the value from before the step, wherever the value is read.
    {"short r, g; short f0() { short v = 0; return v++; } task main() { g = 3; r = f0(); }", {{"r", 0}}},
    {"short r, g; short f0() { g = 4; return g--; } task main() { r = f0(); }", {{"r", 4}, {"g", 3}}},
    {"short r, g; inline short f1() { g = 4; return g++; } task main() { r = f1(); }", {{"r", 4}, {"g", 5}}},
    {"short r, g; short id(short n) { return n; } task main() { g = 2; r = id(g++); }", {{"r", 2}, {"g", 3}}},
    {"short r, g; inline short id(short n) { return n; } task main() { g = 2; r = id(g++); }",
     {{"r", 2}, {"g", 3}}},
    {"short r, g; task main() { g = 0; if (g++) r = 1; else r = 2; }", {{"r", 2}, {"g", 1}}},
    {"short r, g; task main() { g = 3; r = 0; while (g--) r += 1; }", {{"r", 3}, {"g", -1}}},
    {"short r, g; task main() { g = 2; r = 0; do { r += 1; } while (g--); }", {{"r", 3}, {"g", -1}}},
    {"short r, g; task main() { g = 2; for (r = 0; g--; ) r += 1; }", {{"r", 2}, {"g", -1}}},
    {"short r, g; task main() { g = 1; if (g-- == 1) r = 5; }", {{"r", 5}, {"g", 0}}},
    {"short r, g; task main() { g = 1; r = g++ + g++; }", {{"r", 3}, {"g", 3}}},
    {"short r, g; task main() { g = 1; r = 10 - g--; }", {{"r", 9}, {"g", 0}}},
    {"long r, g; task main() { g = 100000; r = g++; }", {{"r", 100000}, {"g", 100001}}},

    // Commutative operators with a memory operand that the expression only reads.
    {"long g1, r; short a1[8]; long f3(long p) { return g1 ^ a1[0]; }\n"
     "task main() { g1 = -749858; a1[0] = 5; r = f3(1); }",
     {{"r", -749858 ^ 5}, {"g1", -749858}}},
    {"short g, r, a[2]; task main() { g = 12; a[1] = 10; r = g + a[1]; r = r + (g | a[1]); }",
     {{"r", 22 + (12 | 10)}, {"g", 12}}},
    {"short g, r, a[2]; short f() { return g & a[1]; } task main() { g = 12; a[1] = 10; r = f(); }",
     {{"r", 12 & 10}, {"g", 12}}},

    // Self-assignments through brackets, unary plus or a cast compile to nothing that changes x.
    {"short x; task main() { x = 5; x = (x); }", {{"x", 5}}},
    {"short x; task main() { x = 5; x = +x; }", {{"x", 5}}},
    {"short x; task main() { x = 5; x = (short)x; }", {{"x", 5}}},
    {"int x; task main() { x = 5; x = (int)x; }", {{"x", 5}}},
    {"long x; task main() { x = 70000; x = ((long)(+x)); }", {{"x", 70000}}},

    // Inline calls nested, repeated, with locals of another type and with a float result.
    {"int g0; inline int f1(int p1) { return g0; } task main() { g0 = 3; f1(f1(1)); }", {{"g0", 3}}},
    {"int g0, r; inline int f1(int p1) { return g0 + p1; } task main() { g0 = 3; r = f1(f1(1)); }",
     {{"r", 7}}},
    {"int g3, g5; inline int f0(int p0) { long t1 = 0; return t1; } task main() { repeat (3) g3 = f0(1); }",
     {{"g3", 0}}},
    {"int g3, g5; inline int f0(int p0) { long t1 = 0; return t1; } task main() { repeat (3) { g3 = f0(1); } "
     "}",
     {{"g3", 0}}},
    {"int g3; inline int f0(int p0) { long t1 = 4; return t1 + p0; } task main() { short s; s = 1; { g3 = "
     "f0(s); } }",
     {{"g3", 5}}},
    {"short g1, g2, g4, g5; inline long f0() { return g5++; } inline long f1(long p0) { g1 = f0(); return "
     "100; }\n"
     "inline int f2(long p0, short p1) { int t1 = f1(g2); return g1 + t1; }\n"
     "task main() { g5 = 1; g2 = f2(g4, -1); g2 += f2(g4, -1); }",
     {{"g2", 203}, {"g5", 3}, {"g1", 2}}},
    {"byte g1; short g2, g5; inline long f0() { return g5; } inline long f1(long p0) { g1 = f0(); return "
     "100; }\n"
     "inline int f2(long p0) { int t1 = f1(g2); return g1 + t1; } task main() { g5 = 3; g1 = f2(1); g2 = "
     "f2(2); }",
     {{"g1", 3}, {"g2", 103}}},
    {"short g; inline short f(short p) { p += 1; return p++; } task main() { g = f(3); }", {{"g", 4}}},
    {"long g; inline long f(long p) { p *= 2; return p; } task main() { g = f(100000); }", {{"g", 200000}}},
    {"short g2; byte g5; inline short f0(long p0) { return p0 + 1; } inline short f1(short p0) { return "
     "f0(p0); }\n"
     "task main() { g5 = 9; g2 = f1(g5); }",
     {{"g2", 10}}},
    {"short g0, r; inline short f0() { return g0; } inline int f1() { return f0() ^ 0; }\n"
     "task main() { g0 = 6; { long l = f1(); r = l; } }",
     {{"r", 6}}},
    {"short g0, r; inline short f0(long p0) { long t = 2; return g0 + t; } inline int f1() { return f0(r) + "
     "g0; }\n"
     "task main() { g0 = 6; r = 1; { long l = f1(); r = l; } }",
     {{"r", 14}}},
    {"int g3; inline int f0(int p0) { long t1 = 5; return t1 + p0; } task main() { repeat (3) { g3 += f0(1); "
     "} }",
     {{"g3", 18}}},

    // An element store at a constant index, with a store at a computed index of the same array
    // in the other branch, is the last write before the task ends: it stays.
    {"byte a[4]; short b[8]; short i;\n"
     "task main() { a[0] = 20; if (i == 0) { a[0] *= ((4096 - b[i & 7]) >> 10); } else { a[i & 3] += b[i & "
     "7] "
     "<< 5; } }",
     {{"a", 80}}},
    {"short a[4]; short i; task main() { a[0] = 20; if (i == 0) { a[0] *= 4 + i; } else { a[i & 3] += 5; } }",
     {{"a", 80}}},
    {"long a[4]; short i; task main() { a[0] = 70000; if (i == 0) { a[0] += i + 1; } else { a[i & 3] -= 5; } "
     "}",
     {{"a", 70001}}},

    // An inline function's by-value parameter keeps the value of the call where the body
    // changes the element it was given or a variable of that element's index.
    {"short g1, g2; long a2[4]; inline void f0(long p0) { a2[1] -= 2; g2 = p0; }\n"
     "task main() { g1 = 1; a2[1] = 5; f0(a2[g1 & 3]); }",
     {{"g2", 5}}},
    {"short g1, g2; short a[4]; inline void f0(short p0) { a[3] = 0; g2 = p0; }\n"
     "task main() { g1 = 2; a[3] = 7; f0(a[(g1 + 1) & 3]); }",
     {{"g2", 7}}},
    {"short g1, r; short a[4]; inline void f1(short p0) { g1 = 3; r = p0; }\n"
     "task main() { g1 = 1; a[1] = 5; a[3] = 9; f1(a[g1]); }",
     {{"r", 5}}},
    // Nor where the body writes the parameter.
    {"short g, r, r1, r2, a[4]; inline void f(short p) { p = 5; r = p; }\n"
     "inline void f2(short p) { p += 1; r = r + p; }\n"
     "task main() { g = 1; a[1] = 7; a[2] = 9; f(a[g & 3]); f2(a[(g + 1) & 3]); r1 = a[1]; r2 = a[2]; }",
     {{"r", 15}, {"r1", 7}, {"r2", 9}}},

    // A subroutine's argument built by an inline call that calls the same subroutine inside.
    {"short r, g0 = -2; short f0(short p0) { return p0; } short f2() { return f0(1); }\n"
     "inline short f6() { return (g0 - 1) * f2(); } task main() { r = f0(f6()); }",
     {{"r", -3}}},

    // A byte operand's unary result with a short partner is computed at the short's width.
    {"short g1 = 4096; long g5, r3; short r4, r5; byte a1[4], b1 = 5, b2 = 127;\n"
     "task main() { g5 = (~a1[3]) - g1; r3 = (-a1[3]) - g1; r4 = (~a1[3]) - g1; r5 = (~b1) - b2; }",
     {{"g5", -4097}, {"r3", -4096}, {"r4", -4097}, {"r5", -133}}},
    // A division of a byte value built in a byte destination divides the whole value, not its
    // low eight bits.
    {"byte b1 = 20, b2 = 10, b3 = 4, b4 = 7, b, c; task main() { b = (b1 * b2) / b3; c = 3; c = (c * b1 * "
     "b2) % b4; }",
     {{"b", 50}, {"c", 5}}},

    // A conditional whose condition is constant is the constant it selects, folded at 32 bits
    // with a constant partner.
    {"long r, s; short l7; task main() { r = 0; r += (((-1000 < -1) ? 7 : l7) << 14);\n"
     "  s = 255; s += (32767 + ((30000 >= (-1)) ? 1000 : 256)); }",
     {{"r", 114688}, {"s", 34022}}},

    // A shift of a long is computed at the long's width, whatever takes the result; a short
    // shifted straight into a long keeps the bits that leave its sixteen, as C's does.
    {"long L = 100000, X, Y, Z; short M, N, P; task main() { M = L >> 3; N = L << 2; P = (-L) >> 3;\n"
     "  X = L >> 3; Y = L << 2; Z = (-L) >> 3; }",
     {{"M", 12500}, {"N", 6784}, {"P", -12500}, {"X", 12500}, {"Y", 400000}, {"Z", -12500}}},
    {"long L = 100000, X = 100000; task main() { L >>= 3; X <<= 13; }", {{"L", 12500}, {"X", 819200000}}},
    {"long L = 100000, X; short M, N, k, j; task main() { M = (L >> 3) + 1; N = (L >> 4) - (L >> 5);\n"
     "  X = 1 + (L << 2); M += L >> 3; if ((L >> 1) > 30000) k = 1; j = 0; while ((L >> j) > 25000) j++; }",
     {{"M", 25001}, {"N", 3125}, {"X", 400001}, {"k", 1}, {"j", 2}}},
    {"long L = 100000, X, Y, Z; short M, N, s = 4660;\n"
     "long fl(long p) { return p; } short fs(short p) { return p; } long rl() { return L >> 3; }\n"
     "short rs() { return L << 2; } inline long il() { return L >> 2; }\n"
     "task main() { M = fs(L >> 3); X = fl(L << 2); Y = rl() + 1; N = rs(); Z = il(); }",
     {{"M", 12500}, {"X", 400000}, {"Y", 12501}, {"N", 6784}, {"Z", 25000}}},
    // An inline function's parameter of a typedef type is the argument, not a constant 0 of the
    // typedef; written, it takes a constant argument too; a truth value passes to it.
    {"typedef short TS; short r, q, k, z, g = 3; short a[8];\n"
     "inline void f0(TS p) { r = p & 7; q = p + 1; a[p & 7] = 1; } task main() { f0(g); k = a[3]; z = a[0]; "
     "}",
     {{"r", 3}, {"q", 4}, {"k", 1}, {"z", 0}}},
    {"typedef long TL; typedef TL TL2; short r, s; inline short f(TL2 p) { p /= 2; return p; }\n"
     "long g(TL p) { return p + 1; } task main() { r = f(100); s = g(r > 1) + f(r > 1); }",
     {{"r", 50}, {"s", 2}}},
    // A typedef of a number meets a wider operand as the number does.
    {"typedef short TS; typedef long TL; TS g = -7; short s = 30000; TL t = 100000; long r, q;\n"
     "task main() { r = g + 2147483647; q = s + t; }",
     {{"r", 2147483640}, {"q", 130000}}},
    // A remainder by a wider divisor is of the wider type, in a conditional's arm as alone; a
    // byte's remainder by a long too.
    {"long g2, l6 = 32767, d1, d2, d3; short g3; byte b = -100;\n"
     "task main() { d1 = (32767 + g3) + ((1 >= g2) ? 7 : (g3 % ((l6 & 15) + 1)));\n"
     "  d2 = 30000 + ((g2 != 0) ? 7 : (g3 + 30000) % l6); d3 = 32767 + (g2 ? 0 : b % l6 + 1); }",
     {{"d1", 32774}, {"d2", 60000}, {"d3", 32668}}},
    // A float 0 dropping out of a sum, or making a product 0, leaves a float.
    {"short h = 7, r0, r1, r2; task main() { r0 = ((h + 0.0) / 2) * 2; r1 = ((h - 0.0) / 2) * 2;\n"
     "  r2 = (((h * 0.0) + 7) / 2) * 2; }",
     {{"r0", 7}, {"r1", 7}, {"r2", 7}},
     true},
    {"short u = 30000; float f; long r; task main() { r = f + u + u; }", {{"r", 60000}}, true},
    {"short r; task main() { r = ((1 ? 7 : 0.5) / 2) * 2; }", {{"r", 7}}, true},
};

void PrintTo(const ResultCase& c, std::ostream* pStream) {
    *pStream << c.pszProgram;
}

class ProgramResultsTest : public ProgramRunnerFixture, public ::testing::WithParamInterface<ResultCase> {
  protected:
    // The compiled instructions, one a line, for a failure's message.
    static std::string Code() {
        std::string strCode = "\n";
        for (int n = 0; n < kTaskTableSize + kSubroutineTableSize; ++n)
            if (CCodeSegment* pSegment =
                    n < kTaskTableSize ? GetTaskSegment(n) : GetSubroutineSegment(n - kTaskTableSize))
                for (CInstruction* p = pSegment->code.instructions.GetFirst(); p; p = p->GetNext())
                    if (p->GetSize() > 0) {
                        std::string strText;
                        p->GetListingText(strText);
                        strCode += "  " + strText + "\n";
                    }
        return strCode;
    }
    // The case's program, on each platform with the optimiser off and fully on, compiles without an
    // error, runs to its end and leaves the values C gives.
    void ExpectTheValuesOfC(std::initializer_list<int> platforms) {
        const ResultCase& c = GetParam();
        for (int nPlatform : platforms) {
            theSettings.PlatformType = nPlatform;
            for (int nOptimisations : {optNone, optAll}) {
                const std::string strWhere = "platform " + std::to_string(nPlatform) + " switches " +
                                             std::to_string(nOptimisations) + "\n" + c.pszProgram;
                ASSERT_TRUE(CompileAndRun(c.pszProgram, nOptimisations)) << strWhere << DescribeMessages();
                for (const MessageRow& row : Messages())
                    EXPECT_LT(row.nSeverity, 4) << row << " on " << strWhere;
                ASSERT_EQ(strFault, "") << strWhere;
                for (const auto& [pszName, nValue] : c.expected)
                    EXPECT_EQ(nValue, Global(pszName)) << pszName << " on " << strWhere << Code();
            }
        }
    }
};

TEST_P(ProgramResultsTest, GivesTheValuesOfC) {
    const ResultCase& c = GetParam();
    struct Platform {
        const char* pszName;
        int nType;
    } platforms[] = {{"RCX", 0}, {"NXT", 1}};
    for (const Platform& platform : platforms) {
        if (c.bNxtOnly && platform.nType != 1)
            continue;
        theSettings.PlatformType = platform.nType;
        for (int nOptimisations : {optNone, optAll}) {
            const std::string strWhere = std::string(platform.pszName) + " switches " +
                                         std::to_string(nOptimisations) + "\n" + c.pszProgram;
            ASSERT_TRUE(CompileAndRun(c.pszProgram, nOptimisations)) << strWhere << DescribeMessages();
            for (const MessageRow& row : Messages())
                EXPECT_LT(row.nSeverity, 4) << row << " on " << strWhere;
            ASSERT_EQ(strFault, "") << strWhere;
            for (const auto& [pszName, nValue] : c.expected)
                EXPECT_EQ(nValue, Global(pszName)) << pszName << " on " << strWhere << Code();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramResultsTest, ::testing::ValuesIn(kCases));

// Every width and signedness meeting in one operation, with the values the host C compiler gives
// (gcc -fwrapv, exact-width types), on the RCX, the NXT and TETRIX: a long element at a computed
// index beside a shorter operand (both passes must agree on its temporaries), an inline parameter
// written by every operator that writes, a byte parameter of the other signedness, a reused long
// temporary holding a narrower value, a whole struct assigned, a typedef of an unsigned byte, and
// a quotient or remainder into a byte of the other signedness.
const ResultCase kWidthCases[] = {
    {"short g; long a[4]; long m; task main() { m = (a[a[0] + 1] + g) > 3; }", {{"m", 0}}},
    {"short g = 2; long a[4] = {1, 0, 7, 0}; long m; task main() { m = (a[a[0] + 1] + g) > 3; }", {{"m", 1}}},
    {"byte g0 = 5; long a0[2]; void f2(long p, byte q) { short k = 0; g0 = (long) ((a0[p & 1] | k) ? 0 : 0); "
     "}\n"
     "task main() { f2(1, 2); }",
     {{"g0", 0}}},
    {"short h = 7; short r; inline short f(short p) { p ^= 5; return p; } task main() { r = f(h); }",
     {{"h", 7}, {"r", 2}}},
    {"short r; inline short f(short p) { p ^= 5; return p; } task main() { r = f(3); }", {{"r", 6}}},
    // Passed on to a reference parameter, an inline function's parameter may be written through
    // it: it holds a copy of a variable argument and a place for a constant one.
    {"short h = 7, r, q, s; void g(short &p) { p = 1; } inline void ig(short &p) { p = 2; }\n"
     "void rd(short &p) { s = p + 1; } inline void f(short p0) { g(p0); r = p0; }\n"
     "inline void f2(short p0) { ig((p0)); q = p0; } inline void f3(short p0) { rd(p0); }\n"
     "task main() { f(h); f2(h); f3(-300); }",
     {{"h", 7}, {"r", 1}, {"q", 2}, {"s", -299}}},
    {"long h = 70000, r1; byte hb = -5; unsigned byte hu = 200; short r2, r3, r5;\n"
     "void gl(long &p) { p += 1; } void gb(byte &p) { p = p / 2; } void gu(unsigned byte &p) { p = p / 2; }\n"
     "void cs(const short &p) { r5 = p * 2; } inline void fl(long p) { gl(p); r1 += p; }\n"
     "inline void fb(byte p) { gb(p); r2 += p; } inline void fu(unsigned byte p) { gu(p); r3 = p; }\n"
     "inline void fc(short p) { cs(p); }\n"
     "task main() { fl(h); fl(100000); fb(hb); fu(hu); fb(hu); fc(-7); }",
     {{"h", 70000}, {"r1", 170002}, {"hb", -5}, {"hu", 200}, {"r2", -30}, {"r3", 100}, {"r5", -14}}},
    {"short h = 7, r1, r2, r3, r4, r5, r6, r7;\n"
     "inline short a1(short p) { p++; return p; } inline short a2(short p) { --p; return p; }\n"
     "inline short a3(short p) { short t; t = ((p) += 2); return p; } inline short a4(short p) { p %= 4; "
     "return p; }\n"
     "inline short a5(short p) { ++(p); return p; } inline short a6(short p) { p <<= 1; return p; }\n"
     "task main() { r1 = a1(h); r2 = a2(h); r3 = a3(h); r4 = a4(h); r5 = a5(h); r6 = a6(h); r7 = a1(3); }",
     {{"h", 7}, {"r1", 8}, {"r2", 6}, {"r3", 9}, {"r4", 3}, {"r5", 8}, {"r6", 14}, {"r7", 4}}},
    {"short r1, r2, r3, r4, r5, r6, r7; byte b = -48; unsigned byte ub = 200;\n"
     "inline short fu(unsigned byte u) { return u + 1; } inline short fb(byte v) { return v + 0; }\n"
     "inline short fw(unsigned byte u) { u += 1; return u; }\n"
     "task main() { r1 = fu(1000); r2 = fu(b); r3 = fb(ub); r4 = fu(200); r5 = fu(-1); r6 = fw(255); r7 = "
     "fw(b); }",
     {{"r1", 233}, {"r2", 209}, {"r3", -56}, {"r4", 201}, {"r5", 256}, {"r6", 0}, {"r7", 209}}},
    {"long i; short a[2] = {5, 0}; short c1; long r[2], r0;\n"
     "task main() { c1 = (100000 + a[i & 1]) > 0; r[i & 1] = -32769 | a[i & 1]; r0 = r[0]; }",
     {{"c1", 1}, {"r0", -32769}}},
    {"long g0 = -32769; unsigned byte a0[4]; long i; long r; long f2(long p) { return p; }\n"
     "task main() { r = f2(g0 * (a0[i & 0] - 1)); }",
     {{"r", 32769}}},
    {"long g1 = 100000, r0; long f0() { return ((short) (g1 ^ 0)) * 123456789; }\n"
     "long g2 = 895797; long g3; short r1; task main() { r0 = f0(); r1 = 0 >= (g2 + ((short) (g3 << 1))); }",
     {{"r0", -643552480}, {"r1", 0}}},
    {"typedef struct { short a; long b; } S; S s1, s2; long r; short q;\n"
     "task main() { s2.a = 3; s2.b = 150000; s1 = s2; r = s1.b; q = s1.a; }",
     {{"r", 150000}, {"q", 3}}},
    {"typedef struct { short a; long b; byte c; } S; typedef struct { byte x; S in; short y; } T;\n"
     "S s1, s2, sa[3]; T t1, t2; short i = 2; long r1, r2, r3, r7, r8; short r4, r5; byte r6;\n"
     "void cp(S &d, S &s) { d = s; }\n"
     "task main() { S l1, l2; s2.a = 3; s2.b = 150000; s2.c = -7; s1 = s2; l2 = s2; l1 = l2; r1 = l1.b;\n"
     "  sa[1] = s1; sa[i] = sa[1]; r2 = sa[2].b; r6 = sa[2].c;\n"
     "  t2.in = sa[i]; t2.x = 9; t2.y = -2; t1 = t2; r3 = t1.in.b; r4 = t1.y;\n"
     "  cp(sa[0], t1.in); r5 = sa[0].a; r7 = sa[0].b; s1 = s2 = sa[0]; r8 = s1.b; }",
     {{"r1", 150000},
      {"r2", 150000},
      {"r3", 150000},
      {"r4", -2},
      {"r5", 3},
      {"r6", -7},
      {"r7", 150000},
      {"r8", 150000}}},
    {"typedef struct { byte a; byte b; byte c; } B; B b1, b2; byte r1, r2;\n"
     "task main() { b2.a = -1; b2.b = 2; b2.c = 3; b1 = b2; r1 = b1.a; r2 = b1.c; }",
     {{"r1", -1}, {"r2", 3}}},
    {"typedef unsigned byte U8; U8 t = 250; short r; task main() { r = t + (short)-3; }",
     {{"t", 250}, {"r", 247}}},
    {"unsigned byte u = 255; byte b5; byte b = -56; unsigned byte u1; unsigned byte u2 = 200; byte b7;\n"
     "task main() { b5 = u % 127; u1 = b % 100; b7 = u2 % 100; }",
     {{"b5", 1}, {"u1", 200}, {"b7", 0}}},
    {"unsigned byte u = 200; byte q; byte b = -56; unsigned byte v; task main() { q = u / 3; v = b / 7; }",
     {{"q", 66}, {"v", 248}}},
    // A signed byte compared with an unsigned byte element: both passes widen them alike.
    {"unsigned byte g0 = 200; byte g7 = 1; long g6 = 1, g3 = 77; unsigned byte au[4] = {0, 250, 0, 0}; short "
     "r1, r2;\n"
     "task main() { r1 = ((g6 ^ g3) - (g7 < au[g0 & 3])) == (au[g7 & 3] ^ (-300)); r2 = g7 < au[g7 & 3]; }",
     {{"r1", 0}, {"r2", 1}}},
    // A cast of a constant cuts it before it is folded with what follows, or compared.
    {"short r, w, g = 3; long L; task main() { r = ((short) (100000)) / 3; L = ((short) 100000) / 3;\n"
     "  w = g < ((short) 100000); }",
     {{"r", -10357}, {"L", -10357}, {"w", 0}}},
    // A byte function's value is cut to its byte, of its signedness, ordinary or inline.
    {"byte f0(short p) { return p; } unsigned byte f1(short p) { return p; }\n"
     "inline unsigned byte f2(short p) { return p; } byte f3() { return 255; } short g, h, k, m, n;\n"
     "task main() { g = f0(200) + 1; h = f1(-1) + 1; k = f0(g + 300); m = f2(1000) + 1; n = f3() - 0; }",
     {{"g", -55}, {"h", 256}, {"k", -11}, {"m", 233}, {"n", -1}}},
    // A struct member at a computed index against a byte, and a byte-array member into a long.
    {"typedef struct { byte w[2]; short x; } T; T sa[2]; byte g3 = 10; short r, i, q;\n"
     "task main() { sa[1].x = 10; i = 1; if (sa[i & 1].x != g3) r = 1; q = sa[i & 1].x + 1; }",
     {{"r", 0}, {"q", 11}}},
    {"typedef struct { short x; byte u; long y; byte w[2]; } T; T sa[2]; short g = 1, r, p, n; long q, k, "
     "m;\n"
     "task main() { sa[0].w[1] = 3; sa[0].w[0] = 1; q |= sa[0].w[g & 1]; k = sa[0].w[g & 1]; m = 5;\n"
     "  m += sa[0].w[g & 1]; r = sa[0].w[g & 1] + 1; sa[1].x = 3; if (sa[0].w[g & 1] == sa[g & 1].x) p = 1;\n"
     "  if (sa[g & 1].x > sa[0].w[g & 1]) n = 1; }",
     {{"q", 3}, {"k", 3}, {"m", 8}, {"r", 4}, {"p", 1}, {"n", 0}}},
    // A switch on a long member, and on a byte-array member, at a computed index.
    {"typedef struct { short x; byte u; long y; byte w[2]; } T; T sa[2]; short g3, g4, g5, g6, g7; long L = "
     "65536;\n"
     "task main() { sa[1].y = 70000; sa[0].w[1] = 4;\n"
     "  switch (sa[(g4 + 3) & 1].y) { case 0: g3 = 1; break; case 70000: g3 = 2; break; }\n"
     "  switch (sa[g4 & 1].y) { case 0: g5 = 1; } switch (L) { case 0: g6 = 1; break; default: g6 = 2; }\n"
     "  switch (sa[g4 & 1].w[(g4 + 1) & 1]) { case 4: g7 = 1; } switch (sa[g4 & 1].x) { case 0: g4 = 9; } }",
     {{"g3", 2}, {"g4", 9}, {"g5", 1}, {"g6", 2}, {"g7", 1}}},
    // A cast to a byte cuts the value wherever it is used.
    {"short h0 = 256, h1 = 200; short r, q, w, v, u; long l5 = 30000; short a0[4] = {0, 0, 0, 15};\n"
     "task main() { if ((byte) h0) r = 1; q = ((byte) l5) / ((a0[3] & 15) + 1); w = ((byte) h0) + 1;\n"
     "  v = ((unsigned byte) -1) + 1; u = ((byte) h1) / 3; if ((unsigned byte) h1 > 100) u += 1000; }",
     {{"r", 0}, {"q", 3}, {"w", 1}, {"v", 256}, {"u", 982}}},
    // A store stays live when a comparison after it reads the array at a computed index, or the
    // variable through a reference parameter: either may be the element just stored.
    {"short i = 1, r1, r2, r3, r4, r5, r6, r7, r8; long g1 = 9; long a[4]; short s[4]; byte b[4];\n"
     "unsigned byte u[4]; long l[8];\n"
     "task main() { a[1] = 5; a[1] = (a[(i + 4) & 3] >= 5) ? g1 : 2; r1 = a[1];\n"
     "  s[1] = 5; s[1] = (s[(i + 4) & 3] <= 3) ? 7 : 9; r2 = s[1];\n"
     "  b[1] = -5; b[1] = (b[(i + 4) & 3] < 0) ? 7 : 9; r3 = b[1];\n"
     "  u[1] = 200; u[1] = (u[(i + 4) & 3] > 100) ? 7 : 9; r4 = u[1];\n"
     "  a[2] = 5; if (a[(i + 5) & 3] == 5) r5 = 1; a[2] = 0;\n"
     "  a[3] = 5; switch (a[(i + 6) & 3]) { case 5: r6 = 1; } a[3] = 0;\n"
     "  l[1] = 5; r7 = l[(i + 8) & 7] && 1; l[1] = 0;\n"
     "  l[2] = 70000; l[2] = (l[(i + 9) & 7] == 70000) || (i > 5); r8 = l[2]; }",
     {{"r1", 9}, {"r2", 9}, {"r3", 7}, {"r4", 7}, {"r5", 1}, {"r6", 1}, {"r7", 1}, {"r8", 1}}},
    {"short x, q1, q2, q3, q4, q5, i = 1; long y; byte z; short s[4];\n"
     "typedef struct { short a; long b; } S; S t;\n"
     "void f(short &p) { x = 5; if (p == 5) q1 = 1; x = 0; }\n"
     "void g(long &q) { y = 70000; if (q == 70000) q2 = 1; y = 0; }\n"
     "void h(byte &q) { z = -3; if (q < 0) q3 = 1; z = 0; }\n"
     "void m(S &p) { t.b = 70000; if (p.b == 70000) q4 = 1; t.b = 0; }\n"
     "inline void n(short &p) { s[1] = 5; if (p == 5) q5 = 1; s[1] = 0; }\n"
     "task main() { f(x); g(y); h(z); m(t); n(s[i]); }",
     {{"q1", 1}, {"q2", 1}, {"q3", 1}, {"q4", 1}, {"q5", 1}}},
    // A long constant that folds to a small value is still a long where a 0 drops out of a sum or
    // makes a product, quotient or shift 0, and under a unary operator.
    {"short g0 = -32768, k = 2; unsigned byte u; long r0, r1, r2, r3, r4, r5, r6;\n"
     "task main() { r0 = (g0 + (u % ((40000 & 15) + 1))) + g0; r1 = g0 + (40000 & 15) + g0;\n"
     "  r2 = g0 + (-(40000 - 39999)) + g0; r3 = g0 + (~(40000 - 40001)) + g0;\n"
     "  r4 = (g0 * (40000 - 40000)) + g0 + g0; r5 = ((40000 - 40000) / (g0 | 1)) + g0 + g0;\n"
     "  r6 = (((40000 - 40000) << k) + g0) + g0; }",
     {{"r0", -65536},
      {"r1", -65536},
      {"r2", -65537},
      {"r3", -65536},
      {"r4", -65536},
      {"r5", -65536},
      {"r6", -65536}}},
    // A cast of a constant stored straight into its target cuts it: a named constant, and an
    // inline function's parameter bound to a constant argument.
    {"const long K = 300; const short S = 300; long r0, r1, r2, r3, r4, r5, r6;\n"
     "inline void f(long p) { r2 = (byte) p; r3 = (unsigned byte) p; r4 = (short) p; }\n"
     "inline void h(long p) { r5 = (short) p; r6 = (byte) p; }\n"
     "task main() { r0 = (byte) K; r1 = (byte) S; f(456); h(100000); }",
     {{"r0", 44}, {"r1", 44}, {"r2", -56}, {"r3", 200}, {"r4", 456}, {"r5", -31072}, {"r6", -96}}},
    // A chain of sums or products is computed at the width its own order gives: a long first
    // makes every step long, shorts first are summed as shorts.
    {"short s = -32768, t = 20000, z; long L, M = 1, r0, r1, r2, r3, r4, r5;\n"
     "task main() { r0 = L + s + s; r1 = M * t * t; r2 = 65536 + s + s; r3 = t + t + L; r4 = 3 * t * M;\n"
     "  r5 = z + 30000 + 30000; }",
     {{"r0", -65536}, {"r1", 400000000}, {"r2", 0}, {"r3", -25536}, {"r4", -5536}, {"r5", -5536}}},
    // A conditional folded to one arm has the type of both: its long arm makes a short arm long.
    {"short s = -32768; long r0, r1, r2;\n"
     "task main() { r0 = ((1 ? 2 : 40000) + 5) + s + s; r1 = ((0 ? 65536 : 0) + s) + s;\n"
     "  r2 = (1 ? 3 : 40000) * s * 2; }",
     {{"r0", -65529}, {"r1", -65536}, {"r2", -196608}}},
    // A reference parameter's arm of a conditional is the number it refers to: its long makes the
    // other arm's short or byte long, and a long arm makes a byte reference's arm long.
    {"long a, e, b, c; short g0 = 0; byte gb = -100; unsigned byte gu = 200;\n"
     "void f0(long &p) { short l = 2; p = 0; p -= (-32768) * (g0 ? p : l); }\n"
     "void f4(long &p) { long l = 2; p = 0; p -= (-32768) * (g0 ? p : l); }\n"
     "void f2(byte &q) { long l = 70000; b = (g0 ? q : l) * 2; }\n"
     "inline void f3(unsigned byte &u) { long l = 100000; c = (g0 ? l : u) + (g0 ? u : l); }\n"
     "task main() { f0(a); f4(e); f2(gb); f3(gu); }",
     {{"a", 65536}, {"e", 65536}, {"b", 140000}, {"c", 100200}}},
    // A byte's quotient or remainder by a byte reached through a reference or lying in a
    // struct's cell takes the divisor's value, not its bits, whatever the two signednesses.
    {"typedef struct { short a; byte m; unsigned byte n; long b; } S; S gs;\n"
     "byte gb = -100; unsigned byte gu = 200; byte m1, m2, m3, m4, m5, m7; unsigned byte u1, u3, u5, u7;\n"
     "short s3;\n"
     "void f(byte &p) { u1 = 250; u1 %= p; u3 = 250; u3 /= p; s3 = 250; s3 %= p; m1 = -7; m1 %= p;\n"
     "  p = -2; m2 = -7; m2 %= p; m4 = -7; m4 /= p; }\n"
     "void h(unsigned byte &q) { m3 = -100; m3 %= q; m5 = -100; m5 /= q; u5 = 250; u5 %= q; }\n"
     "inline void k(S &r) { u7 = 250; u7 %= r.m; m7 = -100; m7 %= r.n; }\n"
     "task main() { gs.m = -100; gs.n = 200; f(gb); h(gu); k(gs); }",
     {{"m1", -7},
      {"m2", -1},
      {"m3", -100},
      {"m4", 3},
      {"m5", 0},
      {"m7", -100},
      {"s3", 50},
      {"u1", 50},
      {"u3", 254},
      {"u5", 50},
      {"u7", 50}}},
    // An unsigned byte member at the start of its element's cell, at a computed index, compared
    // with another unsigned byte is its own value, whatever the byte beside it holds.
    {"typedef struct { unsigned byte x; byte w[2]; long y; short z; } T; T sa[2];\n"
     "typedef struct { long v; unsigned byte n; byte m; } V; V sv[2];\n"
     "unsigned byte a2[4], ub; short k = 1, r1, r2, r3, r4, r5, r6, r7, r8;\n"
     "task main() { sa[1].w[0] = 3; sv[1].m = 9; sv[0].n = 4; sv[0].m = 5;\n"
     "  r1 = sa[k].x != a2[1]; r2 = sa[k].x == ub; r3 = ub < sa[k].x; r4 = a2[1] < sa[k].x;\n"
     "  if (sa[k].x == ub) r5 = 1; else r5 = 2; while (sa[k].x != ub) { r6 = 1; break; }\n"
     "  r7 = sv[k].n == ub; r8 = sv[k - 1].n > sv[k].n; }",
     {{"r1", 0}, {"r2", 1}, {"r3", 0}, {"r4", 0}, {"r5", 1}, {"r6", 0}, {"r7", 1}, {"r8", 1}}},
    // An "or" whose left side is a true constant, and an "and" of two constants, are the constant 1:
    // beside another constant they fold at 32 bits, and the long constant makes the sum it stands
    // in long. A logical value that is no constant keeps a short sum short.
    {"short a0[4] = {0, 6, 0, 0}; long r1, r3; short r2, r4;\n"
     "task main() { r1 = 0x7FFF + (-124 || a0[0]); r2 = 0x7FFF + (-95 && 3);\n"
     "  r3 = (a0[1] | 1) + (0x7FFF + (-124 || a0[0])); r4 = (a0[1] || a0[0]) + 0x7FFF; }",
     {{"r1", 32768}, {"r2", -32768}, {"r3", 32775}, {"r4", -32768}}},
};

using WidthResultsTest = ProgramResultsTest;

TEST_P(WidthResultsTest, GivesTheValuesOfC) {
    ExpectTheValuesOfC({0, 1, 15});
}

INSTANTIATE_TEST_SUITE_P(Widths, WidthResultsTest, ::testing::ValuesIn(kWidthCases));

// A typedef names the same type as the type it stands for, as in C: a reference takes a variable,
// an element or a member declared through a typedef of its type, and the other way round, for
// every width, in inline and ordinary procedures, through typedefs of typedefs; a byte reference
// sees the caller's byte with its own signedness; an array parameter takes an array of its shape
// declared either way, an array of structs too; a pointer parameter takes a typedef's address.
const ResultCase kTypedefCases[] = {
    {"typedef short I16; typedef struct { I16 m; } S; I16 g, a[4]; short h; S s; short r1, r2;\n"
     "void f(short &r) { r += 1; } void k(I16 &r) { r += 2; }\n"
     "inline void fi(short &r) { r += 4; } inline void ki(I16 &r) { r += 8; }\n"
     "task main() { f(g); k(h); fi(g); ki(h); f(a[1]); fi(a[2]); k(s.m); fi(s.m); r1 = a[1] + a[2]; r2 = "
     "s.m; }",
     {{"g", 5}, {"h", 10}, {"r1", 5}, {"r2", 6}}},
    {"typedef byte I8; typedef unsigned byte U8; typedef short I16; typedef long I32;\n"
     "typedef I16 J16; typedef U8 V8;\n"
     "I8 b1 = -5; U8 u1 = 250; I16 s1 = 1000; I32 l1 = 100000; J16 j1 = 7; V8 v1 = 200;\n"
     "byte b2 = -6; unsigned byte u2 = 251; short s2 = 2000; long l2 = 200000;\n"
     "void fb(byte &r) { r += 1; } void fu(unsigned byte &r) { r += 3; } void fs(short &r) { r += 1; }\n"
     "void fl(long &r) { r += 70000; } inline void ib(byte &r) { r -= 2; }\n"
     "inline void iu(unsigned byte &r) { r += 2; } inline void is(short &r) { r *= 3; }\n"
     "inline void il(long &r) { r <<= 1; } void tb(I8 &r) { r += 1; } void tu(U8 &r) { r += 3; }\n"
     "void ts(J16 &r) { r += 1; } void tl(I32 &r) { r += 70000; } inline void jb(I8 &r) { r -= 2; }\n"
     "inline void ju(V8 &r) { r += 2; } inline void js(I16 &r) { r *= 3; } inline void jl(I32 &r) { r <<= 1; "
     "}\n"
     "task main() { fb(b1); fu(u1); fs(s1); fl(l1); fs(j1); fu(v1); ib(b1); iu(u1); is(s1); il(l1); is(j1);\n"
     "  iu(v1); tb(b2); tu(u2); ts(s2); tl(l2); jb(b2); ju(u2); js(s2); jl(l2); }",
     {{"b1", -6},
      {"u1", 255},
      {"s1", 3003},
      {"l1", 340000},
      {"j1", 24},
      {"v1", 205},
      {"b2", -7},
      {"u2", 0},
      {"s2", 6003},
      {"l2", 540000}}},
    {"typedef unsigned byte U8; typedef short I16; typedef long I32; typedef byte I8;\n"
     "typedef struct { I16 x; U8 u; I32 y; I8 w[2]; } T; typedef T T2;\n"
     "I16 a[4]; U8 ua[3] = {10, 200, 30}; I32 la[2]; T t; T2 ta[2]; short i = 1;\n"
     "short r1, r2, r3, r4, r5, r6, r7, r8; long q1, q2;\n"
     "void fs(short &r) { r += 5; } inline void is(short &r) { r -= 9; }\n"
     "void fu(unsigned byte &r) { r += 60; } inline void iu(unsigned byte &r) { r += 70; }\n"
     "void fl(long &r) { r += 100000; } inline void il(long &r) { r -= 100000; }\n"
     "void fb(byte &r) { r -= 1; r1 = r; } inline void ib(byte &r) { r -= 1; r2 = r; }\n"
     "void gu(U8 &r) { r3 = r; } inline void hu(U8 &r) { r4 = r; }\n"
     "void pt(T &p) { p.x = 11; p.y = 123456; p.w[1] = -3; }\n"
     "inline void qt(T2 &p) { p.u = 255; p.w[0] = p.w[1] - 1; }\n"
     "task main() { fs(a[1]); is(a[i + 1]); fu(ua[1]); iu(ua[i]); fl(la[1]); il(la[0]);\n"
     "  fs(t.x); is(ta[1].x); fu(t.u); iu(ta[i].u); fl(t.y); il(ta[i & 1].y); fb(t.w[1]); ib(ta[1].w[0]);\n"
     "  fb(ua[0]); ib(ua[2]); gu(t.w[1]); hu(ta[1].w[0]); pt(ta[0]); qt(ta[0]); pt(t); qt(t);\n"
     "  r5 = a[1] + a[2]; r6 = ua[1]; r7 = ta[0].w[0]; q1 = la[0] + la[1]; q2 = ta[0].y + t.y;\n"
     "  r8 = t.w[0] + t.u; }",
     {{"r1", 9},
      {"r2", 29},
      {"r3", 255},
      {"r4", 255},
      {"r5", -4},
      {"r6", 74},
      {"r7", -4},
      {"r8", 251},
      {"q1", 0},
      {"q2", 246912}}},
    {"byte b = -1; unsigned byte u = 200; short r1, r2, r3, r4, r5, r6;\n"
     "inline void hu(unsigned byte &r) { r1 = r; r3 = r / 2; } inline void hb(byte &r) { r2 = r; r4 = r >> "
     "1; }\n"
     "void gu(unsigned byte &r) { r5 = r; } void gb(byte &r) { r6 = r; }\n"
     "task main() { hu(b); hb(u); gu(b); gb(u); }",
     {{"r1", 255}, {"r2", -56}, {"r3", 127}, {"r4", -28}, {"r5", 255}, {"r6", -56}}},
    {"typedef unsigned byte U8; typedef byte I8; typedef U8 V8; typedef struct { short x; I8 c; U8 d; } S;\n"
     "I8 ab[4] = {1, -2, -3, 4}; U8 au[4] = {250, 2, 3, 240}; S sa[2]; short i = 1, j = 2;\n"
     "short r1, r2, r3, r4, r5, r6, r7, r8, r9, a1, a3, s0, s1;\n"
     "inline void ru(V8 &r, short &o) { o = r; r += 1; } inline void rb(I8 &r, short &o) { o = r >> 1; r -= "
     "1; }\n"
     "inline void pu(U8 &r, short &o) { ru(r, o); }\n"
     "void qu(unsigned byte &r) { r5 = r; } void qq(U8 &r) { qu(r); }\n"
     "task main() { U8 lu = 200; I8 lb = -100; sa[1].c = -10; sa[0].d = 230;\n"
     "  ru(ab[i], r1); rb(au[j + 1], r2); ru(lb, r3); rb(lu, r4); qq(ab[j]); pu(sa[i].c, r6);\n"
     "  rb(sa[i - 1].d, r7); r8 = lu; r9 = lb; a1 = ab[1]; a3 = au[3]; s0 = sa[0].d; s1 = sa[1].c; }",
     {{"r1", 254},
      {"r2", -8},
      {"r3", 156},
      {"r4", -28},
      {"r5", 253},
      {"r6", 246},
      {"r7", -13},
      {"r8", 199},
      {"r9", -99},
      {"a1", -1},
      {"a3", 239},
      {"s0", 229},
      {"s1", -9}}},
    {"typedef short I16; typedef I16 J16; typedef short A4[4]; typedef J16 B4[4]; typedef long L2[2];\n"
     "typedef struct { I16 x; byte c; } S; typedef S S2; typedef S SA[2];\n"
     "short x[4]; I16 z[4]; A4 y; B4 w; long lx[2]; S sa[2]; S2 sb[2]; short r1, r2, r3, r4, r5, r6, r7;\n"
     "long q; void f(A4 a) { a[3] += 7; } inline void g(B4 a) { a[2] += a[3] - 2; }\n"
     "void h(L2 a) { a[1] = a[0] * 3; } void k(SA a) { a[1].x = a[0].x + 1; a[1].c = -2; }\n"
     "task main() { x[0] = 1; z[0] = 2; y[0] = 3; w[0] = 4; lx[0] = 50000; sa[0].x = 10; sb[0].x = 20;\n"
     "  f(x); f(z); f(y); f(w); g(x); g(z); g(y); g(w); h(lx); k(sa); k(sb);\n"
     "  r1 = x[3] + x[2]; r2 = z[3] + z[2]; r3 = y[3] + y[2]; r4 = w[3] + w[2]; r5 = sa[1].x + sb[1].x;\n"
     "  r6 = sa[1].c + sb[1].c; r7 = x[0] + x[1] + sa[0].x; q = lx[1]; }",
     {{"r1", 12}, {"r2", 12}, {"r3", 12}, {"r4", 12}, {"r5", 32}, {"r6", -4}, {"r7", 11}, {"q", 150000}}},
    {"typedef struct { short x; byte c; long y; } S; typedef S SA[3]; S sa[3]; SA sb; short i = 2, r1, r2, "
     "r3;\n"
     "long q; void k(SA a) { a[i].x = a[i - 2].x + 1; a[i].c = a[1].c - 1; a[i - 1].y = 70000 + a[i].x; }\n"
     "inline void m(SA a) { a[i].x += 5; a[1].c = -9; a[i].y = a[i - 1].y * 2; }\n"
     "task main() { sa[0].x = 4; sa[1].c = 3; sb[0].x = 40; k(sa); k(sb); m(sa); m(sb);\n"
     "  r1 = sa[2].x + sb[2].x; r2 = sa[2].c + sb[1].c; r3 = sb[2].c; q = sa[1].y + sb[2].y; }",
     {{"r1", 56}, {"r2", -7}, {"r3", -1}, {"q", 210087}}},
    {"typedef short I16; typedef short A4[4]; typedef I16 M23[2][3]; typedef unsigned byte U8; typedef U8 "
     "B3[3];\n"
     "typedef struct { A4 v; B3 b; short k; } W; W w; W wa[2]; short m[2][3]; M23 n; U8 bb[3];\n"
     "short i = 1, r1, r2, r3, r4, r5, r6, r7;\n"
     "void f(A4 a) { a[i + 2] += 7; } inline void g(M23 a) { a[1][i + 1] = 9; a[0][0] += a[1][2]; }\n"
     "void h(B3 a) { a[i] = a[i] + 250; } inline void hb(B3 a) { a[2] = a[i] + 1; r7 = a[2] / 2; }\n"
     "task main() { f(w.v); f(wa[i].v); g(m); g(n); bb[1] = 10; h(bb); h(w.b); hb(bb); hb(wa[1].b);\n"
     "  r1 = w.v[3] + wa[1].v[3]; r2 = m[1][2] + m[0][0]; r3 = n[1][2] + n[0][0]; r4 = bb[1] + bb[2];\n"
     "  r5 = w.b[1]; r6 = wa[1].b[2] + sizeof(I16) * 10 + sizeof(w) * 100; }",
     {{"r1", 14}, {"r2", 18}, {"r3", 18}, {"r4", 9}, {"r5", 250}, {"r6", 1421}, {"r7", 0}}},
    // A struct and its aliases, and aliases of aliases, are assigned to each other and passed by
    // reference.
    {"typedef struct { short x; long y; byte c; } S; typedef S S2; typedef S2 S3;\n"
     "S a; S2 b; S3 c3; S sa[2]; S2 sb[2]; short i = 1, r1, r2; long q;\n"
     "void cp(S2 &d, S3 &s) { d = s; } inline void ci(S &d, S2 &s) { d = s; }\n"
     "task main() { b.x = 3; b.y = 90000; b.c = -4; a = b; c3 = a; sa[i] = c3; sb[0] = sa[1]; cp(sb[1], a);\n"
     "  ci(sa[0], sb[i]); r1 = a.x + c3.x + sa[1].x + sb[0].x + sb[1].x + sa[0].x; q = sa[0].y + sb[1].y;\n"
     "  r2 = sa[0].c + sb[0].c; }",
     {{"r1", 18}, {"r2", -8}, {"q", 180000}}},
    // An overload by width takes a typedef's argument as its type's.
    {"typedef short I16; typedef long I32; typedef unsigned byte U8; I16 a; I32 b; short c; long d; U8 e;\n"
     "short r1; void p(short &r) { r1 += 1; r += 1; } void p(long &r) { r1 += 10; r += 2; }\n"
     "void p(unsigned byte &r) { r1 += 100; r += 3; } task main() { r1 = 0; p(a); p(b); p(c); p(d); p(e); }",
     {{"r1", 122}, {"a", 1}, {"b", 2}, {"c", 1}, {"d", 2}, {"e", 3}}},
    {"typedef short I16; short h = 3; I16 g = 4; short r;\n"
     "void n(I16 *p) { r = 1; } void m(short *p) { r += 2; } task main() { n(&h); m(&g); }",
     {{"r", 3}}},
    // Value parameters, return values, assignments and comparisons of a typedef and its type.
    {"typedef unsigned byte U8; typedef byte I8; typedef short I16; typedef long I32; typedef U8 V8;\n"
     "typedef I16 J16; U8 u = 250; I8 b = -6; I16 s = -300; I32 l = 100000; V8 v = 129; J16 j = 1234;\n"
     "byte pb = -7; unsigned byte pu = 251; short ps = 31000; long pl = -70000;\n"
     "short r1, r2, r3, r4, r5, r6; long q1, q2;\n"
     "short vs(short p) { return p + 1; } long vl(long p) { return p * 2; }\n"
     "short vu(unsigned byte p) { return p + 1; } short vb(byte p) { return p - 1; }\n"
     "inline short is(J16 p) { return p - 1; } inline long il(I32 p) { return p + 3; }\n"
     "inline short iu(V8 p) { p += 10; return p; } inline short ib(I8 p) { return p >> 1; }\n"
     "task main() { r1 = vs(s) + vs(j); q1 = vl(l); r2 = vu(v) + vu(u); r3 = vb(b) + vb(u);\n"
     "  r4 = is(ps) + is(s); q2 = il(pl) + il(l); r5 = iu(pu) + iu(b); r6 = ib(pb) + ib(u); }",
     {{"r1", 936},
      {"r2", 381},
      {"r3", -14},
      {"r4", 30698},
      {"r5", 9},
      {"r6", -7},
      {"q1", 200000},
      {"q2", 30006}}},
    {"typedef unsigned byte U8; typedef byte I8; typedef short I16; typedef long I32; typedef U8 V8;\n"
     "typedef I16 J16; U8 u = 250; I8 b = -6; I16 s = -300; I32 l = 100000; V8 v = 129; J16 j = 1234;\n"
     "byte pb = -7; unsigned byte pu = 251; short ps = 31000; long pl = -70000;\n"
     "short r7, r8, r9, r10, r11, r12; long q3, q4;\n"
     "U8 fu(short p) { return p; } I8 fb(short p) { return p; } J16 fs(long p) { return p; }\n"
     "I32 fl(I16 p) { return p * 100000; } inline V8 gu(short p) { return p + 1; } inline I8 gb(U8 p) { "
     "return p; }\n"
     "short hs() { I16 t = s; return t; } unsigned byte hu() { U8 t = u; return t + 10; }\n"
     "task main() { r7 = fu(300) + fb(200); r8 = fs(100000); q3 = fl(-33);\n"
     "  r9 = gu(255) + gb(200) + gb(u); r10 = hs(); r11 = hu(); pb = u; pu = b; ps = l; pl = s; q4 = pl;\n"
     "  r12 = (u == pu) + 2 * (b < pb) + 4 * (v > 128) + 8 * (j != ps) + 16 * (u > b) + 32 * (l >= pl) +\n"
     "    64 * (v == 129) + 128 * (pu > u);\n"
     "  s = pu; u = pb; b = ps; l = pl * v; j = u + b; v = j; }",
     {{"u", 250},
      {"b", -96},
      {"s", 250},
      {"l", -38700},
      {"v", 154},
      {"j", 154},
      {"pb", -6},
      {"pu", 250},
      {"ps", -31072},
      {"r7", -12},
      {"r8", -31072},
      {"r9", -62},
      {"r10", -300},
      {"r11", 4},
      {"r12", 125},
      {"q3", -3300000},
      {"q4", -300}}},
    {"typedef float F; typedef F G; F x = 2.5; float y = 1.25; G z = 0.5; short r1, r2, r3;\n"
     "void f(float &r) { r *= 2; } inline void g(F &r) { r += 1; } void h(G &r) { r = r * 4; }\n"
     "F m(float p) { return p / 2; } inline float n(G p) { return p - 0.25; }\n"
     "task main() { f(x); g(x); h(y); f(z); g(z); h(x); r1 = x * 10; r2 = y * 100; r3 = (m(z) + n(y)) * 100; "
     "}",
     {{"r1", 240}, {"r2", 500}, {"r3", 575}}},
    // A constant declared through a typedef has its value, global or local, as an array bound,
    // a case label and an argument.
    {"typedef short I16; typedef unsigned byte U8; typedef long I32; typedef I16 J16; typedef byte I8;\n"
     "const I16 c = 5; const U8 d = 250; const I32 e = 100000; const J16 f = -7; const I8 h = -100;\n"
     "short a[c]; short r, q, w, z, y, x, v; long l;\n"
     "short g(J16 p) { return p * 2; } inline short gi(U8 p) { return p + 1; }\n"
     "task main() { const U8 k = 200; const J16 m = 300;\n"
     "  r = c + 1; q = d + 1; l = e * 2; w = f; z = k + m; y = g(f) + gi(d) + gi(h);\n"
     "  switch (q) { case d + 1: x = 1; break; default: x = 2; } a[c - 1] = 3; v = sizeof(a) + h + a[4]; }",
     {{"r", 6}, {"q", 251}, {"l", 200000}, {"w", -7}, {"z", 500}, {"y", 394}, {"x", 1}, {"v", -87}}},
};

INSTANTIATE_TEST_SUITE_P(Typedefs, WidthResultsTest, ::testing::ValuesIn(kTypedefCases));

// A string declared through a typedef is a string, as a global, a local, an element, a member and a
// parameter: it was laid out as a byte, and its initial value stopped the program. A subroutine's
// string reference reaches the caller's string through its address, not its own word.
TEST_F(ProgramRunnerFixture, AStringDeclaredThroughATypedefIsAString) {
    const char* const kProgram =
        "typedef string Str; typedef Str Str2; typedef struct { short a; Str n; } S;\n"
        "Str g1 = \"ab\"; Str2 g2; Str ga[2]; S s; string r1, r2, r3, r4, r5;\n"
        "inline void gs(Str2 &p) { p = \"q\"; } void vs(Str p) { r4 = p; } inline void ws(string p) { r5 = "
        "p; }\n"
        "Str g3 = \"c3\"; string g4 = \"d4\", r6; void fs(string &p) { p = \"xyz\"; }\n"
        "void ft(Str &p) { r6 = p; p = \"t\"; }\n"
        "task main() { Str l = \"lo\"; g2 = g1; ga[1] = \"x1\"; s.n = \"mem\"; gs(ga[0]); gs(s.n);\n"
        "  r1 = l; r2 = ga[1]; r3 = s.n; vs(g2); ws(ga[0]); fs(g3); ft(g4); }";
    const auto text = [&](const char* pszName) {
        auto* pSymbol =
            dynamic_cast<CVariableSymbol*>(FindSymbolByName(TheCompilation().pGlobalSymbolTable, pszName));
        if (!pSymbol)
            return std::string("(none)");
        COperand op;
        MakeVariableOperand(*pSymbol, op);
        return pVm->ReadStringAt(op.GetValue());
    };
    for (int nPlatform : {1, 15}) {
        theSettings.PlatformType = nPlatform;
        for (int nOptimisations : {optNone, optAll}) {
            ASSERT_TRUE(CompileAndRun(kProgram, nOptimisations)) << DescribeMessages();
            for (const MessageRow& row : Messages())
                EXPECT_LT(row.nSeverity, 4) << row;
            ASSERT_EQ(strFault, "") << nPlatform;
            EXPECT_EQ(text("g1"), "ab");
            EXPECT_EQ(text("g2"), "ab");
            EXPECT_EQ(text("r1"), "lo");
            EXPECT_EQ(text("r2"), "x1");
            EXPECT_EQ(text("r3"), "q");
            EXPECT_EQ(text("r4"), "ab");
            EXPECT_EQ(text("r5"), "q");
            EXPECT_EQ(text("g3"), "xyz");
            EXPECT_EQ(text("r6"), "d4");
            EXPECT_EQ(text("g4"), "t");
        }
    }
}

// Strings compare by their texts, in the order of C's strcmp (characters unsigned, a prefix
// first): stored as a value, in conditions, against a constant on either side and against another
// string variable, a local, an element, a member and a reference parameter, on the NXT and TETRIX.
const ResultCase kStringComparisonCases[] = {
    {"string s = \"lo\"; short r0, r1, r2, r3, r4, r5;\n"
     "task main() { r0 = (s == \"lo\"); r1 = (s != \"lo\"); r2 = (s < \"lo\"); r3 = (s > \"lo\");\n"
     "  r4 = (s <= \"lo\"); r5 = (s >= \"lo\"); }",
     {{"r0", 1}, {"r1", 0}, {"r2", 0}, {"r3", 0}, {"r4", 1}, {"r5", 1}}},
    {"string s = \"lo\", t = \"lp\"; short r0, r1, r2, r3, r4, r5;\n"
     "task main() { r0 = (s == t); r1 = (s != t); r2 = (s < t); r3 = (s > t); r4 = (s <= t); r5 = (s >= t); "
     "}",
     {{"r0", 0}, {"r1", 1}, {"r2", 1}, {"r3", 0}, {"r4", 1}, {"r5", 0}}},
    {"string a = \"ab\", b = \"abc\", e = \"\", hi = \"\xC8\", z = \"Z\", la = \"a\";\n"
     "short r0, r1, r2, r3, r4, r5, r6, r7;\n"
     "task main() { r0 = (a < b); r1 = (b < a); r2 = (e < a); r3 = (e == \"\"); r4 = (hi > la);\n"
     "  r5 = (z < la); r6 = (\"lp\" > a) + 2 * (\"ab\" == a); r7 = (\"b\" <= a); }",
     {{"r0", 1}, {"r1", 0}, {"r2", 1}, {"r3", 1}, {"r4", 1}, {"r5", 1}, {"r6", 3}, {"r7", 0}}},
    {"string s = \"lo\", t = \"lp\", w; short r0, r1, r2, n;\n"
     "task main() { if (s == t) r0 = 1; else r0 = 2; if (!(s == t)) r1 = 1; if (s < t && t > \"a\") r2 = 1;\n"
     "  while (w != \"aaa\") { w += \"a\"; n++; } }",
     {{"r0", 2}, {"r1", 1}, {"r2", 1}, {"n", 3}}},
    {"typedef struct { short x; string n; } S; S st; string arr[3]; short r0, r1, r2;\n"
     "task main() { string l = \"lo\"; arr[2] = \"q\"; st.n = \"mem\"; r0 = (arr[2] == \"q\");\n"
     "  r1 = (st.n > l); r2 = (l >= arr[2]); }",
     {{"r0", 1}, {"r1", 1}, {"r2", 0}}},
    // A string reached through a reference parameter, of an ordinary and of an inline function.
    {"string a = \"ab\"; short r0, r1; void f(string &p) { r0 = (p == \"ab\"); }\n"
     "inline void g(string &p) { r1 = (p < \"b\"); } task main() { f(a); g(a); }",
     {{"r0", 1}, {"r1", 1}}},
    // An element at a computed index is a string: written, read and compared by its text.
    {"string arr[3], w; short i = 2, r0, r1, r2;\n"
     "task main() { arr[i] = \"q\"; w = arr[2]; r0 = (w == \"q\"); arr[2] = \"z\"; w = arr[i];\n"
     "  r1 = (w == \"z\"); r2 = (arr[i] > \"y\"); }",
     {{"r0", 1}, {"r1", 1}, {"r2", 1}}},
    {"typedef struct { short x; string n; } S; S sa[2]; string arr[3]; short i = 1, r0, r1, r2, r3;\n"
     "task main() { string la[3]; sa[i].n = \"ab\"; r0 = (sa[1].n == \"ab\") + 2 * (sa[i].n < \"b\");\n"
     "  arr[i + 1] = \"k\"; r1 = (arr[2] == \"k\") + 2 * (arr[i + 1] < \"l\"); la[i] = \"zz\";\n"
     "  r2 = (la[1] == \"zz\") + 2 * (la[i] != \"zz\"); r3 = sa[0].x + sa[1].x; }",
     {{"r0", 3}, {"r1", 3}, {"r2", 1}, {"r3", 0}}},
};

using StringResultsTest = ProgramResultsTest;

TEST_P(StringResultsTest, GivesTheValuesOfC) {
    ExpectTheValuesOfC({1, 15});
}

INSTANTIATE_TEST_SUITE_P(Strings, StringResultsTest, ::testing::ValuesIn(kStringComparisonCases));

// A cast of a constant gives the value the cast of a variable gives, cut to the type's width and
// signedness (typedefs of the types too), wherever the constant is used: stored, in a compound
// assignment, folded with other constants or not, in an initialiser, an argument, a returned value,
// a case label, an array's size or index, a comparison, a conditional's arm, a member or element.
const ResultCase kConstantCastCases[] = {
    {"typedef unsigned byte U8; long a, c, d, f, h, g1;\n"
     "task main() { long k = 0; a = (byte)(200); c = (unsigned byte)(300); d = (byte)(-129);\n"
     "  f = (unsigned byte)(-1); h = (byte)(0x80); g1 = k + (U8)(-104); }",
     {{"a", -56}, {"c", 44}, {"d", 127}, {"f", 255}, {"h", -128}, {"g1", 152}}},
    {"typedef unsigned byte U8; typedef byte S8; typedef U8 U8b; typedef short S16;\n"
     "long a1, a2, a3, a4, a5, a6, a7, a8; short s1, s2, s3, s4; byte b1, b2; unsigned byte u1, u2;\n"
     "task main() { a1 = (byte)200; a2 = (U8b)0x1FF; a3 = (S8)255; a4 = (S16)(-32769); a5 = (short)70000;\n"
     "  a6 = (long)(short)40000; a7 = (unsigned byte)(byte)-1; a8 = (byte)(unsigned byte)200;\n"
     "  s1 = (byte)200; s2 = (unsigned byte)-1; s3 = (U8)(-104); s4 = (unsigned byte)(-256);\n"
     "  b1 = (unsigned byte)200; b2 = (U8)300; u1 = (byte)-56; u2 = (S8)200; }",
     {{"a1", -56},
      {"a2", 255},
      {"a3", -1},
      {"a4", 32767},
      {"a5", 4464},
      {"a6", -25536},
      {"a7", 255},
      {"a8", -56},
      {"s1", -56},
      {"s2", 255},
      {"s3", 152},
      {"s4", 0},
      {"b1", -56},
      {"b2", 44},
      {"u1", 200},
      {"u2", 200}}},
    {"typedef unsigned byte U8; typedef byte S8; long a1, a2, a3, a4, a5, a6, a7, a8, a9, a10; short s1, s2, "
     "s3;\n"
     "task main() { long k = 0; short z = 0; a1 = (byte)(100 + 100); a2 = (unsigned byte)(-1) + 1;\n"
     "  a3 = -(unsigned byte)200; a4 = ~(byte)200; a5 = (byte)200 >> 1; a6 = (U8)(-104) + k;\n"
     "  a7 = k - (byte)200; a8 = (byte)200 - k; a9 = (S8)0x80 | k; a10 = k ^ (U8)0x1FF;\n"
     "  s1 = z - (U8)-1; s2 = (byte)200 / (z + 1); s3 = (unsigned byte)300 + z; }",
     {{"a1", -56},
      {"a2", 256},
      {"a3", -200},
      {"a4", 55},
      {"a5", -28},
      {"a6", 152},
      {"a7", 56},
      {"a8", -56},
      {"a9", -128},
      {"a10", 255},
      {"s1", -255},
      {"s2", -56},
      {"s3", 44}}},
    {"typedef unsigned byte U8; typedef byte S8;\n"
     "long a1 = 5, a2 = 5, a3 = 5, a4 = 5; short s1 = 5, s2 = 5; byte b1 = 5; unsigned byte u1 = 5;\n"
     "task main() { a1 += (byte)200; a2 -= (unsigned byte)-1; a3 *= (U8)(-104); a4 |= (S8)0x80;\n"
     "  s1 += (byte)200; s2 -= (U8)300; b1 += (unsigned byte)250; u1 += (byte)-2; }",
     {{"a1", -51}, {"a2", -250}, {"a3", 760}, {"a4", -123}, {"s1", -51}, {"s2", -39}, {"b1", -1}, {"u1", 3}}},
    {"typedef unsigned byte U8; typedef byte S8;\n"
     "long g1 = (byte)200, g2 = (unsigned byte)-1, g3 = (U8)(-104); short h1 = (byte)200, h2 = (U8)300;\n"
     "long ga[3] = {(byte)200, (unsigned byte)-1, (S8)0x80}; long l1, l2, l3, l4, l5, l6;\n"
     "task main() { long x1 = (byte)200; short x2 = (unsigned byte)300; long x3 = (U8)-1;\n"
     "  l1 = x1; l2 = x2; l3 = x3; l4 = ga[0]; l5 = ga[1]; l6 = ga[2]; }",
     {{"g1", -56},
      {"g2", 255},
      {"g3", 152},
      {"h1", -56},
      {"h2", 44},
      {"l1", -56},
      {"l2", 44},
      {"l3", 255},
      {"l4", -56},
      {"l5", 255},
      {"l6", -128}}},
    {"#define K200 200\n"
     "enum { E200 = 200, EM1 = -1 };\n"
     "typedef enum { EA = 200, EB = 300 } TE;\n"
     "long d1, d2, d3, d4, e1, e2, e3;\n"
     "task main() { d1 = (byte)K200; d2 = (unsigned byte)EM1; d3 = (byte)E200 + 0;\n"
     "  d4 = (unsigned byte)(K200 + 100); e1 = (byte)(K200) < 0; e2 = (byte)EA; e3 = (unsigned byte)EB; }",
     {{"d1", -56}, {"d2", 255}, {"d3", -56}, {"d4", 44}, {"e1", 1}, {"e2", -56}, {"e3", 44}}},
    {"typedef unsigned byte U8; typedef byte S8; long r1, r2, r3, r4, r5, r6, r7, r8;\n"
     "long fl(long p) { return p; } short fs(short p) { return p + 0; } inline long il(long p) { return p; "
     "}\n"
     "long rl() { return (byte)200; } short rs() { return (unsigned byte)-1; }\n"
     "inline long ril() { return (U8)(-104); } unsigned byte fu() { return (byte)-1; }\n"
     "task main() { r1 = fl((byte)200); r2 = fs((unsigned byte)300); r3 = il((S8)0x80); r4 = il((U8)-1);\n"
     "  r5 = rl(); r6 = rs(); r7 = ril(); r8 = fu() + 0; }",
     {{"r1", -56},
      {"r2", 44},
      {"r3", -128},
      {"r4", 255},
      {"r5", -56},
      {"r6", 255},
      {"r7", 152},
      {"r8", 255}}},
    {"long r1, r2, r3, r4, r5, r6, r7, r8; short arr[4] = {1, 2, 3, 4}; short az[(unsigned byte)258];\n"
     "task main() { long v = -56; short w = 255;\n"
     "  switch (v) { case (byte)200: r1 = 1; break; case 200: r1 = 2; break; default: r1 = 3; }\n"
     "  switch (w) { case (unsigned byte)-1: r2 = 1; break; default: r2 = 3; }\n"
     "  r3 = arr[(unsigned byte)257]; arr[(byte)258] = 9; r4 = arr[2]; r8 = sizeof(az);\n"
     "  r5 = v ? (byte)200 : (unsigned byte)-1; r6 = v == (byte)200; if ((unsigned byte)-1 == v + 311) r7 = "
     "1; }",
     {{"r1", 1}, {"r2", 1}, {"r3", 2}, {"r4", 9}, {"r5", -56}, {"r6", 1}, {"r7", 1}, {"r8", 4}}},
    {"typedef struct { byte m; unsigned byte n; long l; } ST; ST st; long a[4]; byte ba[4]; unsigned byte "
     "ua[4];\n"
     "long r1, r2, r3, r4, r5;\n"
     "task main() { short i = 1; st.m = (unsigned byte)200; st.n = (byte)-1; st.l = (byte)200;\n"
     "  r1 = st.m; r2 = st.n; r3 = st.l; a[1] = (unsigned byte)-1; a[i + 1] = (byte)200;\n"
     "  ba[i] = (unsigned byte)300; ua[i + 1] = (byte)-2; r4 = a[1] + a[2]; r5 = ba[1] + ua[2]; }",
     {{"r1", -56}, {"r2", 255}, {"r3", -56}, {"r4", 199}, {"r5", 298}}},
    // An inline function's parameter bound to a constant argument is cut by a cast in the body.
    {"long r1, r2, r3, r4, r5, r6, r7, r8; inline long f1(short p) { long r; r = (byte)p; return r; }\n"
     "inline long f2(long p) { long r; r = (unsigned byte)p; return r; } inline long f3(short p) { return "
     "(byte)p; }\n"
     "inline long f4(byte p) { long r; r = (unsigned byte)p; return r; }\n"
     "inline short f5(short p) { short r = 1; r += (byte)p; return r; }\n"
     "inline long f6(unsigned byte p) { long r; r = (byte)p; return r; } inline long f7(long p) { return "
     "(short)p; }\n"
     "task main() { r1 = f1(200); r2 = f2(-1); r3 = f3(300); r4 = f4(-56); r5 = f5(200); r6 = f6(200);\n"
     "  r7 = f7(70000); r8 = f1(-129) + f7(-32769); }",
     {{"r1", -56},
      {"r2", 255},
      {"r3", 44},
      {"r4", 200},
      {"r5", -55},
      {"r6", -56},
      {"r7", 4464},
      {"r8", 32894}}},
    // A cast constant compared with a byte member of an element at a computed index, the struct
    // wider than its bytes.
    {"typedef struct { byte z; short v; } R; R sa[2]; short i = 1; long r1, r2, r3, r4;\n"
     "task main() { sa[1].z = -3; r1 = sa[i].z == (byte)-3; r2 = ((unsigned byte)(-1000)) < sa[i].z;\n"
     "  r3 = sa[i].z < (byte)200; if (sa[i].z > (byte)24) r4 = 1; else r4 = 2; }",
     {{"r1", 1}, {"r2", 0}, {"r3", 0}, {"r4", 2}}},
    // A cast to a pointer keeps the address, whatever it points at.
    {"long r1, r2; task main() { r1 = (long)(byte*)300; r2 = (long)(short*)70000 + 1; }",
     {{"r1", 300}, {"r2", 70001}}},
    // A byte enum holds every member, 128 to 255 too: its variables and casts to it are unsigned.
    {"typedef enum { GA = 1, GB = 200, GC = 255 } TG; typedef TG TG2; TG w; TG2 w2; long r1, r2, r3, r4, r5, "
     "r6, r7;\n"
     "task main() { short k = 255; w = GB; w2 = GC; r1 = w; r2 = w == GB; r3 = (TG)GB; r4 = (TG2)GC + 1;\n"
     "  switch (w) { case GB: r5 = 1; break; default: r5 = 2; } if (w2 == k) r6 = 1; r7 = w2 > w; }",
     {{"w", 200},
      {"w2", 255},
      {"r1", 200},
      {"r2", 1},
      {"r3", 200},
      {"r4", 256},
      {"r5", 1},
      {"r6", 1},
      {"r7", 1}}},
};

INSTANTIATE_TEST_SUITE_P(ConstantCasts, WidthResultsTest, ::testing::ValuesIn(kConstantCastCases));

// A reference parameter used only through a compound assignment is referenced, in an inline
// procedure and in an ordinary one; a task started by name is listed with its name.
TEST_F(ProgramRunnerFixture, ACompoundAssignmentReferencesItsParameter) {
    const char* const kProgram =
        "short g; inline void bump(short &r) { r += 1; } void bump2(short &r) { r += 1; }\n"
        "intrinsic void StartTask(void TaskID) asm(0x71, taskNameConstant(TaskID));\n"
        "task t2() { } task main() { bump(g); bump2(g); StartTask(t2); }";
    for (int nPlatform : {0, 1}) {
        theSettings.PlatformType = nPlatform;
        ASSERT_TRUE(CompileAndRun(kProgram, optNone)) << DescribeMessages();
        EXPECT_FALSE(HasMessage("Unreferenced function parameter 'bump::r'")) << DescribeMessages();
        EXPECT_FALSE(HasMessage("Unreferenced function parameter 'bump2::r'")) << DescribeMessages();
        EXPECT_EQ(2, Global("g"));
        bool bListed = false;
        for (int n = 0; n < kTaskTableSize; ++n)
            if (CCodeSegment* pSegment = GetTaskSegment(n))
                for (CInstruction* p = pSegment->code.instructions.GetFirst(); p; p = p->GetNext()) {
                    std::string strText;
                    p->GetListingText(strText);
                    bListed = bListed || strText == "StartTask(t2)";
                }
        EXPECT_TRUE(bListed);
    }
}

// Programs that C refuses get an Error that names the fault, never an internal one.
using RefusedProgramsTest = ProgramRunnerFixture;

TEST_F(RefusedProgramsTest, GetAMessageForTheUser) {
    const struct {
        const char* pszProgram;
        const char* pszMessage;
    } kCases[] = {
        {"short g0; inline float f1() { return 2; } task main() { g0 = 1; g0 = g0 ^ (f1() << 4); }",
         "Invalid function type ('<<' or '>>') for float variables"},
        {"float f; task main() { f = 2; f <<= 1; }",
         "Invalid function type ('<<' or '>>') for float variables"},
        // A reference takes no constant, whatever typedef it is declared through, nor an array
        // parameter a scalar or an array of another shape.
        {"typedef short I16; const I16 c = 5; short r; void k(I16 &p) { p += 2; } task main() { k(c); r = c; "
         "}",
         "Procedure call Parameters don't match declaration for 'k(I16 & p)'"},
        {"typedef enum { A, B } E; E e; void k(E &p) { p = B; } task main() { k(e); k(A); }",
         "Procedure call Parameters don't match declaration for 'k(E & p)'"},
        {"typedef short A4[4]; short s; void k(A4 p) { p[3] = 1; } task main() { k(s); }",
         "Procedure call Parameters don't match declaration for 'k(A4 & p[4])'"},
        {"typedef short A4[4]; short s[3]; void k(A4 p) { p[3] = 1; } task main() { k(s); }",
         "Procedure call Parameters don't match declaration for 'k(A4 & p[4])'"},
        // A typedef of an unsigned byte names its signedness itself.
        {"typedef unsigned byte U8; typedef byte I8; short h; void k(U8 &p2, unsigned I8 p4) { p2 += p4; }\n"
         "task main() { h = 1; k(h, 2); }",
         "Procedure call Parameters don't match declaration for 'k(U8 & p2, unsigned I8 p4)'"},
    };
    for (const auto& c : kCases)
        for (int nPlatform : {0, 1}) {
            theSettings.PlatformType = nPlatform;
            CompileAndRun(c.pszProgram, optNone);
            EXPECT_TRUE(HasMessage(c.pszMessage)) << c.pszProgram << DescribeMessages();
            for (const MessageRow& row : Messages())
                EXPECT_LE(row.nSeverity, 4) << row << " on " << c.pszProgram;
        }
}

// On the RCX a shift is computed as a short; the NXT gives the shift its operand's type. Both
// refuse a float's shift with the same message.
TEST_F(RefusedProgramsTest, AShiftOnTheRcxTakesTheWidthOfItsDestination) {
    const struct {
        int nPlatform;
        const char* pszProgram;
        const char* pszMessage; // or nullptr: it compiles and g ends with nValue
        int32_t nValue;
    } kCases[] = {
        {0, "short g, x; short f(short p) { return p + 1; } task main() { x = 8; g = f(x >> 1); }", nullptr,
         5},
        {1, "short g, x; short f(short p) { return p + 1; } task main() { x = 8; g = f(x >> 1); }", nullptr,
         5},
        {0, "float f; short g; task main() { f = 4; g = f >> 1; }",
         "Invalid function type ('<<' or '>>') for float variables", 0},
        {1, "float f; short g; task main() { f = 4; g = f >> 1; }",
         "Invalid function type ('<<' or '>>') for float variables", 0},
        {0, "float f = 7; long l; task main() { l = f << 2; }",
         "Invalid function type ('<<' or '>>') for float variables", 0},
        {15, "float f = 7; short g; task main() { g = f >> 1; }",
         "Invalid function type ('<<' or '>>') for float variables", 0},
        // A float reference parameter is a float: its shift is refused too.
        {0, "float gf = 7; short g; void h(float &f) { g = f >> 1; } task main() { h(gf); }",
         "Invalid function type ('<<' or '>>') for float variables", 0},
        {1, "float gf = 7; short g; inline void h(float &f) { g = f << 1; } task main() { h(gf); }",
         "Invalid function type ('<<' or '>>') for float variables", 0},
        // A truth value is shifted as a short, as a byte is, whatever takes the result.
        {1, "byte g1, b; short g; task main() { b = ((g1 < 7) << 12) >> 9; g = b; }", nullptr, 8},
        {1, "byte g1; short g; task main() { g = ((g1 < 7) << 12) >> 9; }", nullptr, 8},
    };
    for (const auto& c : kCases) {
        theSettings.PlatformType = c.nPlatform;
        const bool bCompiled = CompileAndRun(c.pszProgram, optNone);
        if (c.pszMessage) {
            EXPECT_TRUE(HasMessage(c.pszMessage)) << c.pszProgram << DescribeMessages();
            continue;
        }
        ASSERT_TRUE(bCompiled) << c.pszProgram << DescribeMessages();
        EXPECT_EQ(c.nValue, Global("g")) << c.nPlatform << ": " << c.pszProgram;
    }
}

// The RCX shifts a short or a byte stored into a long at the long's width, by every kind of
// store: the bits that leave the short's sixteen stay, as C keeps them. Into a short it is
// shifted as a short, which C's cut gives too. On the NXT and TETRIX a long is shifted at its
// own width.
TEST_F(RefusedProgramsTest, AShiftIsComputedAtTheWidthThatTakesIt) {
    using Globals = std::vector<std::pair<const char*, int32_t>>;
    const struct {
        int nPlatform;
        const char* pszProgram;
        Globals expected;
    } kCases[] = {
        {PLATFORM_RCX,
         "long X, Y, Z, W, V, U, T, a[2]; short s = 4660, n = -5, M, k = 1; byte b = 200;\n"
         "long fl(long p) { return p; } long rw() { return s << 4; } inline long iw() { return n << 12; }\n"
         "task main() { X = s << 4; Y = (b << 12); a[1] = n << 12; Z = a[1]; M = s << 4;\n"
         "  W = 1; W += s << 4; V = fl(s << 4) + rw(); U = k ? s << 4 : 0; T = iw(); }",
         {{"X", 74560},
          {"Y", -229376},
          {"Z", -20480},
          {"M", 9024},
          {"W", 74561},
          {"V", 149120},
          {"U", 74560},
          {"T", -20480}}},
        {PLATFORM_RCX, "long X; short s = 3, c = 20; task main() { X = s << c; X >>= 2; }", {{"X", 786432}}},
        {PLATFORM_RCX,
         "long X, Y; short s = 4660; inline long il(long p) { return p; }\n"
         "inline long ip(long p) { p += 1; return p; } task main() { X = il(s << 4); Y = ip(s << 4); }",
         {{"X", 74560}, {"Y", 74561}}},
        // In brackets or behind a unary plus the shift is the same value, as an inline argument too.
        {PLATFORM_RCX,
         "long X, Y, Z, W, V, U; short s = 4660; inline long il(long p) { return p; }\n"
         "inline long ip(long p) { p += 1; return p; } long fl(long p) { return p; }\n"
         "inline short nz(long p) { return p > 65535 ? 1 : 2; } short g;\n"
         "task main() { X = il((s << 4)); Y = ip(((s << 4))); Z = il(+(s << 4)); W = ((s << 4));\n"
         "  V = fl((s << 4)); U = +(s << 4); g = nz((s << 4)); }",
         {{"X", 74560}, {"Y", 74561}, {"Z", 74560}, {"W", 74560}, {"V", 74560}, {"U", 74560}, {"g", 1}}},
        {PLATFORM_NXT,
         "long L = 100000, X; short M; task main() { M = L >> 3; X = L << 2; }",
         {{"M", 12500}, {"X", 400000}}},
        {PLATFORM_TETRIX,
         "long L = 100000, X; short M; task main() { M = L >> 3; X = (-L) << 2; }",
         {{"M", 12500}, {"X", -400000}}},
    };
    for (const auto& c : kCases)
        for (int nOptimisations : {optNone, optAll}) {
            theSettings.PlatformType = c.nPlatform;
            const std::string strWhere = "platform " + std::to_string(c.nPlatform) + " switches " +
                                         std::to_string(nOptimisations) + "\n" + c.pszProgram;
            ASSERT_TRUE(CompileAndRun(c.pszProgram, nOptimisations)) << strWhere << DescribeMessages();
            for (const MessageRow& row : Messages())
                EXPECT_LT(row.nSeverity, 4) << FormatMessageRow(row) << " on " << strWhere;
            ASSERT_EQ(strFault, "") << strWhere;
            for (const auto& [pszName, nValue] : c.expected)
                EXPECT_EQ(nValue, Global(pszName)) << pszName << " on " << strWhere;
        }
}

// A shift of a variable is a short value in every context on the RCX as on the NXT: an
// argument, a comparison, a sum with a byte, a branch of a conditional, a return value; "%=" and
// "^=" give the target's new value as the other compound assignments do. None of them may be
// refused or warned about as an operation on 'void' (an embedded assignment is still named).
TEST_F(RefusedProgramsTest, AShiftIsAValueInEveryContext) {
    using Globals = std::vector<std::pair<const char*, int32_t>>;
    const std::pair<const char*, Globals> programs[] = {
        {"short g, h, k, n, m, q, w; long L; byte b;\n"
         "short f(short p) { return p + 1; }\n"
         "void v(short p) { m = p; }\n"
         "short r() { return g >> 1; }\n"
         "task main() {\n"
         "  g = 40; b = 3;\n"
         "  h = f(g >> 2);\n"
         "  if ((g >> 1) == 20) k = 1;\n"
         "  n = (g >> 1) + 1;\n"
         "  v(g << 1);\n"
         "  L = r();\n"
         "  q = k ? (g >> 3) : 7;\n"
         "  w = b + (g >> 2);\n"
         "  g = g >> 1;\n"
         "}\n",
         {{"h", 11}, {"k", 1}, {"n", 21}, {"m", 80}, {"L", 20}, {"q", 5}, {"w", 13}, {"g", 20}}},
        {"long x, y, u, w; short s, t;\n"
         "task main() {\n"
         "  x = 100000; u = 100001; s = 7;\n"
         "  y = (x ^= 1);\n"
         "  w = (u %= 65537);\n"
         "  t = (s %= 4);\n"
         "}\n",
         {{"x", 100001}, {"y", 100001}, {"u", 34464}, {"w", 34464}, {"s", 3}, {"t", 3}}},
    };
    for (const auto& [pszProgram, expected] : programs)
        for (int nPlatform : {0, 1})
            for (int nOptimisations : {optNone, optAll}) {
                theSettings.PlatformType = nPlatform;
                const std::string strWhere = "platform " + std::to_string(nPlatform) + " switches " +
                                             std::to_string(nOptimisations) + "\n" + pszProgram;
                ASSERT_TRUE(CompileAndRun(pszProgram, nOptimisations)) << strWhere << DescribeMessages();
                for (const MessageRow& row : Messages())
                    if (row.nSeverity >= 3 && row.strText.find("embedded") == std::string::npos)
                        ADD_FAILURE() << FormatMessageRow(row) << " on " << strWhere;
                ASSERT_EQ(strFault, "") << strWhere;
                for (const auto& [pszName, nValue] : expected)
                    EXPECT_EQ(nValue, Global(pszName)) << pszName << " on " << strWhere;
            }
}

// Whether every path of a function ends in a return is decided on the code before the optimiser
// runs: the optimiser drops the jump of a last return to the exit just behind it, and the
// function stays accepted; one that runs off its end is reported with the optimiser on and off.
TEST_F(RefusedProgramsTest, AFunctionThatRunsOffItsEndIsReportedWithTheOptimiserOnAndOff) {
    const char* const kMissing = "'return' statement required for exit from non 'void' functions";
    const struct {
        const char* pszProgram;
        bool bReported;
    } kCases[] = {
        {"short g; short f(short x) { if (x) return 1; } task main() { g = f(1); }", true},
        {"short g; short f(short x) { while (x) { return 3; } } task main() { g = f(1); }", true},
        {"short g; short f(short x) { if (x) return 1; return 2; } task main() { g = f(0); }", false},
        {"short g; short f(short x) { if (x) return 1; else return 2; } task main() { g = f(0); }", false},
        {"short g; inline short f(short x) { if (x) return 1; return 2; } task main() { g = f(0); }", false},
    };
    for (const auto& c : kCases)
        for (int nPlatform : {0, 1})
            for (int nOptimisations : {optNone, optAll}) {
                theSettings.PlatformType = nPlatform;
                const bool bCompiled = CompileAndRun(c.pszProgram, nOptimisations);
                EXPECT_EQ(c.bReported, HasMessage(kMissing)) << c.pszProgram << DescribeMessages();
                if (!c.bReported) {
                    ASSERT_TRUE(bCompiled) << c.pszProgram << DescribeMessages();
                    EXPECT_EQ(2, Global("g")) << c.pszProgram;
                }
            }
}

// Without run-time bounds checks the addition of a constant to an index goes into the element's
// base: a[i + 2] = 5 becomes one store, with the same values as before, and the index is added
// once, not twice.
TEST_F(RefusedProgramsTest, AConstantIndexAdditionGoesIntoTheElement) {
    const char* const kProgram = "short a[8], i, r; long l[4]; byte b[4];\n"
                                 "task main() { i = 1; a[i + 2] = 5; l[i + 1] = 70000; b[i + 2] = 3;\n"
                                 "  a[i + 4] += 1; r = a[3] + b[3] + l[2] / 10000; }";
    for (int nPlatform : {0, 1}) {
        theSettings.PlatformType = nPlatform;
        theSettings.RunTimeArrayBoundsCheck = 0;
        ASSERT_TRUE(CompileAndRun(kProgram, optAll)) << DescribeMessages();
        ASSERT_EQ(strFault, "");
        EXPECT_EQ(5, Element("a", 3));
        EXPECT_EQ(1, Element("a", 5));
        EXPECT_EQ(15, Global("r"));
        int nAdditions = 0;
        for (CInstruction* p = GetTaskSegment(0)->code.instructions.GetFirst(); p; p = p->GetNext())
            if (auto* pThree = dynamic_cast<CThreeOperandInstruction*>(p))
                nAdditions += pThree->GetOpcode() == opcAdd3;
        EXPECT_EQ(0, nAdditions) << nPlatform;
    }
}

// Expressions that only read elements at computed indices (which the interpreter does not run):
// no instruction of the compiled program may write through an index or address.
using ElementReadsTest = ProgramRunnerFixture;

TEST_F(ElementReadsTest, AnExpressionThatReadsAnElementDoesNotStoreIntoIt) {
    const char* const kPrograms[] = {
        "long g1 = -749858, r; short a1[8];\n"
        "long f3(long p) { return g1 ^ a1[(0 != p) & 0]; } task main() { r = f3(1); }",
        "short g, r, a[4]; task main() { g = 1; r = a[g + 1] + 5; }",
        "short g, r, a[4]; task main() { g = 1; r = 5 * a[g + 1]; }",
        "long g, r; short a[4]; task main() { g = 1; r = g | a[g - 1]; }",
        "short g, r, a[4]; short f() { return a[g * 2] & g; } task main() { g = 1; r = f(); }",
        "short g, r, a[4]; task main() { g = 1; r = (a[g + 1] - g) * 2; }",
    };
    for (const char* pszProgram : kPrograms)
        for (int nPlatform : {0, 1})
            for (int nOptimisations : {optNone, optAll}) {
                theSettings.PlatformType = nPlatform;
                const std::string strWhere = "platform " + std::to_string(nPlatform) + " switches " +
                                             std::to_string(nOptimisations) + "\n" + pszProgram;
                ASSERT_TRUE(CompileAndRun(pszProgram, nOptimisations)) << strWhere << DescribeMessages();
                for (int n = 0; n < kTaskTableSize + kSubroutineTableSize; ++n) {
                    CCodeSegment* pSegment =
                        n < kTaskTableSize ? GetTaskSegment(n) : GetSubroutineSegment(n - kTaskTableSize);
                    if (!pSegment)
                        continue;
                    for (CInstruction* p = pSegment->code.instructions.GetFirst(); p; p = p->GetNext()) {
                        const COperand* pDestination = nullptr;
                        if (auto* pArith = dynamic_cast<CArithInstruction*>(p))
                            pDestination = &pArith->GetDestination();
                        else if (auto* pThree = dynamic_cast<CThreeOperandInstruction*>(p))
                            pDestination = &pThree->GetDestination();
                        std::string strText;
                        p->GetListingText(strText);
                        if (pDestination) {
                            EXPECT_FALSE(pDestination->IsIndirectAccess()) << strText << " on " << strWhere;
                        }
                    }
                }
            }
}

// Programs as students write them, at the default settings (the run-time bounds check on) with
// every optimisation off and all on, on the RCX, the NXT and TETRIX, each with the globals the host
// C compiler leaves (g++ -fwrapv, exact widths): an element used as another array's index (the
// check cannot name such an index on the RCX and checks a copy), a reference parameter of an
// inline function bound to an element whose index the body, a function it calls or another
// argument changes (the reference names the element of the call), and inline bodies with
// initialised locals of several widths called with an element in their argument, or a function
// returning a long made of struct members at computed indexes (the second pass must find the
// temporaries no higher than the first left them).
struct StudentCase {
    const char* pszProgram;
    std::vector<const char*> expected; // lines of the globals as "name = value"
};

const StudentCase kStudentCases[] = {
    // An element as an index.
    {"short a[4] = {10,20,30,40}; short idx[2] = {1, 3}; short i = 1; short r; task main() { r = a[idx[i]]; "
     "}",
     {"r = 40"}},
    {"typedef struct { short x; short y; } P; P sa[2]; short a[4] = {10,20,30,40}; short i = 1; short r;\n"
     "task main() { sa[1].x = 2; r = a[sa[i].x]; }",
     {"r = 30"}},
    {"long la[4] = {100000, 200000, 300000, 400000}; short idx[2] = {1, 3}; short i = 1; long r;\n"
     "task main() { r = la[idx[i]]; }",
     {"r = 400000"}},
    {"short m[3][2] = {{1,2},{3,4},{5,6}}; short idx[2] = {2, 0}; short i; short r;\n"
     "task main() { r = m[idx[i]][1]; }",
     {"r = 6"}},
    {"short r, s; task main() { short a[4]; short idx[2]; short i = 1; a[0] = 1; a[1] = 2; a[2] = 3; a[3] = "
     "4;\n"
     "  idx[0] = 2; idx[1] = 3; r = a[idx[i]]; a[idx[0]] += 5; s = a[2]; }",
     {"r = 4", "s = 8"}},
    {"short a[4] = {10,20,30,40}; short idx[2] = {1, 3}; short i = 1;\n"
     "task main() { a[idx[i]] = 7; a[idx[0]] += 5; a[idx[i - 1]]++; }",
     {"a[0] = 10", "a[1] = 26", "a[2] = 30", "a[3] = 7"}},
    {"short a[4] = {10,20,30,40}; byte bi[3] = {2, 0, 1}; unsigned byte ub[2] = {3, 1}; short i = 1; short "
     "r, s;\n"
     "task main() { r = a[bi[i + 1]]; s = a[ub[i - 1]]; }",
     {"r = 20", "s = 40"}},
    {"short a[4] = {10,20,30,40}; short idx[2] = {1, 3}; short i = 1; short r, s;\n"
     "inline short get(short n) { return a[n]; } inline short at(short &n) { return a[n]; }\n"
     "task main() { r = get(idx[i]); s = at(idx[i - 1]); }",
     {"r = 40", "s = 20"}},
    {"short a[4] = {10,20,30,40}; short idx[4] = {1, 3, 0, 2}; short i = 1; short r; task main() { r = "
     "a[idx[idx[i]]]; }",
     {"r = 30"}},
    {"typedef struct { long l; short s; byte b; } S; S q[2]; short a[4] = {10,20,30,40}; long la[3] = {5, 6, "
     "7};\n"
     "short i = 1; short r; long t;\n"
     "task main() { q[1].b = 2; q[1].s = 3; q[1].l = 1; r = a[q[i].b] + a[q[i].s]; t = la[q[i].l]; }",
     {"r = 70", "t = 6"}},
    {"short a[4] = {10,20,30,40}; short idx[2] = {1, 3}; short r; void g(short i) { r = a[idx[i]]; }\n"
     "task main() { g(1); }",
     {"r = 40"}},

    {"short r, s; short big[100];\n"
     "void g(short i) { short a[4]; short idx[2]; a[0] = 1; a[1] = 2; a[2] = 3; a[3] = 4; idx[0] = 2; idx[1] "
     "= 3;\n"
     "  r = a[idx[i]]; }\n"
     "inline void h(short i) { short a[4]; short idx[2]; a[0] = 5; a[1] = 6; a[2] = 7; a[3] = 8; idx[0] = "
     "1;\n"
     "  idx[1] = 0; s = a[idx[i]] + big[idx[i]]; }\n"
     "task main() { big[1] = 100; g(1); h(0); }",
     {"r = 4", "s = 106"}},

    // A reference bound to an element whose index changes while the body runs.
    {"short a[4] = {10,20,30,40}; short k = 1; inline void bumpAt(short &r) { k++; r += 1; }\n"
     "task main() { bumpAt(a[k]); }",
     {"a[1] = 21", "a[2] = 30", "k = 2"}},
    {"short buf[4]; short head; short i; inline void push(short &slot, short v) { head = (head + 1) % 4; "
     "slot = v; }\n"
     "task main() { for (i = 0; i < 6; i++) push(buf[head], i * 10 + 1); }",
     {"buf[0] = 41", "buf[1] = 51", "buf[2] = 21", "buf[3] = 31", "head = 2"}},
    {"short big[5] = {1, 2, 3, 4, 5}; short n = 1; inline void take(short &slot, short &m) { m = m + 2; slot "
     "= slot * 10; }\n"
     "task main() { take(big[n], n); }",
     {"big[1] = 20", "big[3] = 4", "n = 3"}},
    {"short a[4] = {10,20,30,40}; short k = 1; void step() { k++; } inline void bumpAt(short &r) { step(); r "
     "+= 1; }\n"
     "task main() { bumpAt(a[k]); }",
     {"a[1] = 21", "a[2] = 30", "k = 2"}},
    {"long la[4] = {100000, 200000, 300000, 400000}; short k = 2; inline void addAt(long &r, long d) { k = "
     "0; r += d; }\n"
     "task main() { addAt(la[k], 5); }",
     {"la[0] = 100000", "la[2] = 300005"}},
    {"typedef struct { short x; short y; } P; P sa[3]; short k = 1;\n"
     "inline void mark(P &p) { k = 2; p.x = 7; p.y = p.x + 1; } task main() { mark(sa[k]); }",
     {"sa[1].x = 7", "sa[1].y = 8", "sa[2].x = 0", "sa[2].y = 0"}},
    {"typedef struct { short x; long l; } P; P sa[3]; short k = 1; inline void mark(short &v) { k++; v = 9; "
     "}\n"
     "task main() { mark(sa[k].x); }",
     {"sa[1].x = 9", "sa[2].x = 0"}},
    {"byte ba[4] = {1, 2, 3, 4}; short k = 0; inline void incb(byte &b) { k = 3; b++; } task main() { "
     "incb(ba[k]); }",
     {"ba[0] = 2", "ba[3] = 4"}},
    {"short m[3][2]; short k = 1; short j; inline void put(short &r, short v) { k = 0; j = 1; r = v; }\n"
     "task main() { put(m[k][j], 5); }",
     {"m[2] = 5", "m[1] = 0", "m[3] = 0"}},
    {"short buf[4]; short head; short r; inline short push(short &slot, short v) { head = (head + 1) % 4; "
     "slot = v;\n"
     "  return head; } task main() { short i; for (i = 0; i < 3; i++) r = push(buf[head], i + 1); }",
     {"buf[0] = 1", "buf[1] = 2", "buf[2] = 3", "buf[3] = 0", "r = 3"}},
    {"short a[4] = {10,20,30,40}; short k = 1; inline void inner(short &r) { k = 3; r = 5; }\n"
     "inline void outer(short &s) { inner(s); s += 1; } task main() { outer(a[k]); }",
     {"a[1] = 6", "a[3] = 40"}},
    {"short a[4] = {10,20,30,40}; short idx[2] = {1, 2}; short k; inline void bumpAt(short &r) { idx[0] = 3; "
     "r += 1; }\n"
     "task main() { bumpAt(a[idx[k]]); }",
     {"a[1] = 21", "a[3] = 40"}},
    {"short a[4] = {10,20,30,40}; short k = 1; inline void twoRefs(short &p, short &q) { k = 3; p = 1; q = "
     "2; }\n"
     "task main() { twoRefs(a[k], a[k + 1]); }",
     {"a[1] = 1", "a[2] = 2", "a[3] = 40"}},

    // An inline body with initialised locals of two widths, called with a short plus a long
    // element: both passes lay out the calling block's temporaries alike.
    {"long a[4]; short r; short b = 34; short i;\n"
     "inline short f(short q) { long v = 0; short w = 0; return 1; } task main() { r = f(b + a[i]); }",
     {"r = 1"}},
    {"long a[4] = {1, 2, 3, 4}; short r; short b = 34; short i = 2;\n"
     "inline short f(short q) { long v = q; byte c = 1; short w = q + c; return w + v; } task main() { r = "
     "f(b + a[i]); }",
     {"r = 75"}},
    // ... and without an inline function: a function returning a long made of short elements and
    // long members of struct elements at computed indexes.
    {"typedef struct { long l; byte c; } S; S st[4]; short g0 = 6, g1 = 2; short a[4] = {3, 1, 2, 0}; long "
     "r;\n"
     "long f3(short n) { return ((a[g1] ^ st[(g0 & 3)].c) - (a[a[g1] & 3] & st[a[g1] & 3].l)) + n; }\n"
     "task main() { st[2].c = 5; st[2].l = 70007; r = f3(1); }",
     {"r = 6"}},
    {"typedef struct { long l; byte c; short s; byte b; } S;\n"
     "S st[4]; short g0 = 4, g1 = 2; long g2 = 42582; byte g3 = 2; short a[4]; long la[4]; short r0; long "
     "r1; byte r2;\n"
     "void f1(byte &x, short v) { x = x + v; }\n"
     "void f2(byte &x, byte &y) { x += y; y = x - 1; }\n"
     "long f3(short n) { switch (n) { case 0: return ((st[g1].c ^ st[a[g1] & 3].c) - (a[1] ^ st[(g0 & "
     "3)].b));\n"
     "  case 1: return g3; } return ((a[g1] ^ st[(g0 & 3)].c) - (a[a[g1] & 3] & st[a[g1] & 3].l)); }\n"
     "task main() {\n"
     "  f1(st[(g0 & 3)].b, ((st[g1].l * st[a[g1] & 3].l) ^ (g2 & g0)));\n"
     "  st[(g1 + 1) % 4].b = (g2 ^ ((st[a[g1] & 3].s + a[g1]) - (st[(g0 & 3)].l * -287)));\n"
     "  f2(st[1].b, g3);\n"
     "  r0 = (((st[st[g1].b & 3].b | g2) & (-131 + st[(g1 + 1) % 4].l)) & ((st[1].b * g0) * (g0 | "
     "st[1].b)));\n"
     "  if ((g0 + (-299 + g2)) > ((37 ^ la[1]) * (g0 + g0))) la[a[g1] & 3] = ((st[(g0 & 3)].l & g2) - g0);\n"
     "  else la[a[g1] & 3] = a[g1];\n"
     "  la[st[g1].b & 3] = f3(1);\n"
     "}",
     {"st[0].b = 4", "st[1].b = 2", "st[3].b = 86", "g3 = 1", "la[0] = 1", "r0 = 16"}},
};

void PrintTo(const StudentCase& c, std::ostream* pStream) {
    *pStream << c.pszProgram;
}

class StudentProgramsTest : public ProgramRunnerFixture, public ::testing::WithParamInterface<StudentCase> {};

TEST_P(StudentProgramsTest, GiveTheValuesOfCAtTheDefaultSettings) {
    const StudentCase& c = GetParam();
    const struct {
        const char* pszName;
        int nType;
    } kPlatforms[] = {{"RCX", PLATFORM_RCX}, {"NXT", PLATFORM_NXT}, {"TETRIX", PLATFORM_TETRIX}};
    for (const auto& platform : kPlatforms)
        for (int nAll : {0, 1}) {
            theSettings.PlatformType = platform.nType;
            // The optimisations off or all on; the bounds check stays as the defaults have it.
            COptimizationFlags flags = {nAll, nAll, nAll, nAll, nAll, nAll, nAll, nAll, 1};
            PutOptimizationFlags(theSettings, flags);
            const std::string strWhere =
                std::string(platform.pszName) + (nAll ? ", all on\n" : ", all off\n") + c.pszProgram;
            ASSERT_TRUE(CompileAndRun(c.pszProgram, optDefaults)) << strWhere << DescribeMessages();
            for (const MessageRow& row : Messages())
                EXPECT_LT(row.nSeverity, 4) << row << " on " << strWhere;
            ASSERT_EQ(strFault, "") << strWhere;
            const std::vector<std::string> globals = DescribeGlobals(*pVm);
            for (const char* pszLine : c.expected)
                EXPECT_NE(std::find(globals.begin(), globals.end(), pszLine), globals.end())
                    << pszLine << " on " << strWhere;
        }
}

INSTANTIATE_TEST_SUITE_P(Students, StudentProgramsTest, ::testing::ValuesIn(kStudentCases));

} // namespace
