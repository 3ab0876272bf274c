// The host C compiler as the reference: generated programs' C texts built into one program and run.
#include "tests/compiler/driver/host_reference.h"

#include "support/compile_helper.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// A file that cannot be opened gives an empty string, not an error.
std::string ReadHostFile(const std::string& strPath) {
    std::ifstream file(strPath, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

} // namespace

std::map<std::string, std::vector<std::string>> RunOnHostCompiler(const std::vector<HostProgram>& programs,
                                                                  std::string& strError) {
    std::map<std::string, std::vector<std::string>> out;
    const std::string strFolder = MakeTempFolder();
    std::string strDriver = "#include <stdint.h>\n#include <stdio.h>\n";
    for (const HostProgram& s : programs) {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the compiler reads it. Entry names must differ, as each names a file, a prefix and a
        // function.
        std::ofstream(strFolder + "/" + s.strEntry + ".c", std::ios::binary) << s.pProgram->strC;
        // The renaming is done by macros around the include: with entry shape_0, a global n
        // becomes shape_0_n. The #undef lines after it keep one program's names from rewriting the
        // next one's text.
        for (const std::string& strName : s.pProgram->names)
            strDriver += "#define " + strName + " " + s.strEntry + "_" + strName + "\n";
        strDriver += "#include \"" + s.strEntry + ".c\"\n";
        for (const std::string& strName : s.pProgram->names)
            strDriver += "#undef " + strName + "\n";
    }
    // main prints a marker line, such as "@@ shape_0", before each call, so the single output
    // stream can be split by program again.
    strDriver += "int main(void)\n{\n";
    for (const HostProgram& s : programs)
        strDriver += "  printf(\"@@ " + s.strEntry + "\\n\");\n  " + s.strEntry + "();\n";
    strDriver += "  return 0;\n}\n";
    std::ofstream(strFolder + "/driver.c", std::ios::binary) << strDriver;
    const std::string strProgram = strFolder + "/reference";
    const std::string strCompile = "cc -std=gnu99 -O0 -fwrapv -w -o " + strProgram + " " + strFolder +
                                   "/driver.c > " + strFolder + "/cc.txt 2>&1";
    if (std::system(strCompile.c_str()) != 0) {
        strError = "the host compiler failed:\n" + ReadHostFile(strFolder + "/cc.txt");
        RemoveFolder(strFolder);
        return out;
    }
    if (FILE* pPipe = ::popen(strProgram.c_str(), "r")) {
        char sz[256];
        std::string strCurrent;
        while (std::fgets(sz, sizeof sz, pPipe)) {
            std::string strLine(sz);
            if (!strLine.empty() && strLine.back() == '\n')
                strLine.pop_back();
            // rfind from position 0 matches only at the start of the line. A marker only switches
            // the current entry, so a program that prints nothing gets no key in the map.
            if (strLine.rfind("@@ ", 0) == 0)
                strCurrent = strLine.substr(3);
            else
                out[strCurrent].push_back(strLine);
        }
        ::pclose(pPipe);
    }
    RemoveFolder(strFolder);
    return out;
}
