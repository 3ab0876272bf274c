/*
 * Builds the texts that name a connection to a brick and gets the Bluetooth address back out of
 * them. Parsing splits a resource at its double colons, picks the field where its kind keeps the
 * address and accepts it only as twelve hexadecimal digits. Addresses that are parsed or converted
 * come out in upper case, so they can be compared as plain text; the Format functions insert what
 * they are given unchecked.
 */
#include "platform/nxt/nxt_resource.h"

#include <cctype>
#include <cstdio>
#include <vector>

namespace platform::nxt {

namespace {

// Empty fields are kept and a text without a separator gives one field; a USB resource gives five,
// with the address at index 3.
std::vector<std::string> SplitFields(const std::string& s) {
    std::vector<std::string> fields;
    size_t nStart = 0;
    for (;;) {
        size_t n = s.find("::", nStart);
        fields.push_back(s.substr(nStart, n == std::string::npos ? std::string::npos : n - nStart));
        if (n == std::string::npos)
            return fields;
        nStart = n + 2;
    }
}

bool IsAddress(const std::string& s) {
    if (s.size() != 12)
        return false;
    for (char c : s)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

std::string Upper(std::string s) {
    for (char& c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

std::string FormatUsbResource(const std::string& strAddress) {
    return "USB0::0x0694::0x0002::" + strAddress + "::RAW";
}

std::string FormatBootModeResource(int nBus, int nDevice) {
    return "USB0::0x03EB::0x6124::" + std::to_string(nBus) + "." + std::to_string(nDevice) + "::RAW";
}

std::string FormatBluetoothResource(const std::string& strName, const std::string& strAddress) {
    return "BTH::" + strName + "::" + strAddress;
}

bool IsBluetoothResource(const std::string& strResource) {
    return strResource.rfind("BTH::", 0) == 0;
}

bool IsBootModeResource(const std::string& strResource) {
    return strResource.find("0x03EB") != std::string::npos;
}

bool AddressFromResource(const std::string& strResource, std::string& strAddress) {
    strAddress.clear();
    std::vector<std::string> fields = SplitFields(strResource);
    std::string strCandidate;
    if (IsBluetoothResource(strResource) && fields.size() >= 3)
        strCandidate = fields.back(); // a name may hold "::" itself; the address is last
    else if (strResource.rfind("USB", 0) == 0 && !IsBootModeResource(strResource) && fields.size() == 5)
        strCandidate = fields[3];
    // For a boot-mode resource or an unknown form the candidate is still empty and fails here.
    if (!IsAddress(strCandidate))
        return false;
    strAddress = Upper(strCandidate);
    return true;
}

bool AddressToColonForm(const std::string& strAddress, std::string& strColon) {
    strColon.clear();
    if (!IsAddress(strAddress))
        return false;
    for (size_t i = 0; i < 12; i += 2) {
        if (i)
            strColon += ':';
        strColon += Upper(strAddress.substr(i, 2));
    }
    return true;
}

bool AddressFromColonForm(const std::string& strColon, std::string& strAddress) {
    strAddress.clear();
    if (strColon.size() != 17)
        return false;
    std::string s;
    for (size_t i = 0; i < 17; ++i) {
        // Indexes 2, 5, 8, 11 and 14 must hold the colons; the other twelve characters are
        // gathered and checked as digits.
        if (i % 3 == 2) {
            if (strColon[i] != ':')
                return false;
        } else {
            s += strColon[i];
        }
    }
    if (!IsAddress(s))
        return false;
    strAddress = Upper(s);
    return true;
}

std::string AddressFromBytes(const uint8_t* pBytes) {
    // Twelve digits and the terminator; pBytes must point to six readable bytes.
    char sz[13];
    std::snprintf(sz, sizeof sz, "%02X%02X%02X%02X%02X%02X", pBytes[0], pBytes[1], pBytes[2], pBytes[3],
                  pBytes[4], pBytes[5]);
    return sz;
}

} // namespace platform::nxt
