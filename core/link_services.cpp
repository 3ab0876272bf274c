/*
 * Defines the link lock and checks baud-rate indexes, turning an index into bits per second: 3
 * gives 19200, 9 gives 2400.
 */
#include "core/link_services.h"

#include "core/elapsed_time.h"

platform::CNamedMutex g_commLinkLock("Messaging");

int BaudIndexIfValid(int nIndex, int nCheck) {
    return nCheck <= 8 ? nIndex : 0;
}

int ClampBaudIndex(int nIndex) {
    return nIndex >= 0 && nIndex <= 8 ? nIndex : 0;
}

int BaudRateFromIndex(int nIndex) {
    static const int rates[] = {2400, 4800, 9600, 19200, 38400, 57600, 115200, 128000, 256000};
    return nIndex >= 1 && nIndex <= 8 ? rates[nIndex] : 2400;
}
