// Window tests' screenshots: what the X server shows of a window, saved as PNG into the test's
// output folder ("screenshots/").
#pragma once
#include <dlfcn.h>
#include <filesystem>
#include <string>
#include <wx/app.h>
#include <wx/utils.h>
#include <wx/window.h>

// Lets the window system map and paint what was shown.
inline void Settle() {
    for (int i = 0; i < 20; ++i) {
        wxYield();
        wxMilliSleep(10);
    }
}

// The window's pixels as the X server holds them, read through GDK (which the window layer has
// loaded already) and written as PNG into the test's output folder.
inline std::string Screenshot(wxWindow* pWnd, const std::string& strName) {
    pWnd->Refresh();
    pWnd->Update();
    Settle();
    std::filesystem::path folder = std::filesystem::current_path() / "screenshots";
    std::filesystem::create_directories(folder);
    std::string strPath = (folder / strName).string();
    using GetWindow = void* (*)(void*);
    using FromWindow = void* (*)(void*, int, int, int, int);
    using Save = int (*)(void*, const char*, const char*, void**, ...);
    using Unref = void (*)(void*);
    auto pfnGetWindow = reinterpret_cast<GetWindow>(dlsym(RTLD_DEFAULT, "gtk_widget_get_window"));
    auto pfnFromWindow = reinterpret_cast<FromWindow>(dlsym(RTLD_DEFAULT, "gdk_pixbuf_get_from_window"));
    auto pfnSave = reinterpret_cast<Save>(dlsym(RTLD_DEFAULT, "gdk_pixbuf_save"));
    auto pfnUnref = reinterpret_cast<Unref>(dlsym(RTLD_DEFAULT, "g_object_unref"));
    if (!pfnGetWindow || !pfnFromWindow || !pfnSave || !pfnUnref)
        return "";
    void* pGdkWindow = pfnGetWindow(pWnd->GetHandle());
    wxSize size = pWnd->GetSize();
    void* pPixbuf = pGdkWindow ? pfnFromWindow(pGdkWindow, 0, 0, size.GetWidth(), size.GetHeight()) : nullptr;
    if (!pPixbuf)
        return "";
    pfnSave(pPixbuf, strPath.c_str(), "png", nullptr, nullptr);
    pfnUnref(pPixbuf);
    return strPath;
}
