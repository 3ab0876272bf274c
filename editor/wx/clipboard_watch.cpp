// The clipboard watch on GTK: the clipboard's "owner-change" signal starts a request for its
// targets, whose answer arrives later as an event; nothing here waits. The calls are looked up
// in the toolkit the program already runs on.
#include "editor/wx/clipboard_watch.h"

#include <wx/app.h>

#include <dlfcn.h>

namespace {

using GtkClipboard = void;
using GdkAtom = void*;
using PfnTargetsReceived = void (*)(GtkClipboard*, GdkAtom*, int, void*);

struct GtkCalls {
    GtkClipboard* (*pfnClipboardGet)(GdkAtom) = nullptr;
    void (*pfnRequestTargets)(GtkClipboard*, PfnTargetsReceived, void*) = nullptr;
    int (*pfnTargetsIncludeText)(GdkAtom*, int) = nullptr;
    unsigned long (*pfnSignalConnectData)(void*, const char*, void (*)(), void*, void*, int) = nullptr;
    bool Load() {
        pfnClipboardGet =
            reinterpret_cast<decltype(pfnClipboardGet)>(::dlsym(RTLD_DEFAULT, "gtk_clipboard_get"));
        pfnRequestTargets = reinterpret_cast<decltype(pfnRequestTargets)>(
            ::dlsym(RTLD_DEFAULT, "gtk_clipboard_request_targets"));
        pfnTargetsIncludeText = reinterpret_cast<decltype(pfnTargetsIncludeText)>(
            ::dlsym(RTLD_DEFAULT, "gtk_targets_include_text"));
        pfnSignalConnectData =
            reinterpret_cast<decltype(pfnSignalConnectData)>(::dlsym(RTLD_DEFAULT, "g_signal_connect_data"));
        return pfnClipboardGet && pfnRequestTargets && pfnTargetsIncludeText && pfnSignalConnectData;
    }
};

GtkCalls g_gtk;
bool g_bWatching = false;
bool g_bHoldsText = false;

// GDK's predefined atom of the CLIPBOARD selection.
GdkAtom ClipboardAtom() {
    return reinterpret_cast<GdkAtom>(69);
}

void OnTargets(GtkClipboard*, GdkAtom* pTargets, int nTargets, void*) {
    const bool bHoldsText = pTargets && nTargets > 0 && g_gtk.pfnTargetsIncludeText(pTargets, nTargets);
    // The answer comes as no event of the program's own: one is posted, after which the idle
    // pass updates Paste's state.
    if (bHoldsText != g_bHoldsText && wxTheApp)
        wxTheApp->CallAfter([] {});
    g_bHoldsText = bHoldsText;
}

void OnOwnerChange(GtkClipboard* pClipboard, void*, void*) {
    g_gtk.pfnRequestTargets(pClipboard, &OnTargets, nullptr);
}

void StartWatching() {
    if (g_bWatching)
        return;
    g_bWatching = true;
    if (!g_gtk.Load())
        return;
    GtkClipboard* pClipboard = g_gtk.pfnClipboardGet(ClipboardAtom());
    if (!pClipboard)
        return;
    g_gtk.pfnSignalConnectData(pClipboard, "owner-change", reinterpret_cast<void (*)()>(&OnOwnerChange),
                               nullptr, nullptr, 0);
    g_gtk.pfnRequestTargets(pClipboard, &OnTargets, nullptr); // what it holds already
}

} // namespace

bool ClipboardHoldsText() {
    StartWatching();
    return g_bHoldsText;
}

void NoteClipboardText() {
    StartWatching();
    g_bHoldsText = true;
}
