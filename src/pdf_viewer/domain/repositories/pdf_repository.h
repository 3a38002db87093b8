#pragma once

#include <QFuture>
#include <QString>
#include <optional>

// Where documents are picked from. Completes with a file path, or nullopt when
// nothing was chosen. A failure of the underlying facility is carried by the future.
class PdfRepository {
public:
    virtual ~PdfRepository() = default;
    virtual QFuture<std::optional<QString>> pickPdfFile() = 0;
};
