// Whether the clipboard holds text, known without asking it. Asking the toolkit's clipboard waits
// for its owner in a loop of its own, and the update handlers that enable Paste run in every idle
// pass, also inside the toolkit's own modal questions, which then never draw. So the answer is
// kept here: it is asked for, without waiting, whenever the clipboard changes owner, and set at
// once when this program puts text there.
#pragma once

// The clipboard held text when last heard of (false until the first answer).
bool ClipboardHoldsText();
// This program has just put text on the clipboard.
void NoteClipboardText();
