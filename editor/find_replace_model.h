// The logic of the Find, Find and Replace and Find in All Files dialogs, without their windows:
// the history combo's list and its store, the search options and the last search of the run,
// and what each button does. The dialog windows copy their controls into these members before a
// button's operation and show the members afterwards. Profile values live in "TextView::Find".
#pragma once
#include "core/syntax_object.h"
#include "core/text_position.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

class CDocumentTextFile;
class CDocumentWithText;
class IEditTarget;

extern const char kFindSection[]; // "TextView::Find"

// The strings a history combo remembers across runs: keys "<prefix>0" (the newest) up to
// "<prefix>9", the first empty value ending the list.
class CHistoryComboModel {
  public:
    explicit CHistoryComboModel(const char* pszPrefix) : pszKeyPrefix(pszPrefix) {}

    // Reads the stored list; an empty current text becomes the newest entry. No entry is
    // selected afterwards and the edit field shows the current text.
    void LoadHistory(std::string& strCurrent);
    // Puts the text first (once, the oldest entry making room) and shows it.
    void AddToHistory(const std::string& strText);
    // Adds the edit text and writes the list.
    void SaveHistory();
    // The first entry equal to the text in letter case too; -1 when none.
    int FindExactEntry(const std::string& strText) const;
    // The combo lost the focus.
    void OnKillFocus();

    const std::vector<std::string>& GetEntries() const { return entries; }
    int GetSelection() const { return nSelection; }

    int nMaxHistory = 10;
    const char* pszSection = kFindSection;
    const char* pszKeyPrefix;
    std::string strEditText; // what the combo's edit field shows

  private:
    std::vector<std::string> entries;
    int nSelection = -1;
};

// The options and the search position shared by the three dialogs.
class CFindDialogModel {
  public:
    explicit CFindDialogModel(IEditTarget* pViewIn) : pView(pViewIn) {}
    virtual ~CFindDialogModel() = default;

    // The dialog's initialisation (after the find combo is attached).
    virtual void OnInitDialog();
    virtual void LoadOptions();
    virtual void SaveOptions();
    virtual void UpdateButtons(bool bForce);
    virtual void DoFind() = 0;
    // The find text's edit changed / an entry was chosen from its list.
    void OnEditChange() { UpdateButtons(false); }
    void OnSelectionChange() { UpdateButtons(true); }

    // Match case 0x1, whole word 0x2, and 0x10 for the Up direction.
    int32_t GetSearchFlags() const;
    const std::string& GetFindText() const { return findCombo.strEditText; }
    void SetFindText(const std::string& strText) { findCombo.strEditText = strText; }

    CHistoryComboModel findCombo{"FindHistory"}; // control 1511
    int bMatchCase = 0;                          // check box 1510
    int bWholeWord = 0;                          // check box 1509
    int nDirection = 1;                          // 0 "&Up" (8611), 1 "&Down" (8612)
    IEditTarget* pView;
    TextPosition searchPos;
    bool bFindNextEnabled = false; // "&Find Next" / "&Find All" (33497)
    bool bEndDialog = false;       // the dialog closes after the operation

  protected:
    // The selected text when the selection lies on one line; empty otherwise.
    std::string GetSingleLineSelection() const;
    // Shows "Cannot find string"%s"".
    void ReportNotFound() const;
};

// "Find" (dialog 195): Find Next and Mark All.
class CFindModel : public CFindDialogModel {
  public:
    using CFindDialogModel::CFindDialogModel;
    // "&Find Next": selects the next match from the search position.
    void DoFind() override;
    // "&Mark All": a bookmark on every line that holds a match.
    void OnMarkAll();
};

// One file that Find in All Files searches: the compile's file index, its path and its lines.
struct FindInFilesSource {
    int nFileIndex = 0;
    std::string strPath;
    const CDocumentWithText* pDocument = nullptr;
};

// Where Find in All Files writes: the Find In Files pane and the status bar.
class IFindInFilesOutput {
  public:
    virtual ~IFindInFilesOutput() = default;
    virtual CDocumentWithText* GetFindInFilesDocument() = 0;
    virtual void ShowFindInFilesPane() = 0;
    virtual void SetCompileStatusPane(const std::string& strText) = 0;
};

// "Find in All Filles" (dialog 244): every line of the compile's files that holds the text.
class CFindInFilesModel : public CFindDialogModel {
  public:
    CFindInFilesModel(IEditTarget* pViewIn, std::vector<FindInFilesSource> sourcesIn,
                      IFindInFilesOutput* pOutputIn)
        : CFindDialogModel(pViewIn), sources(std::move(sourcesIn)), pOutput(pOutputIn) {}
    // "&Find All": lists the hits and closes the dialog.
    void DoFind() override;
    int GetHitCount() const { return nHits; }

  private:
    std::vector<FindInFilesSource> sources;
    IFindInFilesOutput* pOutput;
    int nHits = 0;
};
// The source files of the last compile, main file first (empty before a compile).
std::vector<FindInFilesSource> GetCompiledSourceFiles();

// "Find and Replace Dialog" (dialog 196).
class CReplaceModel : public CFindDialogModel {
  public:
    using CFindDialogModel::CFindDialogModel;

    void OnInitDialog() override;
    void LoadOptions() override;
    void SaveOptions() override;
    void UpdateButtons(bool bForce) override;
    // "&Find Next".
    void DoFind() override;
    // "&Replace" and "Replace &All".
    void OnReplace();
    void OnReplaceAll();

    // Searches downwards from currentPos, inside the range in selection mode; a match is selected
    // and becomes currentPos.
    bool FindNextMatch(bool bShowMessage, bool bWrap);
    // Replaces the selected match and looks for the next one.
    void ReplaceCurrent(bool bWrap, std::initializer_list<TextPosition*> followers = {});
    bool IsCurrentMatchSelected() const;

    // Without a current match, the next one from the search position (with the message when
    // there is none); null without a document.
    CDocumentTextFile* SeekCurrentMatch();

    const std::string& GetReplaceText() const { return replaceCombo.strEditText; }
    void SetReplaceText(const std::string& strText) { replaceCombo.strEditText = strText; }
    // The stored "ReplaceInSelectionOnly", read the way it is written (nReplaceIn: 0 selection,
    // 1 whole file; 1 when absent).
    static int LoadStoredReplaceIn();

    int bSelectionAllowed = 0; // "&Selection" (8613) enabled
    TextPosition rangeStart;
    TextPosition rangeEnd;
    int bFound = 0;
    TextPosition currentPos;
    CHistoryComboModel replaceCombo{"ReplaceHistory"}; // control 8609
    int nReplaceIn = 1;                                // 0 "&Selection", 1 "Wh&ole file" (8614)
    bool bReplaceEnabled = false;                      // "&Replace" (8607), "Replace &All" (8608)
};
