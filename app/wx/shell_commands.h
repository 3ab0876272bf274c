// The application's commands beyond the program commands: platform type, the setup and
// platform dialogs, Preferences, the information windows, help pages and the start page, and
// registry maintenance. Their rows join the application's command table.
#pragma once
#include "app/wx/program_commands.h"

#include <cstdint>
#include <string>
#include <vector>

class wxWindow;

const std::vector<AppCommandRow>& GetShellCommandRows();
// The program host of the configuration block while the application runs (false removes it).
void InstallShellConfigSourceHost(bool bInstall);
// Update handlers of items whose commands nothing handles.
void AddUpdateOnlyCommands(CCommandTable& table);

// The platform command that carries the check mark for a platform and feature mask (bits 0x20 and
// 0x40 ignored, a mask of 0 counting as 1); 33030 when no row matches.
int FindCheckedPlatformCommand(int nPlatformType, uint32_t nFeatureMask);
// A change of platform or features: the robot window closed, the settings stored, the menus
// rebuilt (in every case) and the settings key flushed.
void SetPlatformAndFeaturesAndFlush(int nPlatformType, uint32_t nFeatureMask);

// New program from a template file: the file opened under its new name and compiled, or, when it
// is missing, "Template File '%s' not found" and an empty program.
void NewFromTemplate(const std::string& strTemplate, const std::string& strNewName);

// Help pages and the start page.
std::string GetHelpTopicPath(int nCommand);
bool OpenHtmlPage(const std::string& strPath, const std::string& strTitle);
// The first existing of the documentation folder's candidates for the page; false when none.
bool OpenDocumentationPage(const std::string& strPage);
bool OpenHelpTopic(int nCommand);
void ShowStartPage();
// F1: the help book's contents; a keyword: its index entry (the index when unknown). False when
// the book is not installed.
bool ShowHelpContents();
bool ShowHelpKeyword(const std::string& strKeyword);
wxWindow* GetHelpWindow();
// The help window goes with the main frame.
void CloseHelpWindows();
// Getting Started once when its page is newer than "WhatsNewFileModifiedDate".
void ShowGettingStartedIfNew();

// Registry maintenance.
void OnDeleteSavedWindowPositions();
void OnDeleteAllRegistryValues();

extern const char kDeleteAllRegistryQuestion[];
extern const char kAppWillExitMessage[];
