/*
 * Stores and compares the fixed-size names of texture slots.
 */
#include "render/TextureEntry.h"

#include <cstring>
#include <strings.h>

void SetTextureName(TextureEntry& entry, const char* name)
{
    // Zeroing first keeps the last byte as terminator when strncpy fills the other 31.
    std::memset(entry.name, 0, sizeof entry.name);
    if (name)
        std::strncpy(entry.name, name, sizeof entry.name - 1);
}

bool TextureNameMatches(const TextureEntry& entry, const char* name)
{
    return name && entry.name[0] != '\0' && strncasecmp(entry.name, name, sizeof entry.name - 1) == 0;
}
