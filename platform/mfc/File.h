#pragma once
// A file object in the shape the park reader derives from: open with flags and an exception object
// that receives the system's error code, and virtual SetFilePath / Read / Close that a subclass
// overrides. Built on POSIX file descriptors.
#include <cstdint>
#include <string>

// What a failed open leaves behind: a cause and the operating system's error number (errno).
class CFileException {
public:
    enum Cause {
        none = 0,
        genericException,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,
        invalidFile,
    };

    CFileException() = default;
    CFileException(int cause, long osError) : m_cause(cause), m_lOsError(osError) {}

    int m_cause = none;
    long m_lOsError = -1;  // -1 until an open fails with a system error
    std::string m_strFileName;
};

class CFile {
public:
    // Open flags. Only reading is supported; the sharing modes are accepted and have no effect on
    // Linux, where the park is mapped and read within one open.
    enum OpenFlags : unsigned {
        modeRead = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        typeBinary = 0x8000,
    };

    static constexpr int hFileNull = -1;

    CFile() = default;
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;
    virtual ~CFile();  // closes a file that is still open

    // Opens an existing regular file for reading. On failure returns false and, when given, fills
    // the exception object with the cause and errno (a folder or other non-regular file is refused
    // with EISDIR or EINVAL, as the program can only read plain files).
    bool Open(const std::string& path, unsigned openFlags, CFileException* error = nullptr);

    // Stores the file's path; the base makes it absolute.
    virtual void SetFilePath(const std::string& path);
    // Reads up to count bytes; returns the number read (0 at the end or on an error).
    virtual unsigned Read(void* buffer, unsigned count);
    // Closes the file when one is open; safe to call again.
    virtual void Close();

    uint64_t GetLength() const;
    const std::string& GetFilePath() const { return m_strFileName; }
    bool IsOpen() const { return m_hFile != hFileNull; }

    int m_hFile = hFileNull;  // the file descriptor, hFileNull when no file is open

protected:
    std::string m_strFileName;
};
