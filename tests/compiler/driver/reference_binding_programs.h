// The family rfBindingThroughInlines of the generated programs, and its shapes one by one for the
// table of every binding (reference_binding_programs.cpp).
#pragma once
#include "tests/compiler/driver/reference_programs.h"

#include <cstdint>

// The family rfBindingThroughInlines: a function (inline or ordinary, by value or by reference)
// given a place whose variables its body, a callee or another reference argument changes, the
// place's index reached through nDepth enclosing inline functions' reference parameters.
enum eBindingParameter { bpValue, bpReference, bpOrdinaryValue, bpOrdinaryReference, bpCount };
enum eBindingChange { bcBody, bcCallee, bcAnotherArgument, bcCount };
struct BindingShape {
    int nParameter = bpValue;
    // Of BindingPlaceCount(): a variable, an element at a constant, a variable or an element's
    // index, a member, a member of an element, a two-dimensional element; the last ones pass an
    // element on whole.
    int nPlace = 0;
    int nChange = bcBody;
    int nDepth = 0; // 0 to 3
    bool bInlineCallee = false;
};
int BindingPlaceCount();
// One shape, called twice from binding(); and the seed's own (random values and calls).
StudentPart GenerateBindingShape(const BindingShape& shape);
StudentPart GenerateBindingPart(uint32_t nSeed, bool bRcx);
