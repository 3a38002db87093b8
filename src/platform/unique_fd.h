/*
 * Move-only ownership of a POSIX descriptor, with -1 as the empty state: moving hands the number
 * over through release() and leaves the source empty.
 */
#pragma once

#include <unistd.h>
#include <utility>

// Owns one open file descriptor and closes it when it goes.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : _fd(fd) {}
    ~UniqueFd() { reset(); }
    UniqueFd(UniqueFd&& other) noexcept : _fd(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept
    {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const { return _fd; }
    bool isValid() const { return _fd >= 0; }
    int release() { return std::exchange(_fd, -1); }
    // The new descriptor must not be the one already held, which is closed before the number is
    // stored.
    void reset(int fd = -1)
    {
        if (_fd >= 0)
            ::close(_fd);
        _fd = fd;
    }

private:
    int _fd = -1;
};
