// The ring-tone converter: a tune in RTTTL ("name:d=4,o=6,b=63:8c#7.,p,...") becomes a function
// of the robot language that plays it with PlayTone and wait1Msec. This is the dialog's logic;
// the window around it only exchanges the three boxes and drives the preview.
#pragma once
#include <cstdint>
#include <string>

struct RtttlNote {
    int32_t nNote = 12; // 0..11 the semitones from A, 12 a rest
    uint8_t nOctave = 6;
    int32_t nDuration = 4;
    uint8_t bDotted = 0;
};

struct RtttlTiming {
    int nFrequency; // Hz, 0 for a rest
    int nToneMsec;
    int nWaitMsec;
};

class CRtttlConverter {
  public:
    static constexpr int kMaxNotes = 500;

    // True on success: outputText holds the generated function. On a parse error errorText holds
    // the message and outputText keeps its text.
    bool ConvertRtttl();
    RtttlTiming ComputeNoteTiming(const RtttlNote& note) const;
    // The next note of the preview, or false when the tune has been played.
    bool NextPreviewNote(RtttlTiming& timing);
    void StartPreview() { previewIndex = 0; }

    float breakFraction = 0.1f;
    int32_t defaultDuration = 4;
    int32_t beatsPerMinute = 63;
    int32_t defaultOctave = 6;
    std::string songName;
    std::string songText;
    int32_t parsePos = 0;
    int32_t noteCount = 0;
    RtttlNote notes[kMaxNotes];
    int32_t previewIndex = -1;
    std::string inputText = g_pszSampleSong;
    std::string outputText;
    std::string errorText;
    bool bErrorShown = false;

    static const char* const g_pszSampleSong;

  private:
    char ReadChar();
    char PeekChar() const;
    bool ReadNumber(int32_t& nValue);
    bool ReportParseError(const char* pszMessage);
    bool ParseRtttlDefaults();
    bool ParseRtttlNotes();
    void GenerateToneFunction();
};

const char* GetRtttlNoteName(int nNote);
const char* GetRtttlDurationName(int nDuration);
