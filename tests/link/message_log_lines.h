// The message log's lines as a test reads them: each without its time stamp.
#pragma once
#include "core/text_document.h"

#include <string>
#include <vector>

inline std::vector<std::string> MessageLogLines(const CDocumentTextFile& log) {
    std::vector<std::string> lines;
    for (int n = 0; n < log.GetLineCount(); ++n) {
        std::string strLine = log.GetLineString(n);
        size_t i = strLine.find_first_not_of(' ');
        size_t nSpace = i == std::string::npos ? std::string::npos : strLine.find(' ', i);
        if (nSpace != std::string::npos && nSpace > i && strLine[i] >= '0' && strLine[i] <= '9' &&
            strLine.find('.', i) < nSpace)
            strLine = strLine.substr(nSpace + 1);
        lines.push_back(strLine);
    }
    return lines;
}
