// Instruction lists read back as one text line per instruction, and their dump in the form of a
// table row, so that a failing test prints the rows it got.
#pragma once
#include <string>
#include <vector>

using Lines = std::vector<std::string>;

inline std::string DumpLines(const Lines& lines) {
    std::string s;
    for (const std::string& l : lines)
        s += "  \"" + l + "\"\n";
    return s;
}
