#pragma once
// A read-only mapping of a whole open file into memory (the file-mapping object and its view),
// built on mmap. The file must stay open while the view is in use.
#include <cstddef>
#include <cstdint>

namespace plat {

class FileMapping {
public:
    FileMapping() = default;
    FileMapping(const FileMapping&) = delete;
    FileMapping& operator=(const FileMapping&) = delete;
    ~FileMapping() { Close(); }

    // Creates the mapping object for the first length bytes of the open descriptor fd; false when
    // the length is 0 or does not fit the address space, or the descriptor is not usable (errno set).
    bool Create(int fd, uint64_t length);
    // Maps a read-only view of the whole mapping; null on failure (errno set). One view at a time.
    const uint8_t* MapView();
    // Removes the view; safe when there is none.
    void UnmapView();
    // Removes the view and the mapping object; safe to call again.
    void Close();

    bool IsCreated() const { return m_fd >= 0; }
    const uint8_t* GetView() const { return m_view; }
    size_t GetLength() const { return m_length; }

private:
    int m_fd = -1;  // our own duplicate of the file's descriptor
    size_t m_length = 0;
    const uint8_t* m_view = nullptr;
};

}  // namespace plat
