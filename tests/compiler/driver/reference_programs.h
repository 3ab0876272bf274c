// Random programs in the common ground of the robot language and C, for a reference that does not
// share the compiler's reading: each program comes as robot text and as C text for the host C
// compiler (exact-width types, wrapping arithmetic), and both print every global as
// "name = value" (array elements and struct members one a line) in the same order.
//
// The C text spells out the robot's integer rules where C's differ: every intermediate result is
// cut to the width the robot computes it in (short unless a long takes part), a byte holds a signed
// 8-bit value, what the compiler folds is folded alike (a conditional whose condition is constant
// is the constant it selects, a zero drops out of a sum and makes a product the constant 0), and
// the generator never divides by zero or by a negative number, never shifts by the width or more
// and never lets the order of evaluation matter (functions used as values write no global; the one
// variable changed inside expressions, h0, is read nowhere else).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Families of constructs, which a run may leave out one by one (a number of these bits): each
// once hid faults of its own, and the always-on test takes them all.
enum eReferenceFeature : unsigned {
    rfSwitchOnComputedValue = 1u << 0, // switch (x + 1)
    rfPostfixValue = 1u << 1,          // the value of x++ inside an expression
    rfInlineFunctions = 1u << 2,       // inline functions with parameters
    rfSelfAssignment = 1u << 3,        // x = (x), x = x >> 0, x = a[1] + (x)
    rfElementInCommutative = 1u << 4,  // g + a[i & 7], a[i & 7] - 100000: an element at a computed
                                       // index with a commutative operator or a long partner
    rfWideValues = 1u << 5,            // short arithmetic into a long target, a short value
                                       // with a long constant
    rfAll = ~0u,
};

struct ReferenceProgram {
    std::string strRobot; // the robot program
    std::string strC;     // a C translation unit defining "void <entry>(void)" that prints the globals
    // The C text's file-scope names but the entry's, which a unit of several programs renames.
    std::vector<std::string> names;
};

// The program of a seed for the RCX (bRcx) or the NXT. strEntry names the C function.
ReferenceProgram GenerateReferenceProgram(uint32_t nSeed, bool bRcx, unsigned nFeatures,
                                          const std::string& strEntry);
