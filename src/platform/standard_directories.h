#pragma once

#include <QString>

// The system's standard directories; the document view keeps scratch data in the
// temporary one.
class StandardDirectories {
public:
    virtual ~StandardDirectories() = default;
    virtual QString temporaryDirectory() const = 0;
};

class SystemStandardDirectories : public StandardDirectories {
public:
    QString temporaryDirectory() const override;
};
