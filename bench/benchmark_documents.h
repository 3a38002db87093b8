#pragma once

#include <QSizeF>
#include <QString>
#include <QTemporaryDir>
#include <memory>

// Writes the documents the benchmark opens: text pages like a report or a book, and one
// very large drawing. Files are written once per folder and reused when already there.
class BenchmarkDocuments {
public:
    static constexpr QSizeF kPortrait{595, 842};  // A4
    static constexpr QSizeF kLandscape{842, 595};
    static constexpr int kLandscapeEvery = 100;  // every 100th page is turned
    static constexpr double kLargeSide = 14400;  // the largest page size PDF readers commonly accept

    // With an empty `folder` the files go into a temporary folder removed at the end of the run.
    explicit BenchmarkDocuments(const QString& folder = QString());
    ~BenchmarkDocuments();

    bool isValid() const { return !_folder.isEmpty(); }
    QString folder() const { return _folder; }

    // `count` pages of text; page i is landscape when (i + 1) is a multiple of kLandscapeEvery.
    // Returns the file's path, or an empty string when it could not be written.
    QString textPages(int count);
    // One page of kLargeSide × kLargeSide points covered by a labelled grid.
    QString largePage();
    // `count` A4 pages of text, except page `slowPageIndex` (0-based), which draws kSlowFormShapes
    // small filled rectangles of many colours `slowPageRepeats()` times over: seconds for the
    // engine to draw at preview size on this machine, while every other page takes milliseconds.
    // With `slowPageIndex` −1 every page is text: the same document without the slow page.
    QString slowPageDocument(int count, int slowPageIndex);

    // `count` A4 pages packed with small text in many different characters, the way a dense
    // paper is (reading one page's text with a box for each character takes real time); with
    // `withText` false, its twin: the same pages with a grey bar where each line of text stands,
    // and only the page number as text.
    QString textPaper(int count, bool withText);
    // A file whose page tree lists itself as its own kid: an engine that follows the tree never
    // gets to a page.
    QString loopingPageTree();

    // How often the slow page draws its rectangles, so that the PDF module takes about
    // kSlowPageTargetMs for it at preview size here: measured once, on a page drawing them
    // kCalibrationRepeats times. Machines differ tenfold; a fixed page was done on a fast one
    // before the benchmark could act while it was being drawn.
    int slowPageRepeats();
    // What the calibration measured for one drawing of the rectangles, in milliseconds.
    double slowFormMs() const { return _slowFormMs; }

    static constexpr int kSlowFormShapes = 20000;
    static constexpr int kSlowPageTargetMs = 4000;
    static constexpr int kCalibrationRepeats = 10;

    static QSizeF textPageSize(int pageIndex);

private:
    QString fileFor(const QString& name) const;
    QString slowPageFile(const QString& name, int count, int slowPageIndex, int repeats);

    int _slowPageRepeats = 0;
    double _slowFormMs = 0;

    std::unique_ptr<QTemporaryDir> _temporary;
    QString _folder;
};
