// "Ring Tone Transfer Text Language Utility": the modeless window around CRtttlConverter. The
// preview plays one note per tick of timer 1007; the tone itself goes to the tone player, so the
// user-interface thread never waits for the speaker.
#pragma once
#include "editor/tool_windows/rtttl_converter.h"
#include "editor/tool_windows/tone_player.h"

#include <wx/dialog.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <functional>
#include <memory>

class CRtttlConverterDlg : public wxDialog {
  public:
    CRtttlConverterDlg(wxWindow* pParent, std::unique_ptr<ITonePlayer> pPlayer);
    CRtttlConverter& Converter() { return m_converter; }
    void OnConvert();
    void OnPlay();
    // One preview tick (the timer's handler).
    void OnPreviewTimer();
    bool IsPreviewRunning() const { return m_timer.IsRunning(); }
    // The documentation page opener of the Help button.
    std::function<void(const std::string&)> fnOpenDocumentationPage;

  private:
    void TransferFromControls();
    void TransferToControls();
    CRtttlConverter m_converter;
    std::unique_ptr<ITonePlayer> m_pPlayer;
    wxTimer m_timer;
    wxTextCtrl* m_pInput;
    wxTextCtrl* m_pOutput;
    wxStaticText* m_pErrorLabel;
    wxTextCtrl* m_pErrors;
};

// The one converter window of the run: made on the first command, then shown again.
CRtttlConverterDlg* ShowRtttlConverter(wxWindow* pParent);
void DeleteRtttlConverterDlg();
