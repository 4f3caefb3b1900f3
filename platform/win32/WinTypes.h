#pragma once
// The scalar types and the RECT record that the Windows-shaped calls of our layer take. The same
// typedefs may be repeated by other layer headers; C++ allows a typedef to be declared again as the
// same type.
#include <cstdint>

typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef uint32_t UINT;
typedef int32_t INT;
typedef int32_t BOOL;
typedef int32_t LONG;
typedef uint32_t ULONG;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

#ifndef QV_HAVE_RECT
#define QV_HAVE_RECT
struct RECT {
    int32_t left, top, right, bottom;
};
struct POINT {
    int32_t x, y;
};
#endif
