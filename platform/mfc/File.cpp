/*
 * Reads regular files through a POSIX descriptor, with hFileNull marking that none is open. Open
 * stores the descriptor only after its checks have passed, and its failures go through one helper
 * that fills the exception object and sets errno. Reading and the length query give 0 when no file
 * is open.
 */
#include "platform/mfc/File.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int CauseFromErrno(int err) {
    switch (err) {
    case ENOENT:
        return CFileException::fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return CFileException::badPath;
    case EMFILE:
    case ENFILE:
        return CFileException::tooManyOpenFiles;
    case EACCES:
    case EPERM:
        return CFileException::accessDenied;
    case EISDIR:
    case EINVAL:
        return CFileException::invalidFile;
    default:
        return CFileException::genericException;
    }
}

void Fail(CFileException* error, const std::string& path, int err) {
    if (error) {
        error->m_cause = CauseFromErrno(err);
        error->m_lOsError = err;
        error->m_strFileName = path;
    }
    // Set even without an exception object, so a caller who passed none can still find the cause
    // in errno.
    errno = err;
}

}  // namespace

CFile::~CFile() {
    // Not virtual dispatch: a subclass has already closed what it added in its own destructor.
    if (m_hFile != hFileNull) {
        ::close(m_hFile);
        m_hFile = hFileNull;
    }
}

bool CFile::Open(const std::string& path, unsigned openFlags, CFileException* error) {
    (void)openFlags;  // read-only; sharing modes have no meaning here
    if (m_hFile != hFileNull)
        Close();
    // Stored before the open, so the path is kept even when the open fails. The call is virtual,
    // so a subclass may store another form; the open below uses the path as given.
    SetFilePath(path);
    if (path.empty()) {
        Fail(error, path, ENOENT);
        return false;
    }
    // O_NONBLOCK so that a FIFO named by mistake cannot hang the open; it does nothing for files.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        Fail(error, path, errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        // Saved first, since close may change errno.
        int err = errno;
        ::close(fd);
        Fail(error, path, err);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        Fail(error, path, S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
        return false;
    }
    m_hFile = fd;
    return true;
}

void CFile::SetFilePath(const std::string& path) {
    std::error_code ec;
    std::filesystem::path full = path.empty() ? std::filesystem::path() : std::filesystem::absolute(path, ec);
    // When no absolute path can be made, the path is kept as given.
    m_strFileName = ec || full.empty() ? path : full.string();
}

unsigned CFile::Read(void* buffer, unsigned count) {
    if (m_hFile == hFileNull || buffer == nullptr)
        return 0;
    unsigned done = 0;
    auto* out = static_cast<char*>(buffer);
    // One read may return less than asked: if a request for 100 bytes yields 60, the next asks for
    // 40 at offset 60. An interrupting signal only repeats the call.
    while (done < count) {
        ssize_t n = ::read(m_hFile, out + done, count - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<unsigned>(n);
    }
    return done;
}

void CFile::Close() {
    if (m_hFile != hFileNull) {
        ::close(m_hFile);
        m_hFile = hFileNull;
    }
}

uint64_t CFile::GetLength() const {
    struct stat st {};
    if (m_hFile == hFileNull || ::fstat(m_hFile, &st) != 0)
        return 0;
    return static_cast<uint64_t>(st.st_size);
}
