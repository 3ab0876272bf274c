// The byte-code interpreter. Decoding follows the operand layouts of the arithmetic opcodes
// (one table row per opcode block: layout, width and operation), the 10-byte test-and-branch
// with its displacement counted from the target field, and the sign-and-magnitude branches.
// Variable memory keeps the robot's byte order: word n at byte 2n, a long or float over two words;
// on the RCX high byte first (its processor is big-endian), on the NXT low byte first.
#include "tests/sim/bytecode_vm.h"

#include <cstring>

namespace {

// Operand layouts after the opcode byte (D destination, S source; w 16-bit value, b its low
// byte only, t a source-type byte; hl a 16-bit immediate high byte first, C4 32 bits).
enum eLayout {
    // The first enumerator, so a value-initialised ArithForm holds it. LayoutLength gives it 0 and
    // Execute rejects it.
    layUnknown,
    layDSw,     // Dt Dlo Dhi St Slo Shi
    layDbSw,    // Dt Dlo St Slo Shi
    layDbSb,    // Dt Dlo Slo             (source an immediate byte)
    layDwShl,   // Dt Dlo Dhi Shi Slo     (source an immediate of 16 bits)
    layDwC4,    // Dt Dlo Dhi C3 C2 C1 C0 (source an immediate of 32 bits)
    layGbSb,    // Dlo Slo                (destination a global word)
    layGbShl,   // Dlo Shi Slo
    layGbStSb,  // Dlo St Slo
    layDStSb,   // Dt Dlo St Slo
    layDwSsb,   // Dt Dlo Dhi Slo         (a signed immediate byte)
    layDStShl,  // Dt Dlo Shi Slo
    laySpecial, // Dt Dlo Dhi St Slo Shi Sub
};

enum eOperation {
    opAssign,
    opAdd,
    opSubtract,
    opMultiply,
    opDivide,
    opAnd,
    opOr,
    opComplement,
    opModulo,
    opConvert, // "=" from another data type
};

// The order matters: Execute computes 0, 1 or 2 from the sub-code of a special operation and uses
// it directly as byte, short or long. The same values serve as nDataType in the read and write
// functions.
enum eWidth { wByte = 0, wShort = 1, wLong = 2, wFloat = 3 };

// The decoded shape of an arithmetic opcode. nWidth is the width of the destination; a conversion
// reads its source at another width, which Execute derives from the opcode.
struct ArithForm {
    eLayout layout;
    int nWidth;
    int nOperation;
};

// The operation of position k in a block of eight.
int BlockOperation(int k) {
    // The table order is the opcode order inside each block: 0x0B is position 3 of the block at
    // 0x08 and so divides.
    static const int kOps[8] = {opAdd, opSubtract, opMultiply, opDivide, opAnd, opOr, opComplement, opModulo};
    return kOps[k & 7];
}

// Looks in the blocks of eight, then the shorter ranges, then the single opcodes. The ranges do
// not overlap, so their order has no effect. An opcode found here does not reach the switch in
// Execute, so a new entry must not use a code handled there. On false, form is left as it was.
bool DecodeArith(int op, ArithForm& form) {
    struct Block {
        int nFirst;
        eLayout layout;
        int nWidth;
    };
    // Blocks of eight opcodes, one operation each in block order.
    static const Block kBlocks[] = {
        {0x08, layDSw, wShort},    {0xF8, layDSw, wShort},    {0xB8, layDStSb, wShort},
        {0xC8, layGbStSb, wShort}, {0xD8, layDStShl, wShort}, {0x58, layGbShl, wShort},
        {0x18, layDSw, wLong},     {0x68, layDwC4, wLong},
    };
    for (const Block& b : kBlocks) {
        if (op >= b.nFirst && op < b.nFirst + 8) {
            form = {b.layout, b.nWidth, BlockOperation(op - b.nFirst)};
            return true;
        }
    }
    // Only four opcodes here: 0x34 and 0x37 are test-and-branch instructions and 0x36 is an
    // assignment from the table below.
    if (op >= 0x30 && op <= 0x33) {
        form = {layDSw, wByte, BlockOperation(op - 0x30)};
        return true;
    }
    if (op >= 0x48 && op <= 0x4F) {
        form = {layDSw, wByte, BlockOperation(op - 0x48)};
        return true;
    }
    // Floats have just the four basic operations. Execute relies on this, treating a float
    // operation that is not a conversion, add, subtract or multiply as a divide.
    if (op >= 0x38 && op <= 0x3B) {
        form = {layDSw, wFloat, BlockOperation(op - 0x38)};
        return true;
    }
    struct Single {
        int nOpcode;
        eLayout layout;
        int nWidth;
        int nOperation;
    };
    static const Single kSingles[] = {
        {0x05, layDbSw, wShort, opAssign},    {0x11, layDbSb, wShort, opAssign},
        {0x2B, layGbSb, wShort, opAssign},    {0x2C, layGbShl, wShort, opAssign},
        {0x2D, layGbStSb, wShort, opAssign},  {0x36, layDStSb, wShort, opAssign},
        {0xD3, layDSw, wShort, opAssign},     {0xA7, layDSw, wShort, opConvert},
        {0xAB, layDSw, wShort, opConvert},    {0xAE, layDSw, wShort, opConvert},
        {0xAF, layDSw, wShort, opConvert},    {0x9A, layDSw, wByte, opAssign},
        {0x26, layDSw, wLong, opAssign},      {0x28, layDwShl, wLong, opAssign},
        {0x29, layDwC4, wLong, opAssign},     {0x76, layDwSsb, wLong, opAssign},
        {0x8C, layDSw, wLong, opConvert},     {0x8D, layDSw, wLong, opConvert},
        {0xAC, layDSw, wFloat, opConvert},    {0xAD, layDSw, wFloat, opConvert},
        {0xE7, laySpecial, wShort, opAssign},
    };
    for (const Single& s : kSingles) {
        if (s.nOpcode == op) {
            form = {s.layout, s.nWidth, s.nOperation};
            return true;
        }
    }
    return false;
}

// Length of the whole instruction, opcode byte included. Execute uses it both to check that the
// code is long enough and to move the program counter, so it must agree with the byte positions
// read there.
int LayoutLength(eLayout layout) {
    switch (layout) {
    case layDSw:
        return 7;
    case layDbSw:
    case layDStShl:
    case layDwSsb:
    case layDStSb:
        // Only layDbSw carries a full source operand of three bytes after its two destination
        // bytes, which makes 6; the other three need 5.
        return layout == layDbSw ? 6 : 5;
    case layDbSb:
    case layGbShl:
    case layGbStSb:
        return 4;
    case layDwShl:
        return 6;
    case layDwC4:
        return 8;
    case layGbSb:
        return 3;
    case laySpecial:
        return 8;
    default:
        return 0;
    }
}

// Joins two bytes into a signed word: 0xFE and 0xFF give -2. Callers with a field that stands high
// byte first pass the later byte as lo.
int32_t Signed16(int lo, int hi) {
    return static_cast<int16_t>(static_cast<uint16_t>(lo | (hi << 8)));
}

// Cuts a 64-bit result down to the destination width. Bytes come out unsigned, shorts and longs
// signed: 300 becomes 44 as a byte, 40000 becomes -25536 as a short.
int32_t WrapWidth(int nWidth, int64_t v) {
    switch (nWidth) {
    case wByte:
        return static_cast<int32_t>(static_cast<uint64_t>(v) & 0xFF);
    case wShort:
        return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(v) & 0xFFFF));
    default:
        return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v) & 0xFFFFFFFFu));
    }
}

// Truncation toward zero, saturating at the 32-bit range; not-a-number gives 0.
int32_t FloatToInteger(float f) {
    // Only not-a-number differs from itself.
    if (!(f == f)) {
        return 0;
    }
    // As a float this constant rounds up to 2^31, so what passes both tests fits in 32 bits. The
    // cast below would be undefined for a value outside that range.
    if (f >= 2147483647.0f) {
        return 2147483647;
    }
    if (f <= -2147483648.0f) {
        // Written as a difference because 2147483648 does not fit an int before the minus sign is
        // applied.
        return -2147483647 - 1;
    }
    return static_cast<int32_t>(f);
}

// Types that must not be handed to the robot's devices. Address resolves most of them; 59, 61, 6
// and 7 have no case there, so reading or writing through them fails.
bool IsIndirect(int t) {
    return t == 44 || (t >= 46 && t <= 48) || (t >= 58 && t <= 62) || t == 6 || t == 7;
}

// Shows the low byte as two digits, enough for an opcode or a sub-code.
std::string Hex(int n) {
    static const char* kDigits = "0123456789ABCDEF";
    std::string s = "0x";
    s += kDigits[(n >> 4) & 15];
    s += kDigits[n & 15];
    return s;
}

} // namespace

// The task, subroutine and state tables get their full length here, so an index checked against
// the matching kMax constant is valid in them.
CBytecodeVm::CBytecodeVm(int nVariableBytes)
    : memory(static_cast<size_t>(nVariableBytes), 0), tasks(kMaxTasks), subroutines(kMaxSubroutines),
      taskStates(kMaxTasks) {}

// Replaces the code and nothing else: the task keeps its state and program counter until
// StartTask. A number out of range is ignored.
void CBytecodeVm::LoadTask(int nTask, std::vector<uint8_t> code) {
    if (nTask >= 0 && nTask < kMaxTasks) {
        tasks[static_cast<size_t>(nTask)] = std::move(code);
    }
}

// An empty vector counts as "not loaded", and a call to such a subroutine faults.
void CBytecodeVm::LoadSubroutine(int nSubroutine, std::vector<uint8_t> code) {
    if (nSubroutine >= 0 && nSubroutine < kMaxSubroutines) {
        subroutines[static_cast<size_t>(nSubroutine)] = std::move(code);
    }
}

void CBytecodeVm::ClearVariables() {
    std::fill(memory.begin(), memory.end(), 0);
    nReturnValue = 0;
}

// Starts a task from fresh state, also when it is already running: calls, fault text and program
// counter of the earlier run are gone. A task without code goes straight to tsStopped.
void CBytecodeVm::StartTask(int nTask) {
    if (nTask < 0 || nTask >= kMaxTasks) {
        return;
    }
    Task& t = taskStates[static_cast<size_t>(nTask)];
    t = Task{};
    // The wake time lives in the robot, not in Task, so it has to be cleared separately; otherwise
    // a wait from the earlier run would delay the new one.
    robot.anWakeMicros[nTask] = 0;
    t.nState = tasks[static_cast<size_t>(nTask)].empty() ? tsStopped : tsRunning;
}

int CBytecodeVm::GetTaskState(int nTask) const {
    return nTask >= 0 && nTask < kMaxTasks ? taskStates[static_cast<size_t>(nTask)].nState : tsIdle;
}

int CBytecodeVm::GetProgramCounter(int nTask) const {
    return nTask >= 0 && nTask < kMaxTasks ? taskStates[static_cast<size_t>(nTask)].frame.nPc : -1;
}

// A negative result stands for the task's own code as well as for a task number out of range.
int CBytecodeVm::GetCurrentCode(int nTask) const {
    return nTask >= 0 && nTask < kMaxTasks ? taskStates[static_cast<size_t>(nTask)].frame.nCode : -1;
}

int CBytecodeVm::GetCallDepth(int nTask) const {
    return nTask >= 0 && nTask < kMaxTasks
               ? static_cast<int>(taskStates[static_cast<size_t>(nTask)].calls.size())
               : 0;
}

// Touches running tasks only, so a faulted task keeps its state and its fault text.
void CBytecodeVm::StopTask(int nTask) {
    if (nTask >= 0 && nTask < kMaxTasks && taskStates[static_cast<size_t>(nTask)].nState == tsRunning) {
        taskStates[static_cast<size_t>(nTask)].nState = tsStopped;
    }
}

// Goes on at the stored program counter. After a failed bounds check that is the next instruction,
// because the counter moved before the fault; after a bad call it is the same call again.
void CBytecodeVm::ResumeFaultedTask(int nTask) {
    if (nTask >= 0 && nTask < kMaxTasks && taskStates[static_cast<size_t>(nTask)].nState == tsFaulted) {
        taskStates[static_cast<size_t>(nTask)].nState = tsRunning;
        taskStates[static_cast<size_t>(nTask)].strFault.clear();
    }
}

void CBytecodeVm::SetTaskHeld(int nTask, bool bHeld) {
    if (nTask >= 0 && nTask < kMaxTasks) {
        taskStates[static_cast<size_t>(nTask)].bHeld = bHeld;
    }
}

// A task whose wake time equals the clock is due and no longer waits.
bool CBytecodeVm::IsWaiting(int nTask) const {
    return nTask >= 0 && nTask < CSimRobot::kTasks && robot.anWakeMicros[nTask] > robot.nClockMicros;
}

// Moves the counter within the code the task is in, task or subroutine; the call stack stays. The
// address is not checked here, but Step faults when it lies outside the code.
void CBytecodeVm::SetProgramCounter(int nTask, int nAddress) {
    if (nTask >= 0 && nTask < kMaxTasks) {
        taskStates[static_cast<size_t>(nTask)].frame.nPc = nAddress;
    }
}

const std::vector<uint8_t>& CBytecodeVm::GetTaskCode(int nTask) const {
    // A static, so that the returned reference stays valid for a number out of range.
    static const std::vector<uint8_t> kNone;
    return nTask >= 0 && nTask < kMaxTasks ? tasks[static_cast<size_t>(nTask)] : kNone;
}

const std::vector<uint8_t>& CBytecodeVm::GetSubroutineCode(int nSubroutine) const {
    static const std::vector<uint8_t> kNone;
    return nSubroutine >= 0 && nSubroutine < kMaxSubroutines ? subroutines[static_cast<size_t>(nSubroutine)]
                                                             : kNone;
}

const std::string& CBytecodeVm::GetFault(int nTask) const {
    static const std::string kNone;
    return nTask >= 0 && nTask < kMaxTasks ? taskStates[static_cast<size_t>(nTask)].strFault : kNone;
}

// Reports the lowest-numbered task with a fault text, or an empty string when there is none.
std::string CBytecodeVm::GetAnyFault() const {
    for (int i = 0; i < kMaxTasks; ++i) {
        if (!taskStates[static_cast<size_t>(i)].strFault.empty()) {
            return "task " + std::to_string(i) + ": " + taskStates[static_cast<size_t>(i)].strFault;
        }
    }
    return "";
}

// Stops the task and records why, as in "bad instruction at 12 of subroutine 3". nTask must be
// valid. The state change also tells Step that a specific message exists.
void CBytecodeVm::Fault(int nTask, const std::string& strText) {
    Task& t = taskStates[static_cast<size_t>(nTask)];
    t.nState = tsFaulted;
    // The robot names the instruction that faulted, not the one it would have run next.
    t.strFault = strText + " at " + std::to_string(t.instruction.nPc) +
                 (t.instruction.nCode >= 0 ? " of subroutine " + std::to_string(t.instruction.nCode) : "");
}

// A negative nCode selects the task's own code. Null means a subroutine number beyond the table,
// which Step turns into a fault.
const std::vector<uint8_t>* CBytecodeVm::CodeOf(int nTask, const Frame& frame) const {
    if (frame.nCode < 0) {
        return &tasks[static_cast<size_t>(nTask)];
    }
    return frame.nCode < kMaxSubroutines ? &subroutines[static_cast<size_t>(frame.nCode)] : nullptr;
}

// Round robin: each running task gets one step per round, in task order. Returns true when no task
// is running any more and false when the limit came first.
bool CBytecodeVm::Run(int nMaxSteps) {
    for (int n = 0; n < nMaxSteps;) {
        bool bAny = false;
        for (int i = 0; i < kMaxTasks && n < nMaxSteps; ++i) {
            if (taskStates[static_cast<size_t>(i)].nState == tsRunning) {
                Step(i);
                bAny = true;
                // A step in which the task merely waits counts too, so waiting tasks cannot keep
                // the loop going past nMaxSteps.
                ++n;
            }
        }
        if (!bAny) {
            return true;
        }
    }
    // The limit is used up, but its last step may also have ended the last task.
    for (const Task& t : taskStates) {
        if (t.nState == tsRunning) {
            return false;
        }
    }
    return true;
}

// Runs one instruction of a task. The result says whether the task is still running, so a fault, a
// return from the outermost level and a stop all give false.
bool CBytecodeVm::Step(int nTask) {
    if (nTask < 0 || nTask >= kMaxTasks || taskStates[static_cast<size_t>(nTask)].nState != tsRunning) {
        return false;
    }
    Task& t = taskStates[static_cast<size_t>(nTask)];
    // Execute moves t.frame, often before a fault is found. This copy lets Fault name the
    // instruction that caused it.
    t.instruction = t.frame;
    const std::vector<uint8_t>* pCode = CodeOf(nTask, t.frame);
    if (!pCode || t.frame.nPc < 0 || t.frame.nPc >= static_cast<int>(pCode->size())) {
        // Running off the end of a task ends it, as a return would.
        if (pCode && t.frame.nPc == static_cast<int>(pCode->size()) && t.frame.nCode < 0) {
            t.nState = tsStopped;
        } else {
            Fault(nTask, "program counter outside the code");
        }
        return false;
    }
    // A waiting task keeps its program counter, so the same instruction is tried at the next step,
    // and nSteps does not count it.
    if (Waits(nTask)) {
        return true;
    }
    ++nSteps;
    nCurrentTask = nTask;
    // Execute may already have called Fault with a better text. The state is then no longer
    // tsRunning and the general message is not put over it.
    if (!Execute(nTask, *pCode) && t.nState == tsRunning) {
        Fault(nTask, "bad instruction");
    }
    return t.nState == tsRunning;
}

// ---- operands -----------------------------------------------------------------------------------

uint32_t CBytecodeVm::LoadMemory(int nByte, int nSize) const {
    uint32_t u = 0;
    for (int i = 0; i < nSize; ++i) {
        const int nShift = 8 * (bBigEndian ? nSize - 1 - i : i);
        u |= uint32_t(memory[static_cast<size_t>(nByte + i)]) << nShift;
    }
    return u;
}

// The mirror of LoadMemory. Only the low nSize bytes of u are stored, so a narrow write drops the
// upper ones.
void CBytecodeVm::StoreMemory(int nByte, int nSize, uint32_t u) {
    for (int i = 0; i < nSize; ++i) {
        const int nShift = 8 * (bBigEndian ? nSize - 1 - i : i);
        memory[static_cast<size_t>(nByte + i)] = static_cast<uint8_t>(u >> nShift);
    }
}

// Turns an operand into a byte address in variable memory. False means that the type names no
// memory cell or that the access would leave memory; nByte is then not usable. bCellStart asks for
// the start of the cell, whatever the width.
bool CBytecodeVm::Address(const Operand& op, int nDataType, int& nByte, bool bCellStart) const {
    int nSize = nDataType == wByte ? 1 : (nDataType == wShort ? 2 : 4);
    // The run-time word that holds an index or a RAM address (a byte address here).
    auto word = [&](int nWord, int32_t& nOut) {
        const int nAt = 2 * (nWord & 0xFFFF);
        if (nAt + 2 > static_cast<int>(memory.size()))
            return false;
        // The word is read as signed, so an index can be negative. The pointer cases mask it again
        // to get an address of 0 to 65535.
        nOut = static_cast<int16_t>(LoadMemory(nAt, 2));
        return true;
    };
    // The element types and type 62 pack two numbers into the operand: the low byte is the word
    // that holds the index or pointer, the high byte the base or offset.
    const int nHigh = (op.nValue >> 8) & 0xFF;
    int32_t nWord = 0;
    switch (op.nType) {
    case 43:
        nByte = 2 * (op.nValue & 0xFFFF);
        break;
    case 45:
    case 52:
        nByte = op.nValue & 0xFFFF;
        // A byte cell takes one byte however wide the requested data type is, which keeps the last
        // byte of memory reachable.
        nSize = 1;
        break;
    case 44: // the word holds the address
    case 58:
        if (!word(op.nValue, nWord))
            return false;
        nByte = nWord & 0xFFFF;
        break;
    case 62: // pointer word in the low byte, byte offset in the high byte
        if (!word(op.nValue & 0xFF, nWord))
            return false;
        // With the operand 0x0305 the pointer comes from word 5 and 3 bytes are added to it.
        nByte = (nWord & 0xFFFF) + nHigh;
        break;
    case 46: // byte element: base byte address, index word counting bytes
    case 60:
        if (!word(op.nValue & 0xFF, nWord))
            return false;
        nByte = nHigh + nWord;
        nSize = 1;
        break;
    case 47: // word element: base word, index word counting words
        if (!word(op.nValue & 0xFF, nWord))
            return false;
        // With the operand 0x0A04 and 3 in word 4, the element is word 10 + 3, at byte 26.
        nByte = 2 * (nHigh + nWord);
        break;
    case 48: // long element: base word, index word counting longs
        if (!word(op.nValue & 0xFF, nWord))
            return false;
        // The base still counts words while the index counts longs: operand 0x0A04 with 3 in word
        // 4 gives 20 + 12 = byte 32.
        nByte = 2 * nHigh + 4 * nWord;
        break;
    default:
        return false;
    }
    // A narrower access to a word or long cell takes its low part, which a big-endian memory
    // keeps at the cell's end (a pointer names the byte itself).
    if (bBigEndian && !bCellStart && nSize < 4 && (op.nType == 43 || op.nType == 47 || op.nType == 48)) {
        // Examples: a byte access to a word moves 1 on, a byte access to a long element 3, a short
        // access to a long element 2.
        const int nCell = op.nType == 48 ? 4 : 2;
        if (nSize < nCell)
            nByte += nCell - nSize;
    }
    // Tests both ends, since a negative index can lead below 0, and includes the full width of the
    // access.
    return nByte >= 0 && nByte + nSize <= static_cast<int>(memory.size());
}

// Reads an operand as an integer of the given type. For wFloat, nOut gets the bit pattern of the
// float, not its numeric value. ReadFloatValue calls back with wLong or wShort, so the two do not
// recurse without end.
bool CBytecodeVm::ReadValue(const Operand& op, int nDataType, int32_t& nOut) const {
    if (nDataType == wFloat) {
        float f = 0;
        if (!ReadFloatValue(op, f)) {
            return false;
        }
        std::memcpy(&nOut, &f, sizeof nOut);
        return true;
    }
    int nByte = 0;
    switch (op.nType) {
    case 2:
        // An immediate is passed on as decoded and is not narrowed to nDataType.
        nOut = op.nValue;
        return true;
    case 45:
    case 52:
    case 46:
    case 60:
        if (!Address(op, wByte, nByte)) {
            return false;
        }
        // Types 45 and 46 are signed bytes, 52 and 60 unsigned: the byte 0xFF reads as -1 or as
        // 255.
        nOut = op.nType == 45 || op.nType == 46 ? static_cast<int8_t>(memory[static_cast<size_t>(nByte)])
                                                : memory[static_cast<size_t>(nByte)];
        return true;
    case 43:
    case 44:
    case 47:
    case 48:
    case 58:
    case 62: {
        if (!Address(op, nDataType, nByte)) {
            return false;
        }
        if (nDataType == wByte) {
            // A byte taken from a word or long cell is unsigned, unlike the signed byte cells
            // above.
            nOut = memory[static_cast<size_t>(nByte)];
        } else if (nDataType == wShort) {
            nOut = static_cast<int16_t>(LoadMemory(nByte, 2));
        } else {
            nOut = static_cast<int32_t>(LoadMemory(nByte, 4));
        }
        return true;
    }
    case 50: {
        const int nSize = nDataType == wShort ? 2 : 4;
        const size_t nAt = static_cast<size_t>(op.nValue & 0xFFFF);
        // The value is a byte offset into the pool, and the whole constant has to fit. Constants
        // stand low byte first whatever bBigEndian says.
        if (nAt + static_cast<size_t>(nSize) > constantPool.size()) {
            return false;
        }
        const uint8_t* p = &constantPool[nAt];
        nOut = nSize == 2 ? Signed16(p[0], p[1])
                          : static_cast<int32_t>(p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24));
        return true;
    }
    case 51:
        // The return value is kept in 32 bits and narrowed here to the width the reader asks for.
        nOut = WrapWidth(nDataType, nReturnValue);
        return true;
    default:
        // Memory types without a case of their own fail here; whatever remains is read from the
        // robot's devices.
        if (IsIndirect(op.nType)) {
            return false;
        }
        return ReadDevice(op, nDataType, nOut);
    }
}

// The listed types hold or point at 32 bits, which are taken as a float's bit pattern. Anything
// else is read as a short and converted, so an immediate 5 gives 5.0.
bool CBytecodeVm::ReadFloatValue(const Operand& op, float& fOut) const {
    if (op.nType == 43 || op.nType == 50 || op.nType == 44 || op.nType == 47 || op.nType == 48 ||
        op.nType == 58 || op.nType == 62) {
        int32_t nBits = 0;
        if (!ReadValue(op, wLong, nBits)) {
            return false;
        }
        std::memcpy(&fOut, &nBits, sizeof fOut);
        return true;
    }
    int32_t n = 0;
    if (!ReadValue(op, wShort, n)) {
        return false;
    }
    fOut = static_cast<float>(n);
    return true;
}

// Writes to the return value, a device or variable memory, depending on the type. Immediates and
// pool constants cannot be written and give false.
bool CBytecodeVm::WriteValue(const Operand& op, int nDataType, int32_t nNew) {
    int nByte = 0;
    if (op.nType == 51) {
        nReturnValue = nNew;
        return true;
    }
    if (op.nType == 2 || op.nType == 50 || op.nType == 6 || op.nType == 7) {
        return false;
    }
    const bool bByteCell = op.nType == 45 || op.nType == 52 || op.nType == 46 || op.nType == 60;
    if (op.nType != 43 && !bByteCell && !IsIndirect(op.nType)) {
        return WriteDevice(op, nDataType, nNew);
    }
    if (!Address(op, nDataType, nByte)) {
        return false;
    }
    // Byte cells store one byte even for a wider data type, matching the size that Address
    // checked.
    const int nSize = bByteCell || nDataType == wByte ? 1 : (nDataType == wShort ? 2 : 4);
    StoreMemory(nByte, nSize, static_cast<uint32_t>(nNew));
    return true;
}

// Goes through WriteValue as a bit pattern, so memory cells follow the same address checks and
// byte order as a long.
bool CBytecodeVm::WriteFloatValue(const Operand& op, float f) {
    int32_t nBits = 0;
    std::memcpy(&nBits, &f, sizeof nBits);
    return WriteValue(op, wFloat, nBits);
}

// The success flag is dropped, so a variable address outside memory simply reads as 0.
int32_t CBytecodeVm::ReadInteger(int nSourceType, int32_t nValue, int nDataType) const {
    int32_t n = 0;
    ReadValue({nSourceType, nValue}, nDataType, n);
    return n;
}

float CBytecodeVm::ReadFloat(int nSourceType, int32_t nValue) const {
    float f = 0;
    ReadFloatValue({nSourceType, nValue}, f);
    return f;
}

// A write that WriteValue refuses, such as one outside memory, leaves no trace for the caller.
void CBytecodeVm::WriteInteger(int nSourceType, int32_t nValue, int nDataType, int32_t nNew) {
    WriteValue({nSourceType, nValue}, nDataType, nNew);
}

// ---- instructions ---------------------------------------------------------------------------------

namespace {

// Computes in 64 bits so that the sum, difference or product of two 32-bit values cannot overflow;
// the caller wraps the result. Division truncates toward zero, so -7 / 2 is -3 and -7 % 2 is -1. A
// zero divisor gives 0 for both. The complement uses the source alone.
int64_t Integer(int nOperation, int64_t d, int64_t s, bool& bOk) {
    bOk = true;
    switch (nOperation) {
    case opAssign:
    case opConvert:
        return s;
    case opAdd:
        return d + s;
    case opSubtract:
        return d - s;
    case opMultiply:
        return d * s;
    case opDivide:
        return s == 0 ? 0 : d / s;
    case opModulo:
        return s == 0 ? 0 : d % s;
    case opAnd:
        return d & s;
    case opOr:
        return d | s;
    case opComplement:
        return ~s;
    default:
        bOk = false;
        return 0;
    }
}

} // namespace

// Decodes and runs the instruction at the program counter, and moves the counter itself. True
// means that it was dealt with, even if by a call of Fault; false makes Step raise "bad
// instruction".
bool CBytecodeVm::Execute(int nTask, const std::vector<uint8_t>& code) {
    Task& t = taskStates[static_cast<size_t>(nTask)];
    const int pc = t.frame.nPc;
    const int nSize = static_cast<int>(code.size());
    // Reads past the end give 0, so decoding cannot leave the vector. need() is the test for
    // whether the instruction is really complete.
    auto b = [&](int i) -> int { return pc + i < nSize ? code[static_cast<size_t>(pc + i)] : 0; };
    auto need = [&](int n) { return pc + n <= nSize; };
    const int op = b(0);

    ArithForm form{};
    if (DecodeArith(op, form)) {
        const int nLength = LayoutLength(form.layout);
        if (!need(nLength)) {
            return false;
        }
        Operand d{43, 0}, s{2, 0};
        int nSub = -1;
        switch (form.layout) {
        case layDSw:
            d = {b(1), b(2) | (b(3) << 8)};
            // An immediate source is sign-extended, so the bytes 02 FE FF mean -2. For other types
            // the 16 bits are an address or operand word and stay unsigned.
            s = {b(4), b(4) == 2 ? Signed16(b(5), b(6)) : (b(5) | (b(6) << 8))};
            break;
        case layDbSw:
            d = {b(1), b(2)};
            s = {b(3), b(3) == 2 ? Signed16(b(4), b(5)) : (b(4) | (b(5) << 8))};
            break;
        case layDbSb:
            d = {b(1), b(2)};
            // This immediate byte is unsigned: 0xFF is 255 here but -1 in layDwSsb.
            s = {2, b(3)};
            break;
        case layDwShl:
            d = {b(1), b(2) | (b(3) << 8)};
            // The arguments are swapped because this immediate stands high byte first.
            s = {2, Signed16(b(5), b(4))};
            break;
        case layDwC4:
            d = {b(1), b(2) | (b(3) << 8)};
            // The top byte is widened to unsigned before the shift, since moving a value above 127
            // up by 24 bits would overflow an int.
            s = {2, static_cast<int32_t>((uint32_t(b(4)) << 24) | (b(5) << 16) | (b(6) << 8) | b(7))};
            break;
        case layGbSb:
            d = {43, b(1)};
            s = {2, b(2)};
            break;
        case layGbShl:
            d = {43, b(1)};
            s = {2, Signed16(b(3), b(2))};
            break;
        case layGbStSb:
            d = {43, b(1)};
            // The source has a type byte but just one value byte, so it reaches words 0 to 255,
            // and an immediate is 0 to 255.
            s = {b(2), b(3)};
            break;
        case layDStSb:
            d = {b(1), b(2)};
            s = {b(3), b(4)};
            break;
        case layDwSsb:
            d = {b(1), b(2) | (b(3) << 8)};
            s = {2, static_cast<int8_t>(b(4))};
            break;
        case layDStShl:
            d = {b(1), b(2)};
            s = {2, Signed16(b(4), b(3))};
            break;
        case laySpecial:
            d = {b(1), b(2) | (b(3) << 8)};
            s = {b(4), b(4) == 2 ? Signed16(b(5), b(6)) : (b(5) | (b(6) << 8))};
            nSub = b(7);
            break;
        default:
            return false;
        }
        // The counter moves before the operands are read. Later faults still name this
        // instruction, because Fault uses the copy made in Step.
        t.frame.nPc = pc + nLength;
        int nWidth = form.nWidth;
        if (form.layout == laySpecial) {
            // xor, negate, shift left, shift right; by byte, short and long in turn.
            const int nGroup = nSub >= 0x0F && nSub <= 0x1A ? (nSub - 0x0F) / 3 : -1;
            // Groups by sub-code: 0x0F to 0x11 shift left, 0x12 to 0x14 shift right, 0x15 to 0x17
            // xor, 0x18 to 0x1A negate. The remainder is the width: 0x16 is 7 past 0x0F, so 7 / 3
            // = 2 picks xor and 7 % 3 = 1 picks short.
            nWidth = nSub >= 0x0F ? (nSub - 0x0F) % 3 : 0;
            if (nGroup < 0) {
                Fault(nTask, "unknown special operation " + Hex(nSub));
                return true;
            }
            int32_t dv = 0, sv = 0;
            // Both operands are read for each group, so a negation also needs a readable
            // destination although its old value is not used.
            if (!ReadValue(d, nWidth, dv) || !ReadValue(s, nWidth, sv)) {
                return false;
            }
            int64_t r = 0;
            switch (nGroup) {
            case 0:
                r = int64_t(dv) << (sv & 31);
                // The mask keeps the shift count within 0 to 31 whatever the source holds.
                break;
            case 1:
                r = int64_t(dv) >> (sv & 31);
                break;
            case 2:
                r = dv ^ sv;
                break;
            default:
                r = -int64_t(sv);
                break;
            }
            return WriteValue(d, nWidth, WrapWidth(nWidth, r));
        }
        if (form.nWidth == wFloat) {
            float dv = 0, sv = 0;
            if (!ReadFloatValue(d, dv)) {
                return false;
            }
            if (form.nOperation == opConvert) {
                int32_t n = 0;
                // A conversion to float reads a long for 0xAD and a short for 0xAC.
                if (!ReadValue(s, op == 0xAD ? wLong : wShort, n)) {
                    return false;
                }
                return WriteFloatValue(d, static_cast<float>(n));
            }
            if (!ReadFloatValue(s, sv)) {
                return false;
            }
            // The last branch is the divide, the one operation left for floats; a zero divisor
            // gives 0 as in the integer case.
            float r = form.nOperation == opAdd        ? dv + sv
                      : form.nOperation == opSubtract ? dv - sv
                      : form.nOperation == opMultiply ? dv * sv
                                                      : (sv == 0.0f ? 0.0f : dv / sv);
            return WriteFloatValue(d, r);
        }
        int nSourceWidth = nWidth;
        if (form.nOperation == opConvert) {
            // Source width by opcode: 0xA7 and 0xAB a byte, 0xAF a long, 0x8D a short, 0xAE and
            // 0x8C a float.
            nSourceWidth = op == 0xA7 || op == 0xAB
                               ? wByte
                               : (op == 0xAF || op == 0x8D ? (op == 0xAF ? wLong : wShort) : wFloat);
        }
        int32_t dv = 0, sv = 0;
        // The old value is read even for a plain assignment, so an unreadable destination makes
        // the instruction fail before anything is written.
        if (!ReadValue(d, nWidth, dv)) {
            return false;
        }
        if (nSourceWidth == wFloat) {
            float f = 0;
            if (!ReadFloatValue(s, f)) {
                return false;
            }
            // The float is first limited to 32 bits and then wrapped to the destination: 70000.0
            // stored in a short becomes 4464.
            sv = FloatToInteger(f);
        } else if (!ReadValue(s, nSourceWidth, sv)) {
            return false;
        }
        // Both opcodes convert from a byte, 0xAB signed and 0xA7 unsigned: 0xF0 becomes -16 or
        // 240.
        if (op == 0xAB) {
            sv = static_cast<int8_t>(sv & 0xFF);
        } else if (op == 0xA7) {
            sv &= 0xFF;
        }
        bool bOk = true;
        const int64_t r = Integer(form.nOperation, dv, sv, bOk);
        // The wrap happens after the 64-bit calculation, so 32767 + 1 in a short gives -32768.
        return bOk && WriteValue(d, nWidth, WrapWidth(nWidth, r));
    }

    switch (op) {
    case 0x00: // no operation
        t.frame.nPc = pc + 1;
        return true;
    case 0x7D: { // the destination gets the RAM address (the byte address) of the source
        if (!need(7)) {
            return false;
        }
        const Operand d{b(1), b(2) | (b(3) << 8)};
        const Operand s{b(4), b(5) | (b(6) << 8)};
        int nByte = 0;
        // Asks for the start of the cell. Without the last argument a byte access on a big-endian
        // robot would give the low byte, so word 5 would yield 11 and not 10.
        if (!Address(s, wByte, nByte, true)) {
            return false;
        }
        t.frame.nPc = pc + 7;
        return WriteValue(d, wShort, nByte);
    }
    case 0x27:   // branch, near
    case 0x72: { // branch, far
        const int nLow = b(1);
        const int nHigh = op == 0x72 ? b(2) : 0;
        // Bit 7 of the first byte is the sign, the rest is the magnitude, counted from the byte
        // after the opcode. The near bytes 27 85 (hex) go 5 back, to pc - 4; the far bytes 72 03
        // 01 go 131 on, to pc + 132.
        const int nMagnitude = (nLow & 0x7F) + 128 * nHigh;
        t.frame.nPc = pc + 1 + ((nLow & 0x80) ? -nMagnitude : nMagnitude);
        return true;
    }
    case 0x34:
    case 0x37:
    case 0x3D:
    case 0x3E:
    case 0x3F: {
        if (!need(10)) {
            return false;
        }
        const int nRelation = b(1);
        const Operand a{b(2), b(2) == 2 ? Signed16(b(3), b(4)) : (b(3) | (b(4) << 8))};
        const Operand c{b(5), b(5) == 2 ? Signed16(b(6), b(7)) : (b(6) | (b(7) << 8))};
        int nCompare = 0;
        if (op == 0x3F) {
            float x = 0, y = 0;
            if (!ReadFloatValue(a, x) || !ReadFloatValue(c, y)) {
                return false;
            }
            nCompare = x < y ? -1 : (x > y ? 1 : 0);
        } else {
            // Among the integer forms only 0x3D compares longs; the others compare shorts.
            const int nWidth = op == 0x3D ? wLong : wShort;
            int32_t x = 0, y = 0;
            if (!ReadValue(a, nWidth, x) || !ReadValue(c, nWidth, y)) {
                return false;
            }
            nCompare = x < y ? -1 : (x > y ? 1 : 0);
        }
        const bool bTaken = nRelation == 0   ? nCompare <= 0
                            : nRelation == 1 ? nCompare >= 0
                            : nRelation == 2 ? nCompare != 0
                                             : nCompare == 0;
        // The displacement counts from its own field at byte 8, so +2 lands on the next
        // instruction and -8 repeats this one.
        t.frame.nPc = bTaken ? pc + 8 + Signed16(b(8), b(9)) : pc + 10;
        // The choice above treats an unknown relation as "equal"; it is rejected here, and Step
        // then faults the task.
        return nRelation >= 0 && nRelation <= 3;
    }
    case 0x9B: { // test and branch on two strings: their texts in the order of C's strcmp
        if (!need(10)) {
            return false;
        }
        const int nRelation = b(1);
        std::string strFirst, strSecond;
        // Both string operands keep their 16 bits unsigned, with no special case for immediates,
        // unlike the numeric test-and-branch.
        if (!ReadString({b(2), b(3) | (b(4) << 8)}, strFirst) ||
            !ReadString({b(5), b(6) | (b(7) << 8)}, strSecond) || nRelation < 0 || nRelation > 3) {
            return false;
        }
        const int nCompare = std::strcmp(strFirst.c_str(), strSecond.c_str());
        const bool bTaken = nRelation == 0   ? nCompare <= 0
                            : nRelation == 1 ? nCompare >= 0
                            : nRelation == 2 ? nCompare != 0
                                             : nCompare == 0;
        t.frame.nPc = bTaken ? pc + 8 + Signed16(b(8), b(9)) : pc + 10;
        return true;
    }
    case 0xA8:
    case 0xA9:
    case 0xAA: {
        if (!need(10)) {
            return false;
        }
        const Operand d{b(1), b(2) | (b(3) << 8)};
        const Operand x{b(4), b(4) == 2 ? Signed16(b(5), b(6)) : (b(5) | (b(6) << 8))};
        const Operand y{b(7), b(7) == 2 ? Signed16(b(8), b(9)) : (b(8) | (b(9) << 8))};
        int32_t xv = 0, yv = 0;
        if (!ReadValue(x, wShort, xv) || !ReadValue(y, wShort, yv)) {
            return false;
        }
        // Three-operand add, subtract and multiply on shorts. The destination is not read first,
        // and the result wraps: 300 * 300 = 90000 is stored as 24464.
        const int64_t r = op == 0xA8 ? int64_t(xv) + yv : op == 0xA9 ? int64_t(xv) - yv : int64_t(xv) * yv;
        t.frame.nPc = pc + 10;
        return WriteValue(d, wShort, WrapWidth(wShort, r));
    }
    case 0x2A:
    case 0x7E: { // bounds check: the program stops when the index leaves 0..limit
        const bool bWord = op == 0x7E;
        if (!need(bWord ? 6 : 4)) {
            return false;
        }
        const Operand index{b(1), bWord ? (b(2) | (b(3) << 8)) : b(2)};
        // The limit is unsigned and itself still allowed, so a limit of 9 accepts the ten indices
        // 0 to 9.
        const int32_t nLimit = bWord ? (b(4) | (b(5) << 8)) : b(3);
        int32_t v = 0;
        if (!ReadValue(index, wShort, v)) {
            return false;
        }
        // Moved before the check, so a task resumed after this fault continues behind the bounds
        // check.
        t.frame.nPc = pc + (bWord ? 6 : 4);
        if (v < 0 || v > nLimit) {
            Fault(nTask, "array index " + std::to_string(v) + " out of bounds 0.." + std::to_string(nLimit));
        }
        return true;
    }
    case 0x17: { // call a subroutine
        const int nSubroutine = b(1);
        // Covers a full call stack, a number beyond the table and a subroutine without code. The
        // counter has not moved yet, so the fault leaves the task on the call.
        if (t.calls.size() >= static_cast<size_t>(kCallDepth) || nSubroutine >= kMaxSubroutines ||
            subroutines[static_cast<size_t>(nSubroutine)].empty()) {
            Fault(nTask, "bad call of subroutine " + std::to_string(nSubroutine));
            return true;
        }
        // Saves the current code along with the address after this two-byte instruction, so a
        // return finds its way back into the task or the calling subroutine.
        t.calls.push_back({t.frame.nCode, pc + 2});
        t.frame = {nSubroutine, 0};
        return true;
    }
    case 0xF6: // return
        // With no call pending, the return ends the task itself.
        if (t.calls.empty()) {
            t.nState = tsStopped;
            t.frame.nPc = pc + 1;
        } else {
            t.frame = t.calls.back();
            t.calls.pop_back();
        }
        return true;
    case 0x7F:   // switch, word case values
    case 0x88:   // switch, byte case values
    case 0x9E:   // switch, dense table of byte offsets
    case 0x9F: { // switch, dense table of word offsets
        // Offsets count from their own field; values and offsets stand high byte first.
        auto word = [&](int i) { return Signed16(b(i + 1), b(i)); };
        const int n = b(1);
        // For 0x88 and 0x7F: 5 bytes of header, n case values and n + 1 word offsets. For 0x9E and
        // 0x9F: 7 bytes, as the lowest case value follows the operand, then n + 1 offsets. The
        // extra offset is the default.
        const int nLength = op == 0x88 ? 3 * n + 7 : op == 0x7F ? 4 * n + 7 : op == 0x9E ? n + 8 : 2 * n + 9;
        if (!need(nLength)) {
            return false;
        }
        int32_t v = 0;
        if (!ReadValue({b(2), b(2) == 2 ? Signed16(b(3), b(4)) : (b(3) | (b(4) << 8))}, wShort, v)) {
            return false;
        }
        int nField = 0;
        if (op == 0x9E || op == 0x9F) {
            const int32_t nMin = word(5);
            // With a lowest value of 10 and n = 3, the value 12 picks entry 2, while 9 and 13 pick
            // the default.
            const int k = v >= nMin && v < nMin + n ? v - nMin : n; // n: the default after the table
            nField = op == 0x9E ? 7 + k : 7 + 2 * k;
            // Byte offsets are unsigned and so reach forward only; word offsets are signed and may
            // go back.
            t.frame.nPc = pc + nField + (op == 0x9E ? b(nField) : word(nField));
            return true;
        }
        const int nValueSize = op == 0x88 ? 1 : 2;
        int k = 0;
        // Searches in table order, so the first of two equal case values wins. Without a match k
        // ends at n, which selects the default offset. Byte case values are signed.
        while (k < n && (op == 0x88 ? static_cast<int8_t>(b(5 + k)) : word(5 + 2 * k)) != v) {
            ++k;
        }
        // The offsets follow the case values: for 0x88 with n = 2 they start at byte 7, and a
        // match at k = 1 uses the field at byte 9.
        nField = 5 + nValueSize * n + 2 * k;
        t.frame.nPc = pc + nField + word(nField);
        return true;
    }
    case 0x67: // system function: the multiplexer table changes nothing here; the camera is the robot's
        // Function 18 goes to the robot's own opcodes, and any result but 1 makes it a bad
        // instruction. Function 24 is skipped as a whole, 18 bytes long.
        if (b(1) == 18) {
            return ExecuteRobotOpcode(nTask, code) == 1;
        }
        if (b(1) != 24 || !need(18)) {
            Fault(nTask, "unknown system function " + std::to_string(b(1)));
            return true;
        }
        t.frame.nPc = pc + 18;
        return true;
    case 0x50: // stop all tasks
        // This includes the task that runs the instruction, so its step returns false. Faulted
        // tasks keep their state.
        for (Task& other : taskStates) {
            if (other.nState == tsRunning) {
                other.nState = tsStopped;
            }
        }
        t.frame.nPc = pc + 1;
        return true;
    case 0x71:   // start task
    case 0x81: { // stop task
        const int nOther = b(1);
        // The counter moves first because a task may start itself: StartTask then replaces the
        // whole frame, and a later assignment would spoil the restart.
        t.frame.nPc = pc + 2;
        // A task number beyond the table is passed over without a fault.
        if (nOther < kMaxTasks) {
            if (op == 0x71) {
                StartTask(nOther);
            } else if (taskStates[static_cast<size_t>(nOther)].nState == tsRunning) {
                taskStates[static_cast<size_t>(nOther)].nState = tsStopped;
            }
        }
        return true;
    }
    case 0xEF: // string operations
        return ExecuteStringOp(nTask, code);
    default: {
        // A negative result means that the robot does not know the opcode either, which gets its
        // own fault text. Otherwise 1 is success and anything else becomes a bad instruction.
        const int nDone = ExecuteRobotOpcode(nTask, code);
        if (nDone >= 0) {
            return nDone == 1;
        }
        Fault(nTask, "unknown opcode " + Hex(op));
        return true;
    }
    }
}
