/*
 * Checks the text helpers, the message box and folder chooser, the baud index helpers and the
 * thousands and printf-style formatters against fixed expected results. Most tests run a table of
 * rows through one function and name the failing row. Many of the functions change a string in
 * place or fill one passed in, so a row often checks both the return value and what is left in the
 * argument. The dialog tests put a scripted hook in place first, and then read back the requests
 * it recorded. Indentation and the browse start folder live in globals.
 */
#include "core/format.h"
#include "core/link_services.h"
#include "core/message_box.h"

#include <gtest/gtest.h>

#include <cstring>

// Leading blanks are skipped, but a tab, a trailing blank or any other character makes the call
// fail. The output then holds what was read up to that point: "4x" leaves 4, and 4294967296 stops
// at 429496729 because its last digit would pass 4294967295.
TEST(Format, ParseUnsignedDecimal) {
    struct {
        const char* pszText;
        bool bOk;
        uint32_t nValue;
    } rows[] = {
        {"  42", true, 42},
        {"42 ", false, 42},
        {"4x", false, 4},
        {"", false, 0},
        {"   ", false, 0},
        {"\t1", false, 0},
        {"4294967295", true, 4294967295u},
        {"4294967296", false, 429496729}, // too big for 32 bits: refused, not wrapped
    };
    for (const auto& r : rows) {
        // Starts at 99 to show that the output is overwritten even when parsing fails.
        uint32_t n = 99;
        EXPECT_EQ(r.bOk, ParseUnsignedDecimal(r.pszText, n)) << r.pszText;
        EXPECT_EQ(r.nValue, n) << r.pszText;
    }
}

// Reading stops at the first character that does not belong to the number, and the field keeps its
// text. A field without any number fails and is emptied.
TEST(Format, ParseEditInt) {
    struct {
        const char* pszText;
        bool bOk;
        int32_t nValue;
        const char* pszFieldAfter;
    } rows[] = {
        {"-2147483648", true, -2147483647, "-2147483648"},
        {"12abc", true, 12, "12abc"},
        {"  -7", true, -7, "  -7"},
        {"", false, 0, ""},
        {"abc", false, 0, ""},
    };
    for (const auto& r : rows) {
        std::string strField = r.pszText;
        int32_t n = 0;
        EXPECT_EQ(r.bOk, ParseEditInt(strField, n)) << r.pszText;
        EXPECT_EQ(r.nValue, n) << r.pszText;
        EXPECT_EQ(r.pszFieldAfter, strField) << r.pszText;
    }
}

TEST(Format, WrapTextAt100) {
    // With no blank to break at, the word is cut hard after 100 characters.
    std::string word(120, 'w');
    std::string s = word;
    WrapTextAt100(s);
    EXPECT_EQ(word.substr(0, 100) + "\r\n" + word.substr(100), s);

    // The last usable blank is at index 99; one at 100 is never the cut.
    std::string atHundred = std::string(100, 'a') + " " + std::string(10, 'b');
    // The blank at index 100 is no break point, so the line is cut hard there and the blank opens
    // the next line.
    s = atHundred;
    WrapTextAt100(s);
    EXPECT_EQ(std::string(100, 'a') + "\r\n " + std::string(10, 'b'), s);
    // Here the blank is within reach and the line break replaces it.
    std::string at99 = std::string(99, 'a') + " " + std::string(10, 'b');
    s = at99;
    WrapTextAt100(s);
    EXPECT_EQ(std::string(99, 'a') + "\r\n" + std::string(10, 'b'), s);

    // Each LF is written as CR LF, so a text that already has CR LF ends up with CR CR LF. Pass in
    // text with bare LF.
    s = "\nfirst\n\nthird\r\nfourth";
    WrapTextAt100(s);
    EXPECT_EQ("first\r\n\r\nthird\r\r\nfourth", s)
        << "a leading empty line goes, an inner one stays, CR is ordinary";
}

// Rows sit on both sides of each change of form. The leading number is not padded, the ones after
// it are, and from one hour on "sec" is dropped. 3723004 is 3600000 plus 2 times 60000 plus 3004,
// giving 1:02:03.004.
TEST(Format, FormatElapsedMsec) {
    struct {
        uint32_t nMsec;
        const char* pszText;
    } rows[] = {
        {0, "0.000 sec"},           {59999, "59.999 sec"},    {60000, "1:00.000 sec"},
        {3599999, "59:59.999 sec"}, {3600000, "1:00:00.000"}, {3723004, "1:02:03.004"},
    };
    std::string s;
    for (const auto& r : rows) {
        FormatElapsedMsec(r.nMsec, s);
        EXPECT_EQ(r.pszText, s) << r.nMsec;
    }
}

TEST(Format, FormatFloatValue) {
    struct {
        float f;
        const char* pszText;
    } rows[] = {
        {2.5f, "2.5"},
        {3.0f, "3"},
        {1500.0f, "1500"},
        {0.125f, "0.125"},
        {-0.5f, "-0.5"},
        {0.0f, "0"},
        {1000.0f, "1000"},
        {1000.5f, "1000.5"},
        {1000000.0f, "1000000"},
        {1000001.0f, "1.0000e+06"},
        {2000000.0f, "2.0000e+06"},
        {0.0000001f, "1.0000e-07"},
        {0.000001f, "1.0000e-06"},
        {0.0000015f, "0"},
    };
    std::string s;
    for (const auto& r : rows) {
        FormatFloatValue(r.f, s);
        EXPECT_EQ(r.pszText, s) << r.f;
    }
}

// A pair of quotes around the whole text is left alone and only quotes inside it are escaped.
// Control characters without an escape here, and bytes such as 0x7f and 0x80, become dots.
TEST(Format, EscapeStringForDisplay) {
    struct {
        std::string strIn, strOut;
    } rows[] = {
        {"\"a\"b\"", "\"a\\\"b\""},
        {"plain text", "plain text"},
        {"tab\there", "tab\\there"},
        {"it's\n", "it\\'s\\n"},
        {std::string("a\x01\x80z\r", 5), "a..z\\r"},
        {std::string("del\x7f", 4), "del."},
        {"\"quoted\"", "\"quoted\""},
    };
    for (const auto& r : rows) {
        std::string s = r.strIn;
        EscapeStringForDisplay(s);
        EXPECT_EQ(r.strOut, s) << r.strIn;
    }
}

TEST(Format, HexAndReceivedBytes) {
    std::string s;
    // Only the low 16 bits are printed, so the leading 5 is lost.
    FormatHex16(s, 0x51A2B);
    EXPECT_EQ("1A2B", s);
    FormatHex8(s, 0x0F);
    EXPECT_EQ("0F", s);
    const uint8_t bytes[] = {0x01, 0xAB, 0xFF};
    FormatHexDump(bytes, 3, s);
    // Each byte is followed by a blank and the dump by one more, which is why zero bytes still
    // give a single blank.
    EXPECT_EQ("01 AB FF  ", s);
    FormatHexDump(bytes, 0, s);
    EXPECT_EQ(" ", s);

    // The length is passed along because the second byte is 0 and must not end the text. A tab
    // passes through as it is, and a byte without a name becomes a dot.
    const uint8_t received[] = {'A', 0, 3, 4, 5, 15, 16, 9, 0x80, 127, 21};
    s = BytesWithControlNames(received, int(sizeof received));
    EXPECT_EQ("A<NUL>.<ETX><DLE><STX>.\t.<DEL><NAK>", s);
}

TEST(Format, Indentation) {
    // Level and indent text outlive a test, and this one finishes with a level open, so other code
    // that relies on them should reset first.
    ResetIndentation();
    EXPECT_EQ("", g_strCurrentIndent);
    IndentLess();
    // The level itself may go below zero while the text stays empty, so one IndentMore only brings
    // it back to 0.
    EXPECT_EQ(-1, g_nIndentLevel);
    EXPECT_EQ("", g_strCurrentIndent);
    IndentMore();
    EXPECT_EQ(0, g_nIndentLevel);
    EXPECT_EQ("", g_strCurrentIndent);
    for (int i = 0; i < 25; ++i)
        IndentMore();
    // Two blanks a level, so 19 levels give 38.
    EXPECT_EQ(std::string(38, ' '), g_strCurrentIndent) << "clamped at level 19";
    ResetIndentation();
    IndentMore();
    EXPECT_EQ("  ", g_strCurrentIndent);
}

// Either kind of slash at the end counts as a separator, but the one added is a forward slash. The
// result is true even when nothing was added.
TEST(Format, TrailingSeparator) {
    struct {
        const char *pszIn, *pszOut;
    } rows[] = {{"/a", "/a/"}, {"/a/", "/a/"}, {"C:\\x\\", "C:\\x\\"}, {"", "/"}};
    for (const auto& r : rows) {
        std::string s = r.pszIn;
        EXPECT_TRUE(AddTrailingBackslash(s));
        EXPECT_EQ(r.pszOut, s);
    }
}

TEST(MessageBox, WrapsAt53AndUsesTheSystemCaption) {
    platform::CScriptedModalHook script;
    script.PushResult(IDNO);
    // The first line is 61 characters long, so it breaks at the blank at index 50. The line break
    // already in the text stays.
    std::string strText = std::string(50, 'a') + " " + std::string(10, 'b') + "\ncd";
    EXPECT_EQ(IDNO, VeltraMessageBox(strText, MB_YESNO | MB_ICONQUESTION));
    auto requests = script.Requests();
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ("VELTRA Message", requests[0].strCaption);
    EXPECT_EQ(std::string(50, 'a') + "\n" + std::string(10, 'b') + "\ncd", requests[0].strText);
    EXPECT_EQ(unsigned(MB_YESNO | MB_ICONQUESTION), requests[0].nStyle);
}

TEST(MessageBox, FolderChooserKeepsTheStartFolderOnCancel) {
    platform::CScriptedModalHook script;
    std::string strPath;
    // No answer is queued, which counts as a cancel. The path is still overwritten with the start
    // folder, so callers must go by the return value.
    EXPECT_FALSE(BrowseForFolder(strPath, "Pick", "/start"));
    EXPECT_EQ("/start", strPath);
    EXPECT_EQ("/start", g_strBrowseStartFolder);
    platform::ModalAnswer answer;
    answer.nResult = IDOK;
    answer.strPath = "/chosen";
    script.Push(answer);
    EXPECT_TRUE(BrowseForFolder(strPath, "Pick", "/start"));
    EXPECT_EQ("/chosen", strPath);
}

// Valid indexes run from 0 to 8, and anything outside falls back to index 0, which is 2400 baud.
TEST(LinkServices, BaudTablesAndTicks) {
    EXPECT_EQ(2400, BaudRateFromIndex(0));
    EXPECT_EQ(4800, BaudRateFromIndex(1));
    EXPECT_EQ(256000, BaudRateFromIndex(8));
    EXPECT_EQ(2400, BaudRateFromIndex(9));
    EXPECT_EQ(0, ClampBaudIndex(-1));
    EXPECT_EQ(8, ClampBaudIndex(8));
    EXPECT_EQ(0, ClampBaudIndex(9));
    EXPECT_EQ(0, BaudIndexIfValid(9, 9));
    EXPECT_EQ(5, BaudIndexIfValid(5, 5));
    EXPECT_EQ(0, BaudIndexIfValid(5, 9)) << "the second argument is the one checked";
    EXPECT_EQ(9, BaudIndexIfValid(9, 5));
}

// The sign is not counted as a digit, so -1000000 gets no comma after the minus. Inner groups keep
// their zeros, as in 2,005.
TEST(FormatThousands, GroupsOfThree) {
    const struct {
        int64_t nValue;
        const char* pszText;
    } kCases[] = {
        {0, "0"},
        {7, "7"},
        {999, "999"},
        {1000, "1,000"},
        {2005, "2,005"},
        {-7, "-7"},
        {-1000000, "-1,000,000"},
        {1000001, "1,000,001"},
        {123456789, "123,456,789"},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(FormatThousands(c.nValue), c.pszText) << c.nValue;
}

// Texts on either side of the one-pass buffer come out whole, never cut at its size.
TEST(FormatText, TextsOfEveryLength) {
    // The lengths crowd around 256, where the terminating zero decides whether a text still fits,
    // and 5000 lies far beyond. The second format puts a number after the long part, which must
    // come out right as well.
    for (size_t nLength :
         {size_t(0), size_t(1), size_t(254), size_t(255), size_t(256), size_t(257), size_t(5000)}) {
        const std::string strPart(nLength, 'x');
        EXPECT_EQ(FormatText("%s", strPart.c_str()), strPart) << nLength;
        EXPECT_EQ(FormatText("<%s|%d>", strPart.c_str(), 42), "<" + strPart + "|42>") << nLength;
    }
    EXPECT_EQ(FormatText("%s", ""), "");
}
