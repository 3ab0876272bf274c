/*
 * Turns message-box and folder-choice calls into modal requests, passes them to platform::AskModal
 * and hands back the answer.
 */
#include "core/message_box.h"

#include "core/format.h"

#include <limits.h>
#include <unistd.h>

std::string g_strBrowseStartFolder;

int VeltraMessageBox(const std::string& strText, unsigned nStyle) {
    platform::ModalRequest request;
    request.eKind = platform::EModalKind::MessageBox;
    request.strText = WrapText(strText, 53, "\n");
    request.strCaption = "VELTRA Message";
    request.nStyle = nStyle;
    return platform::AskModal(request).nResult;
}

bool BrowseForFolder(std::string& strPath, const std::string& strTitle, const std::string& strStartFolder) {
    std::string strStart = strStartFolder;
    if (strStart.empty()) {
        char buffer[PATH_MAX];
        // When getcwd fails, the start folder stays empty.
        if (getcwd(buffer, sizeof buffer))
            strStart = buffer;
    }
    g_strBrowseStartFolder = strStart;
    // Set before asking, so a cancel, and an OK without a path, both leave the start folder here.
    strPath = strStart;
    platform::ModalRequest request;
    request.eKind = platform::EModalKind::ChooseFolder;
    request.strCaption = strTitle;
    request.strFolder = strStart;
    platform::ModalAnswer answer = platform::AskModal(request);
    if (answer.nResult != IDOK)
        return false;
    if (!answer.strPath.empty())
        strPath = answer.strPath;
    return true;
}
