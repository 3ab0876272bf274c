// The transfer windows on screen: each transfer window's model inside the robot window frame
// every robot window shares (comm_window_view.h).
#pragma once

// Installs the maker of the transfer windows on screen, used while an application runs.
void InstallTransferWindowViews();
