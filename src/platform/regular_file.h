#pragma once

#include "platform/unique_fd.h"

#include <QString>

// Opens the regular, readable file at `path` for reading. Folders, pipes, devices and sockets
// are refused without waiting on them. Invalid when refused.
UniqueFd openRegularFile(const QString& path);
