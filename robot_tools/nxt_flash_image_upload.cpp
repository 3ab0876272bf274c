// The flash image upload of the NXT file manager: the brick's flash memory read block by block, in
// steps driven by the link's events, into an image file on the PC; a short read writes no file.
#include "robot_tools/nxt_file_manager.h"
#include "robot_tools/nxt_file_text.h"

#include "core/elapsed_time.h"
#include "core/file_locations.h"
#include "core/info_output.h"
#include "core/message_box.h"
#include "core/opcodes.h"
#include "core/paths.h"
#include "core/platform_model.h"
#include "core/settings.h"
#include "platform/modal.h"
#include "platform/nxt/nxt_transport.h"
#include "robot_tools/ima_adpcm.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <sys/stat.h>

using platform::nxt::CKestrafon;

// Changes mode in a fixed order: a running mode gets its stop event while m_nMode still names it,
// then the step counter is reset, then the new mode gets its start event at once instead of
// waiting for the next idle step.
void CNxtFileManager::SetMode(int nMode) {
    if (m_nMode != FILE_MODE_NONE)
        StepMode(STEP_EVENT_STOP);
    m_nStep = IMAGE_STEP_START;
    m_nMode = nMode;
    if (nMode != FILE_MODE_NONE)
        StepMode(STEP_EVENT_START);
}

void CNxtFileManager::StepMode(int nEvent) {
    if (m_nMode == FILE_MODE_IMAGE_UPLOAD) {
        // True means the upload has ended, whether done, cancelled or failed; false asks for
        // another call.
        if (UploadFlashImageStep(nEvent))
            m_nMode = FILE_MODE_NONE;
    }
}

void CNxtFileManager::CloseImageFile() {
    m_pImageFile.reset(); // an uncommitted temporary file is removed
}

bool CNxtFileManager::ReadBrickMemory(uint32_t nAddress, int nCount, uint8_t* pDestination) {
    CKestrafon* pTransport = Transport();
    // At most 60 bytes a request: with the leading byte the reply is then 61 bytes, which fits the
    // 64-byte buffer.
    if (!pTransport || nCount <= 0 || nCount > 60)
        return false;
    if (GetPlatformDescriptor().b16BitAddresses)
        nAddress &= 0xFFFF;
    // The address goes out lowest byte first: 0x100000 becomes 00 00 10 00.
    const uint8_t message[6] = {opcUploadMemoryContentsBig, uint8_t(nAddress),       uint8_t(nAddress >> 8),
                                uint8_t(nAddress >> 16),    uint8_t(nAddress >> 24), uint8_t(nCount)};
    uint8_t reply[64] = {};
    if (!pTransport->sendCommand(message, 6, reply, nCount + 1))
        return false;
    // The first reply byte is not memory content, so the data starts at reply + 1.
    std::memcpy(pDestination, reply + 1, size_t(nCount));
    return true;
}

bool CNxtFileManager::UploadFlashImageStep(int nEvent) {
    if (nEvent == STEP_EVENT_STOP)
        return false;
    if (nEvent == STEP_EVENT_START) {
        // The stop event returns without closing the file, so an image left by an interrupted
        // upload is dropped here.
        CloseImageFile();
        m_nStep = IMAGE_STEP_START;
    }
    switch (m_nStep) {
    case IMAGE_STEP_START:
        m_nStep = IMAGE_STEP_CHOOSE_FILE;
        return false;
    case IMAGE_STEP_CHOOSE_FILE: {
        const FileLocationId nId =
            theSettings.PlatformType == PLATFORM_TETRIX ? FLOC_FTCFirmware : FLOC_NXTFirmware;
        std::string strPath;
        // Cancelling the file dialog ends the mode without a message.
        if (!BrowseFileLocation(strPath, nId, 0, false, true) || strPath.empty())
            return true;
        m_strImageFileName = strPath;
        m_pImageFile = std::make_unique<platform::CAtomicFile>(strPath);
        if (!m_pImageFile->Create(0644)) {
            m_pImageFile.reset();
            ErrorBox("Firmware file could not be opened for write");
            return true;
        }
        m_nStep = IMAGE_STEP_BEGIN;
        return false;
    }
    case IMAGE_STEP_BEGIN:
        Status(FormatFileText("Creating firmware image file '%s'", m_strImageFileName.c_str()));
        m_nImagePosition = m_nLastProgress = 0;
        m_nStep = IMAGE_STEP_READ;
        Status(FormatFileText("Uploaded %d bytes so far.", 0));
        return false;
    case IMAGE_STEP_READ:
        for (int nPiece = 0; nPiece < 4; ++nPiece) {
            // The flash size is no multiple of 60: 262144 bytes make 4369 full pieces and a last
            // one of 4.
            const int n = std::min(60, kFlashSize - m_nImagePosition);
            uint8_t buffer[60];
            bool bOk = ReadBrickMemory(kFlashBase + uint32_t(m_nImagePosition), n, buffer);
            // Reports at the first piece start at least 2048 bytes past the previous report: at
            // 2100, then at 4200.
            if (bOk && m_nImagePosition >= m_nLastProgress + 2048) {
                Status(FormatFileText("Uploaded %d bytes so far.", m_nImagePosition));
                m_nLastProgress = m_nImagePosition;
            }
            bOk = bOk && m_pImageFile->Write(buffer, size_t(n));
            if (!bOk) {
                // A short image must not pass for a whole one.
                CloseImageFile();
                m_nStep = IMAGE_STEP_START;
                ErrorBox(
                    FormatFileText("The flash image could not be read from the NXT; '%s' was not written.",
                                   m_strImageFileName.c_str()));
                return true;
            }
            m_nImagePosition += n;
            if (m_nImagePosition >= kFlashSize) {
                // The break leaves only the piece loop; the commit waits for the next call.
                m_nStep = IMAGE_STEP_COMMIT;
                break;
            }
        }
        return false;
    case IMAGE_STEP_COMMIT: {
        // Commit runs only if Finish succeeded. CloseImageFile then releases the file object in
        // both cases, and bOk keeps the outcome for the message.
        const bool bOk = m_pImageFile->Finish() && m_pImageFile->Commit();
        CloseImageFile();
        m_nStep = IMAGE_STEP_START;
        if (!bOk) {
            ErrorBox(
                FormatFileText("The flash image could not be written to '%s'.", m_strImageFileName.c_str()));
            return true;
        }
        Status("Firmware upload complete");
        return true;
    }
    default:
        m_nStep = IMAGE_STEP_START;
        return true;
    }
}
