11#define A10(x)A9()A11()()()
#define A8(x)x x
A8(()A10()()()
#define A11(x)()()
#define A x)