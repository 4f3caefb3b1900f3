/*
 * Maps the first bytes of an open file for reading: Create takes a duplicate of the descriptor and
 * the length, MapView maps them on its first call and returns the same view after that, and Close
 * undoes both. Failures leave the reason in errno.
 */
#include "platform/win32/FileMapping.h"

#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sys/mman.h>
#include <unistd.h>

namespace plat {

bool FileMapping::Create(int fd, uint64_t length) {
    Close();
    if (length == 0 || length > std::numeric_limits<size_t>::max()) {
        errno = EINVAL;
        return false;
    }
    int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (own < 0)
        return false;
    m_fd = own;
    m_length = static_cast<size_t>(length);
    return true;
}

const uint8_t* FileMapping::MapView() {
    if (m_fd < 0) {
        errno = EBADF;
        return nullptr;
    }
    if (m_view)
        return m_view;
    void* p = ::mmap(nullptr, m_length, PROT_READ, MAP_PRIVATE, m_fd, 0);
    if (p == MAP_FAILED)
        return nullptr;
    m_view = static_cast<const uint8_t*>(p);
    return m_view;
}

void FileMapping::UnmapView() {
    if (m_view) {
        ::munmap(const_cast<uint8_t*>(m_view), m_length);
        m_view = nullptr;
    }
}

void FileMapping::Close() {
    // The view goes first, as munmap needs the m_length that is cleared below.
    UnmapView();
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    m_length = 0;
}

}  // namespace plat
