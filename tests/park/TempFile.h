#pragma once
// A file in the test's temporary folder, removed again when the object goes.
#include <atomic>
#include <cstdio>
#include <span>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/ParkWriter.h"

class TempFile {
public:
    // name's extension picks the file kind the document reads it as.
    explicit TempFile(const std::string& name) {
        static std::atomic<int> counter{0};
        m_path = ::testing::TempDir() + "qvpark_" + std::to_string(::getpid()) + "_" +
                 std::to_string(counter++) + "_" + name;
    }
    TempFile(const std::string& name, std::span<const uint8_t> bytes) : TempFile(name) { Write(bytes); }
    ~TempFile() { std::remove(m_path.c_str()); }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    void Write(std::span<const uint8_t> bytes) { ASSERT_TRUE(fixture::WriteFile(m_path, bytes)) << m_path; }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};
