// One wx application for the whole test program: GTK cannot be started twice in one process.
#pragma once
#include "ui/wx_test_session.h"

inline bool StartWx() {
    static WxSession s_session;
    return s_session.bOk;
}
