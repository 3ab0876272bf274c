// The logic of the two template windows: the help window (an entry's name, description,
// declaration and the sample programs that use it, with the sample scrolled to the keyword and F3
// walking its uses) and the template editor (the same, plus the record's platform letters,
// feature letters and level, stored back into the record and reverted). The wx windows show these
// fields and forward their buttons and keys.
#pragma once
#include "editor/templates/function_library.h"

#include <string>
#include <vector>

class CTemplateHelpModel {
  public:
    virtual ~CTemplateHelpModel() = default;
    virtual bool IsHelpWindow() const { return true; }
    // Takes the item's fields; true when something shown changed (the sample list is then
    // filled anew and its first sample shown).
    virtual bool Refresh(const ITemplateTree& tree, TemplateTreeItem item);
    // Forgets the item (the tree is being cleared).
    void ForgetItem() { hItem = 0; }
    // The combo's choice: the sample's text, scrolled to the keyword's first use.
    void ShowSelectedSample(int nIndex);
    // F3 (or Ctrl+F): the keyword's next use, with Shift the previous one, wrapping; false when the
    // keyword does not occur.
    bool FindKeywordInSample(bool bBackwards);

    TemplateTreeItem hItem = 0;
    std::string strName;
    std::string strDescription; // line breaks as '\n'
    std::string strDeclaration;
    std::vector<std::string> sampleNames;
    int nSelectedSample = -1;
    std::string strSampleText; // line breaks as '\n'
    int nSelStart = 0;         // the selected use of the keyword in the sample text
    int nSelEnd = 0;
    int nTopLine = 0; // the line shown at the top of the sample box

  protected:
    void FillSampleList();
    void SelectKeywordAt(int nPosition);
    TemplateRecord* m_pRecord = nullptr;
};

class CTemplateEditorModel : public CTemplateHelpModel {
  public:
    bool IsHelpWindow() const override { return false; }
    // Stores the item shown before taking the new one.
    bool Refresh(const ITemplateTree& tree, TemplateTreeItem item) override;
    // Writes the edited fields into the record when one of them changed; true when it stored.
    bool StoreEditedItem();
    // The fields back as last loaded or stored.
    void RevertItem();
    // Stores, then writes the template file.
    bool SaveChanges();

    std::string strLevel;
    std::string strPlatforms;
    std::string strFeatures;
    std::string strSavedLevel;
    std::string strSavedPlatforms;
    std::string strSavedFeatures;
    std::string strSavedHelp; // with its escapes

  private:
    void LoadFromRecord();
};

// The description box's text back into the help text's escapes.
std::string TextToHelpEscapes(const std::string& strText);
