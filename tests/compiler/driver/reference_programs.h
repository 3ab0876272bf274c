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
    // The families below came later; with them all off a seed makes the program it made before.
    rfUnsignedBytes = 1u << 6,        // unsigned byte variables, elements, members and parameters
    rfTypedefs = 1u << 7,             // typedef names (and a typedef of a typedef) of every type
    rfStructs = 1u << 8,              // an array of structs, members of every width and a byte-array
                                      // member
    rfWrittenParameters = 1u << 9,    // parameters (inline ones too) written by every assignment
                                      // operator
    rfComputedIndexes = 1u << 10,     // indexes from longs, members and elements (an element used as
                                      // an index of another)
    rfCasts = 1u << 11,               // casts of sub-expressions to every type, narrower and wider
    rfOptimiserShapes = 1u << 12,     // statements the optimiser changes: stores made dead, constant
                                      // conditions, arithmetic that changes nothing, values through
                                      // a local
    rfMixedDivisors = 1u << 13,       // divisors of every width, remainders into bytes of either
                                      // signedness
    rfStructCopies = 1u << 14,        // with rfStructs: whole structs assigned (globals, elements, a
                                      // local)
    rfByteReturns = 1u << 15,         // functions that return a byte or (with rfUnsignedBytes) an
                                      // unsigned byte
    rfWideSwitches = 1u << 16,        // switches on a variable of every width, cases at the ends of its
                                      // range and (on a long) beyond a word: 65536 apart, equal in
                                      // the low word
    rfByteNegation = 1u << 17,        // bytes of either signedness negated and complemented (a
                                      // byte's lowest value negated)
    rfConstantCasts = 1u << 18,       // with rfCasts: casts of constants too, (byte) 200,
                                      // (unsigned byte) (-1), to each type and its typedefs
    rfReferenceParameters = 1u << 19, // void functions (inline ones too) with a reference
                                      // parameter of any width, given variables, elements and
                                      // members declared with another spelling of the type
    rfByteComparisons = 1u << 20,     // two bytes of one signedness compared as they stand
                                      // (variables, elements, members), not widened by arithmetic
    // With either of the two below, pieces as students write them (student(), run last by task
    // main), compiled with the bounds check on as the default settings have it:
    rfStudentGuards = 1u << 21, // guards before an element or a division, calls and changes on
                                // the right of && and ||: an insertion sort, a linear search
    rfStudentPlaces = 1u << 22, // a ring buffer through reference parameters whose index the
                                // body, a callee or another argument moves; an element used
                                // unmasked as another's index; inline bodies with initialised
                                // locals of several widths given a long element
    rfStudentPrograms = rfStudentGuards | rfStudentPlaces,
    // Pieces of their own, run by task main after student() (reference_divisor_programs.cpp,
    // reference_loop_programs.cpp):
    rfDivisors = 1u << 23,              // "/=", "%=", "x = x / d" and "x = x % d" into every width by calls
                                        // of ordinary and inline functions of every width, casts,
                                        // conditionals and elements, negative and positive
    rfReferenceLoops = 1u << 24,        // for, while and do-while loops over a reference parameter bound
                                        // to a global, an element or a member, from starts that do not
                                        // fit it too
    rfBindingThroughInlines = 1u << 25, // a place (or its index) passed on through enclosing inline
                                        // functions' reference parameters to a function whose body,
                                        // callee or other argument changes it (binding(), before main)
    rfGuardedDivisions = 1u << 26,      // divisions guarded against a divisor whose value is known at
                                        // the guard, often 0: guards(), run last by task main
    rfFirstFamilies = (1u << 6) - 1,
    rfAll = ~0u,
};

struct ReferenceProgram {
    std::string strRobot; // the robot program
    std::string strC;     // a C translation unit defining "void <entry>(void)" that prints the globals
    // The C text's file-scope names but the entry's, which a unit of several programs renames.
    std::vector<std::string> names;
};

// The widths of the later pieces' places (rfDivisors, rfReferenceLoops): byte, unsigned byte,
// short, long; each one's type in both spellings, and a value as a variable of the width holds it.
enum ePieceWidth { pwByte = 0, pwUByte, pwShort, pwLong };
extern const char* const kPieceRobotTypes[4];
extern const char* const kPieceCTypes[4];
int32_t HeldInWidth(int nWidth, int64_t v);

// The program of a seed for the RCX (bRcx) or the NXT and TETRIX. strEntry names the C function.
ReferenceProgram GenerateReferenceProgram(uint32_t nSeed, bool bRcx, unsigned nFeatures,
                                          const std::string& strEntry);

// The student pieces of a program (rfStudentGuards, rfStudentPlaces as nFeatures has them), both
// spellings: globals, helpers and a
// function student() that runs them, to stand before task main (which calls student() last);
// the C lines that print the globals, in declaration order; the C text's file-scope names.
struct StudentPart {
    std::string strRobot, strC, strPrints;
    std::vector<std::string> names;
};
StudentPart GenerateStudentPart(uint32_t nSeed, bool bRcx, unsigned nFeatures);
// The pieces of rfDivisors (divisors()) and rfReferenceLoops (refloops()), each an inline
// function, with at most nOrdinary ordinary functions of their own; bSmall where the rest leaves
// little variable memory.
StudentPart GenerateDivisorPart(uint32_t nSeed, bool bSmall, int nOrdinary);
StudentPart GenerateReferenceLoopPart(uint32_t nSeed, bool bSmall, int nOrdinary);
// The guarded divisions of rfGuardedDivisions, as a StudentPart whose function is guards().
StudentPart GenerateGuardPart(uint32_t nSeed, bool bRcx);
