#pragma once
// The application object. It owns the program's settings and services; the park, track and ride code
// reach it through theApp. This part holds what the park loader needs: buffer allocation and the
// report of a failed open.
#include <cstddef>
#include <cstdint>
#include <string>

class CMovakApp {
public:
    CMovakApp() = default;
    CMovakApp(const CMovakApp&) = delete;
    CMovakApp& operator=(const CMovakApp&) = delete;
    virtual ~CMovakApp() = default;

    // A new zero-filled byte array of size bytes; when it cannot be had, shows "Out of memory!" and
    // returns null. Release it with FreeBuffer.
    static uint8_t* AllocBuffer(size_t size);
    // Frees an array from AllocBuffer; accepts null.
    static void FreeBuffer(uint8_t* buffer);

    // Shows string stringId with %1 = the runtime library's text for *errorNumber (for errno when
    // errorNumber is null) and %2 = path, in a box with an OK button.
    static void ReportOpenError(unsigned stringId, const std::string& path, const long* errorNumber);
};

// The program's one application object.
extern CMovakApp theApp;
