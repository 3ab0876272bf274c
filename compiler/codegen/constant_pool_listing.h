// The constant pool in the assembly listing.
#pragma once

class CCodeSegment;

// Pass 2: the pool as listing comments appended to the segment's code.
void ListConstantPool(CCodeSegment& segment);
