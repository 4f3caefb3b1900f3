/*
 * Formats a ride's list label in a fixed buffer, where snprintf cuts a longer one to 127
 * characters.
 */
#include "park/RideListName.h"

#include <cstdio>

#include "park/MovakDoc.h"
#include "park/RideRecord.h"

std::string RideListName(const CMovakDoc& doc, const CRideRecord& record) {
    const char* type = record.GetTypeName();
    if (!type)
        type = "";
    char text[128];
    if (record.HasCustomName()) {
        const std::string name = doc.GetUserString(static_cast<int>(record.GetNameIndex()));
        std::snprintf(text, sizeof text, "%s - %s", name.c_str(), type);
    } else {
        // Byte 2 holds the number: arguments of 0x00050000 give 5.
        const int number = static_cast<int>((record.GetNameArguments() >> 16) & 0xFF);
        std::snprintf(text, sizeof text, "%s %d", type, number);
    }
    return text;
}
