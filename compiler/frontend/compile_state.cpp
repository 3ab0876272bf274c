// The compile object every module reaches through TheCompilation(); it is made and reset in
// compile_reset.cpp, above the modules whose state it holds.
#include "compiler/frontend/compile_state.h"

CCompilation* g_pCompilation = nullptr;
