// The ring-tone converter: the generated function line by line, the parse errors and the timing.
#include "editor/tool_windows/rtttl_converter.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace {

// Feeds ring-tone text to the converter and compares the generated function, the parsed notes and
// the error texts. A conversion reads the defaults, then the notes, and writes outputText only
// when the whole tune parses; on failure errorText quotes the input read so far. The parsed notes
// stay available for timing and for the preview walk. This helper cuts the output at carriage
// returns and fails the test if text remains after the last one.
std::vector<std::string> SplitAtCr(const std::string& strText) {
    std::vector<std::string> lines;
    std::string strLine;
    for (char c : strText) {
        if (c == '\r') {
            lines.push_back(strLine);
            strLine.clear();
        } else {
            strLine += c;
        }
    }
    EXPECT_TRUE(strLine.empty()) << "the text ends with a line break";
    return lines;
}

TEST(RingtoneConverter, ConvertsTheTuneIntoItsThirteenLines) {
    CRtttlConverter converter;
    converter.inputText = "Tune:d=4,o=6,b=63:a,8c#7.,p";
    ASSERT_TRUE(converter.ConvertRtttl());
    // At tempo 63 a quarter lasts 60000 / 63 = 952 ms, the wait. The tone takes 90% of it in units
    // of 10 ms: 85.7 rounds to 86. The dotted eighth lasts 952.4 / 2 * 1.5 = 714 ms and sounds for
    // 64 units. A rest is a tone of frequency 0.
    const std::vector<std::string> expected = {
        "void Tune()",
        "{",
        "  //         63 = Tempo",
        "  //          6 = Default octave",
        "  //    Quarter = Default note length",
        "  //        10% = Break between notes",
        "  //",
        "  PlayTone( 1760,   86); wait1Msec( 952);  // Note(A)",
        "  PlayTone( 2217,   64); wait1Msec( 714);  // Note(C#7, Duration(Eighth .))",
        "  PlayTone(    0,   86); wait1Msec( 952);  // Note(Rest)",
        "  return;",
        "}",
        " ",
    };
    EXPECT_EQ(SplitAtCr(converter.outputText), expected);
    EXPECT_EQ(converter.noteCount, 3);
    // Notes are numbered in semitones from A = 0, so C# is 4; B, E and G# in the last test give 2,
    // 7 and 11.
    EXPECT_EQ(converter.notes[1].nNote, 4);
    EXPECT_EQ(converter.notes[1].nOctave, 7);
    EXPECT_TRUE(converter.errorText.empty());
}

struct ErrorRow {
    const char* pszInput;
    const char* pszError;
};

TEST(RingtoneConverter, ReportsParseErrorsAndKeepsTheLastCode) {
    std::string strTooLong = "Long:d=4,o=5,b=120:c";
    // With the first "c" this makes 501 notes, more than the converter accepts.
    for (int n = 0; n < 500; ++n)
        strTooLong += ",d";
    // The quoted text ends where parsing stopped, which may or may not include the offending
    // character: "T:b63:a" quotes the 6, "T:b=x:a" stops before the x. A null error marks the row
    // whose long quotation is not compared, only the start of its message.
    const ErrorRow rows[] = {
        {"", "Parsing error: Invalid default command type after '::'"},
        {"T:d=3,o=6,b=63:a", "Parsing error: Invalid default duration after 'T:d=3'"},
        {"T:d=4,o=9,b=63:a", "Parsing error: Invalid default octave after 'T:d=4,o=9'"},
        {"T:b63:a", "Parsing error: '=' expected in parsing default parameters after 'T:b6'"},
        {"T:b=x:a", "Parsing error: Invalid number specification after 'T:b='"},
        {"T:b=63;a", "Parsing error: Comma expected after 'T:b=63;'"},
        {"T:b=0:a", "Parsing error: Invalid default tempo after 'T:b=0'"},
        {"T:b=63:3a", "Parsing error: Invalid duration detected in song after 'T:b=63:3'"},
        {"T:b=63:x", "Parsing error: Invalid note detected in song after 'T:b=63:x'"},
        {"T:b=63:a9", "Parsing error: Invalid duration detected in song after 'T:b=63:a9'"},
        {"T:b=63:a;b", "Parsing error: Comma expected between notes in song after 'T:b=63:a;'"},
        {strTooLong.c_str(), nullptr},
    };
    for (const ErrorRow& row : rows) {
        CRtttlConverter converter;
        // A marker for earlier output, which a failed conversion must leave untouched.
        converter.outputText = "old";
        converter.inputText = row.pszInput;
        EXPECT_FALSE(converter.ConvertRtttl()) << row.pszInput;
        if (row.pszError)
            EXPECT_EQ(converter.errorText, row.pszError);
        else
            EXPECT_EQ(converter.errorText.find("Parsing error: Too many notes in song after"), 0u);
        EXPECT_EQ(converter.outputText, "old");
    }
}

TEST(RingtoneConverter, NotesAndTimings) {
    CRtttlConverter converter;
    converter.inputText = "x:d=4,o=6,b=63:a,a5,16h.,g#,e";
    ASSERT_TRUE(converter.ConvertRtttl());
    ASSERT_EQ(converter.noteCount, 5);
    EXPECT_EQ(converter.ComputeNoteTiming(converter.notes[0]).nFrequency, 1760);
    EXPECT_EQ(converter.ComputeNoteTiming(converter.notes[1]).nFrequency, 880);
    EXPECT_EQ(converter.notes[2].nNote, 2); // H is B
    EXPECT_EQ(converter.notes[2].nDuration, 16);
    EXPECT_TRUE(converter.notes[2].bDotted);
    EXPECT_EQ(converter.notes[3].nNote, 11);
    EXPECT_EQ(converter.notes[4].nNote, 7);
    const std::vector<std::string> lines = SplitAtCr(converter.outputText);
    EXPECT_EQ(lines[8], "  PlayTone(  880,   86); wait1Msec( 952);  // Note(A5)");
    // A dotted sixteenth lasts 952.4 / 4 * 1.5 = 357 ms; the frequency of B, 1975.5, is cut down
    // to 1975.
    EXPECT_EQ(lines[9], "  PlayTone( 1975,   32); wait1Msec( 357);  // Note(B, Duration(16th .))");

    // The preview walks the notes once.
    converter.StartPreview();
    RtttlTiming timing{};
    int nNotes = 0;
    // NextPreviewNote returns false after the last note, so the loop ends only if the preview does
    // not start over.
    while (converter.NextPreviewNote(timing))
        ++nNotes;
    EXPECT_EQ(nNotes, 5);
}

} // namespace
