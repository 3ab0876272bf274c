// The system's command, pane and message ids. They are the routing keys of every command, whatever
// window has the focus; menus, toolbars and tests all speak them. The text views' own ids (editing,
// caret, bookmarks, the clipboard and undo) are the editor's.
#pragma once
#include "editor/text_view_model.h"

enum : int {
    // The framework's standard commands.
    ID_FILE_NEW = 57600,
    ID_FILE_OPEN = 57601,
    ID_FILE_CLOSE = 57602,
    ID_FILE_SAVE = 57603,
    ID_FILE_SAVE_AS = 57604,
    ID_FILE_PRINT_SETUP = 57606,
    ID_FILE_MRU_FIRST = 57616,
    ID_FILE_MRU_LAST = 57631,
    ID_APP_ABOUT = 57664,
    ID_APP_EXIT = 57665,
    ID_HELP_INDEX = 57670,

    // The system's own commands that the frame owns or shows.
    ID_FILE_SAVE_ALL = 33346,
    ID_COMPILE_PROGRAM = 32839,
    ID_COMPILE_AND_DOWNLOAD = 32841,
    ID_MENU_LEVEL_BASIC = 33311,
    ID_MENU_LEVEL_EXPERT = 33312,
    ID_MENU_LEVEL_SUPER_USER = 33313,
    ID_VIEW_FUNCTION_LIBRARY = 33355,
    ID_VIEW_FILE_EXPLORER = 33356,
    ID_VIEW_ERRORS_PANE = 323,
    ID_VIEW_FIND_IN_FILES = 33499,
    ID_VIEW_COMPILE_ERRORS = 33353,
    ID_DEBUG_START = 33366,
    ID_DEBUG_STOP = 33367,
    ID_DEBUG_RESUME = 33368,
    ID_DEBUG_SUSPEND = 33369,
    ID_DEBUG_STEP_OVER = 33370,
    ID_DEBUG_STEP_IN = 33371,
    ID_DEBUG_STEP_OUT = 33372,
    ID_DEBUG_STEP = 33373,
    ID_FONT_INCREASE = 33328,
    ID_FONT_DECREASE = 33329,
    ID_VIEW_SOURCE_FILE_FIRST = 32795,
    ID_VIEW_SOURCE_FILE_LAST = 32834,
    ID_SHOW_START_PAGE = 33099,
    ID_CUSTOMIZE = 33414,
    ID_APP_LOOK_FIRST = 273,
    ID_APP_LOOK_LAST = 281,
    ID_DEBUG_WINDOW_FIRST = 33430, // + debugger window kind
    ID_DOWNLOAD_NXT_FIRMWARE = 32846,
    ID_TEST_I2C = 32987,
    ID_NXT_LINK_SETUP = 32988,
    ID_ABOUT_CLOSE = 1277,

    // Status bar panes.
    ID_INDICATOR_PROGRAM = 32880,
    ID_INDICATOR_READ_ONLY = 32881,
    ID_INDICATOR_COMPILE = 32882,
    ID_INDICATOR_POSITION = 32883,

    // Toolbars and docking panes.
    ID_STANDARD_TOOLBAR = 59392,
    ID_EDIT_TOOLBAR = 33339,
    ID_BOOKMARK_TOOLBAR = 33340,
    ID_DEBUG_TOOLBAR = 33363,
    ID_FILE_EXPLORER_PANE = 293,
    ID_FUNCTION_LIBRARY_PANE = 292,
    ID_ERRORS_PANE = 323,
    ID_FIND_IN_FILES_PANE = 330,

    // Timers.
    ID_TIMER_SPLASH = 1005,
};

// Messages posted to the main frame (the transfer's end, 0x407, is the robot tools' own).
enum : unsigned {
    WM_TEMPLATE_HELP_REFRESH = 0x40C,
    WM_TEXT_APPENDED = 0x412,
};

constexpr int kDebugWindowKinds = 24;

// The framework's menu and tool items take ids below 0x7FFF, and most of the system's ids lie
// above. Each id at or above kFirstMappedId gets its own item id from a range of its own the first
// time it is asked for; events are turned back into the system's id before routing.
constexpr int kFirstMappedId = 20000;
int ToItemId(int nCommandId);
int FromItemId(int nItemId);
