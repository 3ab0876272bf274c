// RTTTL parsing and the generated tone function. Timing is computed in single precision, as the
// converter always has, so the generated numbers stay the same.
#include "editor/tool_windows/rtttl_converter.h"

#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>

// Turns a ring-tone tune into the source text of a function that plays it. ConvertRtttl strips the
// input, then reads name, settings and notes in that order through one shared cursor, parsePos;
// the order matters because each note takes its missing duration and octave from the settings. The
// parsed notes stay in the object, and both the generated text and the step-by-step preview get
// their numbers from ComputeNoteTiming, so the two agree. A parse error stops the conversion
// before any output is written.
const char* const CRtttlConverter::g_pszSampleSong =
    "Entertainer:d=4,o=5,b=140:8d,8d#,8e,c6,8e,c6,8e,2c.6,8c6,8d6,8d#6,8e6,8c6,8d6,e6,8b,d6,2c6";

namespace {

const char* const g_apszNoteNames[13] = {"A", "A#", "B",  "C", "C#", "D",   "D#",
                                         "E", "F",  "F#", "G", "G#", "Rest"};
// All twelve pitches belong to octave 4, which is why the values drop between B and C. A rest,
// index 12, has no entry here.
const float g_afBaseFrequencies[12] = {440.0f,   466.164f, 493.883f, 261.626f, 277.183f, 293.665f,
                                       311.127f, 329.628f, 349.228f, 369.994f, 391.995f, 415.305f};

// ComputeNoteTiming divides by the duration, so this check on parsed values also keeps zero out of
// that division.
bool IsValidDuration(int n) {
    return n == 1 || n == 2 || n == 4 || n == 8 || n == 16 || n == 32;
}

// The separate declaration carries the attribute that lets the compiler check arguments against
// the format string.
std::string Format(const char* pszFormat, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* pszFormat, ...) {
    char buffer[512];
    va_list args;
    va_start(args, pszFormat);
    // Longer results are cut to 511 characters plus the terminator.
    std::vsnprintf(buffer, sizeof buffer, pszFormat, args);
    va_end(args);
    return buffer;
}

} // namespace

const char* GetRtttlNoteName(int nNote) {
    return nNote >= 0 && nNote <= 12 ? g_apszNoteNames[nNote] : "";
}

const char* GetRtttlDurationName(int nDuration) {
    switch (nDuration) {
    case 1:
        return "Whole";
    case 2:
        return "Half";
    case 4:
        return "Quarter";
    case 8:
        return "Eighth";
    case 16:
        return "16th";
    case 32:
        return "32th";
    default:
        return "Bad";
    }
}

// A zero character stands for the end of the text, so callers need no bounds check of their own.
char CRtttlConverter::PeekChar() const {
    return parsePos < int32_t(songText.size()) ? songText[size_t(parsePos)] : '\0';
}

// The cursor stays put at the end, so repeated reads there keep returning zero and parsePos can't
// pass the text's size.
char CRtttlConverter::ReadChar() {
    const char c = PeekChar();
    if (c)
        ++parsePos;
    return c;
}

bool CRtttlConverter::ReadNumber(int32_t& nValue) {
    nValue = 0;
    if (!std::isdigit(static_cast<unsigned char>(PeekChar())))
        return false;
    while (std::isdigit(static_cast<unsigned char>(PeekChar()))) {
        // The value can reach 999999 at most; further digits are consumed but dropped, so the
        // cursor still ends up behind the whole number.
        if (nValue < 100000) // far beyond every valid value; keeps a long digit run from overflowing
            nValue = nValue * 10 + (ReadChar() - '0');
        else
            ReadChar();
    }
    return true;
}

// Quotes the text consumed so far, including the character just rejected, and returns false so
// that a parser can fail in a single return statement.
bool CRtttlConverter::ReportParseError(const char* pszMessage) {
    errorText =
        Format("Parsing error: %s after '%s'", pszMessage, songText.substr(0, size_t(parsePos)).c_str());
    bErrorShown = true;
    return false;
}

// defaults = setting { "," setting } ":"   setting = ("b" | "d" | "o") "=" number
bool CRtttlConverter::ParseRtttlDefaults() {
    // Settings may come in any order, and a repeated one overrides the earlier. At least one is
    // required, since a colon in place of the first letter is rejected. A setting the tune omits
    // keeps the value the object already holds.
    for (;;) {
        const char c = ReadChar();
        if (c != 'b' && c != 'd' && c != 'o')
            return ReportParseError("Invalid default command type");
        if (ReadChar() != '=')
            return ReportParseError("'=' expected in parsing default parameters");
        int32_t nValue = 0;
        if (!ReadNumber(nValue))
            return ReportParseError("Invalid number specification");
        if (c == 'b') {
            // A tempo of 0 would make every note infinitely long.
            if (nValue == 0)
                return ReportParseError("Invalid default tempo");
            beatsPerMinute = nValue;
        } else if (c == 'd') {
            if (!IsValidDuration(nValue))
                return ReportParseError("Invalid default duration");
            defaultDuration = nValue;
        } else {
            if (nValue < 4 || nValue > 8)
                return ReportParseError("Invalid default octave");
            defaultOctave = nValue;
        }
        const char cAfter = ReadChar();
        if (cAfter == ':')
            return true;
        if (cAfter != ',')
            return ReportParseError("Comma expected");
    }
}

// notes = note { "," note }   note = [duration] letter ["#"] ["."] [octave] ["."]
bool CRtttlConverter::ParseRtttlNotes() {
    noteCount = 0;
    char c = ReadChar();
    for (;;) {
        // An uppercase Z where a note should begin ends the tune, provided at least one note came
        // before it.
        if (c == 'Z') {
            if (noteCount > 0)
                return true;
            return ReportParseError("Invalid note detected in song");
        }
        RtttlNote note;
        note.nDuration = defaultDuration;
        if (std::isdigit(static_cast<unsigned char>(c))) {
            // The first digit was already consumed as c, so the cursor steps back to let
            // ReadNumber see the whole number, such as both digits of 16.
            --parsePos;
            int32_t nValue = 0;
            ReadNumber(nValue);
            if (!IsValidDuration(nValue))
                return ReportParseError("Invalid duration detected in song");
            note.nDuration = nValue;
            c = ReadChar();
        }
        static const char* const kLetters = "ABCDEFG";
        // Semitone indexes for A to G, counted from A. The gaps leave room for the sharps: G is 10
        // and G# becomes 11.
        static const int kIndexes[] = {0, 2, 3, 5, 7, 8, 10};
        const char cUpper = char(std::toupper(static_cast<unsigned char>(c)));
        bool bSharpAllowed = false;
        if (cUpper == 'P') {
            note.nNote = 12;
        } else if (cUpper == 'H') {
            // H is the German name for B natural, so it shares index 2.
            note.nNote = 2;
        } else if (cUpper && std::char_traits<char>::find(kLetters, 7, cUpper)) {
            const int nLetter = int(std::char_traits<char>::find(kLetters, 7, cUpper) - kLetters);
            note.nNote = kIndexes[nLetter];
            // B and E have no sharp of their own in the note table. A '#' after them stays unread
            // and then fails the comma check below.
            bSharpAllowed = cUpper != 'B' && cUpper != 'E';
        } else {
            return ReportParseError("Invalid note detected in song");
        }
        if (bSharpAllowed && PeekChar() == '#') {
            ReadChar();
            ++note.nNote;
        }
        // The dot is accepted both before and after the octave, so "c.6" and "c6." give the same
        // note.
        if (PeekChar() == '.') {
            ReadChar();
            note.bDotted = 1;
        }
        note.nOctave = uint8_t(defaultOctave);
        if (std::isdigit(static_cast<unsigned char>(PeekChar()))) {
            const int nOctave = ReadChar() - '0';
            if (nOctave < 4 || nOctave > 8)
                return ReportParseError("Invalid duration detected in song");
            note.nOctave = uint8_t(nOctave);
        }
        if (PeekChar() == '.') {
            ReadChar();
            note.bDotted = 1;
        }
        // Checked before the store, because notes is a fixed array of kMaxNotes entries.
        if (noteCount >= kMaxNotes)
            return ReportParseError("Too many notes in song");
        notes[noteCount++] = note;
        if (parsePos >= int32_t(songText.size()))
            return true;
        const char cAfter = ReadChar();
        if (cAfter == ':')
            return true;
        if (cAfter != ',')
            return ReportParseError("Comma expected between notes in song");
        c = ReadChar();
    }
}

bool CRtttlConverter::ConvertRtttl() {
    songText.clear();
    for (char c : inputText) {
        if (c != ' ' && c != '\r' && c != '\n')
            songText += c;
    }
    // The added colons guarantee an end for the name loop and for a last note that has no colon of
    // its own.
    songText += ":::";
    parsePos = 0;
    songName.clear();
    for (char c = ReadChar(); c && c != ':'; c = ReadChar())
        songName += c;
    if (!ParseRtttlDefaults() || !ParseRtttlNotes())
        return false;
    parsePos = 0;
    errorText.clear();
    bErrorShown = false;
    GenerateToneFunction();
    return true;
}

RtttlTiming CRtttlConverter::ComputeNoteTiming(const RtttlNote& note) const {
    RtttlTiming timing{};
    // The base frequency doubles with each octave above 4: D in octave 5 gives 293.665 * 2, cut to
    // 587. A rest keeps the 0 from the initialisation.
    if (note.nNote >= 0 && note.nNote < 12)
        timing.nFrequency =
            int(g_afBaseFrequencies[note.nNote] * std::pow(2.0f, float(int(note.nOctave) - 4)));
    // With d=4 and b=140 a beat is 428.57 ms, so an eighth note lasts 4/8 of that, 214.29 ms.
    float fTime = (float(defaultDuration) / float(note.nDuration)) * (60000.0f / float(beatsPerMinute));
    if (note.bDotted)
        fTime *= 1.5f;
    // The tone stops early by breakFraction while the wait covers the full time, which leaves a
    // short silence between notes. For 214.29 ms and a break of 0.1, the tone is 193 and the wait
    // 214; adding 0.5 rounds to the nearest.
    timing.nToneMsec = int((1.0f - breakFraction) * fTime + 0.5f);
    timing.nWaitMsec = int(fTime + 0.5f);
    return timing;
}

void CRtttlConverter::GenerateToneFunction() {
    std::string strOut =
        Format("void %s()\r{\r  // %10d = Tempo\r  // %10d = Default octave\r  // %10s = Default "
               "note length\r  // %9d%% = Break between notes\r  //",
               songName.c_str(), int(beatsPerMinute), int(defaultOctave),
               GetRtttlDurationName(defaultDuration), int(breakFraction * 100.0f));
    for (int n = 0; n < noteCount; ++n) {
        const RtttlNote& note = notes[n];
        const RtttlTiming timing = ComputeNoteTiming(note);
        // The octave is printed only where it differs from the default named in the header, and a
        // rest shows none.
        const std::string strNote = note.nOctave == defaultOctave || note.nNote == 12
                                        ? Format("%s", GetRtttlNoteName(note.nNote))
                                        : Format("%s%1d", GetRtttlNoteName(note.nNote), int(note.nOctave));
        std::string strDuration;
        if (note.bDotted)
            strDuration = Format(", Duration(%s .)", GetRtttlDurationName(note.nDuration));
        else if (note.nDuration != defaultDuration)
            strDuration = Format(", Duration(%s)", GetRtttlDurationName(note.nDuration));
        // The tone length is written in units of 10 ms, rounded, while the wait stays in
        // milliseconds: 193 becomes 19 next to a wait of 214.
        strOut += "\r  " + Format("PlayTone(%5d, %4d); wait1Msec(%4d);  // Note(%s%s)", timing.nFrequency,
                                  (timing.nToneMsec + 5) / 10, timing.nWaitMsec, strNote.c_str(),
                                  strDuration.c_str());
    }
    strOut += "\r  return;\r}\r \r";
    outputText = strOut;
}

bool CRtttlConverter::NextPreviewNote(RtttlTiming& timing) {
    // The index is -1 until StartPreview sets it to 0, and it rests at noteCount after the last
    // note, so both states report that nothing is left to play.
    if (previewIndex < 0 || previewIndex >= noteCount)
        return false;
    timing = ComputeNoteTiming(notes[previewIndex++]);
    return true;
}
