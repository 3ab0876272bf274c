// What the link asks of the robot window that owns it. The window layer (robot tools) derives
// its communication window from this interface and registers the open one; with none registered
// the link runs as if no window were open (tests and the probe install their own).
#pragma once
#include <string>

class ILinkWindow {
  public:
    virtual ~ILinkWindow() = default;
    // The user cancelled the window's operation: an exchange in progress ends with false.
    virtual bool IsCancelled() { return false; }
    // The window's firmware state: 2 once it found firmware on the robot.
    virtual int GetFirmwareState() { return 0; }
    virtual bool SkipsRobotSetup() { return false; }
    // Message 0x406 (link settings changed), posted with the baud index and the reply option.
    virtual void PostLinkSettingsChanged(int /*nBaudIndex*/, bool /*bComplementReply*/) {}
    virtual void ShowLinkDescription(int /*nBaudIndex*/, bool /*bComplementSend*/) {}
    // The traffic summary for the window's statistics text.
    virtual void ForwardToLinkWindow(const std::string& /*strText*/) {}
    // A frame came without a request; the window logs it.
    virtual void LogUnsolicitedInput(const std::string& /*strOpcodeText*/, bool /*bIsReply*/) {}
    // Message 0x40a (bytes received), posted from the serial watch thread; false when it could
    // not be posted.
    virtual bool PostBytesReceived() { return true; }
    // The NXT transport lost its brick: the window abandons its operation.
    virtual void OnTransportAbort() {}
    // A new link was made for the window: it shows the link's statistics line and starts its
    // connect steps again from state 0.
    virtual void ShowStatisticsText() {}
    virtual void SetLinkState(int /*nState*/) {}
    // The link's settings changed under the window: it refreshes its statistics display.
    virtual void PostStatisticsRefresh() {}
};

// The active robot window, null when none is open.
ILinkWindow* GetActiveLinkWindow();
void SetActiveLinkWindow(ILinkWindow* pWindow);
// The window the serial read path tells of received bytes; null: nobody.
ILinkWindow* GetLinkNotifyWindow();
void SetLinkNotifyWindow(ILinkWindow* pWindow);
