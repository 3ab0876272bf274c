// The screen capture of the editor's window tests, apart from the X headers' macros.
#include "wx_test_app.h"

#include <wx/evtloop.h>
#include <wx/timer.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <filesystem>

bool SaveScreenRect(const wxRect& rect, const std::string& strPath) {
    { // a real event loop for a moment, so GTK's frame clock paints the windows
        wxGUIEventLoop loop;
        wxTimer timer;
        timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { loop.Exit(); });
        timer.StartOnce(400);
        loop.Run();
    }
    Display* pDisplay = XOpenDisplay(nullptr);
    if (!pDisplay)
        return false;
    XImage* pImage = XGetImage(pDisplay, DefaultRootWindow(pDisplay), rect.GetX(), rect.GetY(),
                               unsigned(rect.GetWidth()), unsigned(rect.GetHeight()), AllPlanes, ZPixmap);
    if (!pImage) {
        XCloseDisplay(pDisplay);
        return false;
    }
    wxImage image(rect.GetWidth(), rect.GetHeight());
    for (int y = 0; y < rect.GetHeight(); ++y) {
        for (int x = 0; x < rect.GetWidth(); ++x) {
            const unsigned long nPixel = XGetPixel(pImage, x, y);
            image.SetRGB(x, y, (nPixel >> 16) & 0xFF, (nPixel >> 8) & 0xFF, nPixel & 0xFF);
        }
    }
    XDestroyImage(pImage);
    XCloseDisplay(pDisplay);
    std::filesystem::create_directories(std::filesystem::path(strPath).parent_path());
    return image.SaveFile(wxString::FromUTF8(strPath), wxBITMAP_TYPE_PNG);
}
