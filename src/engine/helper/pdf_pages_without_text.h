#pragma once

#include "engine/helper/pdf_file_snapshot.h"

#include <QSet>
#include <optional>

// The pages of one open document found to hold no text, remembered for its file's version for
// as long as the process runs. Qt's PDF module keeps the page it loaded, kilobytes that are
// never freed, each time it is asked for the text of a page without any; a page found so is
// therefore read once per version of its file, not once per open of it. The last
// kRememberedFiles file versions are remembered; the oldest is forgotten first.
class PdfPagesWithoutText {
public:
    static constexpr int kRememberedFiles = 256;

    // Remembered under `version`; only for this open when the version is unknown.
    explicit PdfPagesWithoutText(std::optional<PdfFileVersion> version);

    bool contains(int pageIndex) const;
    void insert(int pageIndex);

private:
    std::optional<PdfFileVersion> _version;
    QSet<int> _ownPages;  // used when the version is unknown
};
