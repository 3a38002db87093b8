#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// One page of a generated PDF: its size in points and the lines of text drawn on it.
struct PdfFixturePage {
    QSizeF size;
    QStringList lines;
};

// Writes test files into a temporary folder that lives as long as this object.
// Generated pages hold black text on white, one line per entry, from the top-left.
class PdfFixtures {
public:
    PdfFixtures();

    bool isValid() const { return _dir.isValid(); }
    QString path(const QString& name) const { return _dir.filePath(name); }

    // Writes `pages` as the PDF `name` and returns its path (empty on failure).
    QString write(const QString& name, const QList<PdfFixturePage>& pages);
    // One page per size, each with the single line pageLabel(index).
    QString sized(const QString& name, const QList<QSizeF>& sizes);
    // `count` pages of `size`, each with the single line pageLabel(index).
    QString uniform(const QString& name, int count, QSizeF size = QSizeF(595, 842));

    // A one-page PDF written out by hand: `pageEntries` go into the page dictionary (for
    // example "/MediaBox [100 100 500 600] /Rotate 90"), `content` is the page's content
    // stream, which can draw text with the font /F1 (Helvetica).
    QString handWritten(const QString& name, const QByteArray& pageEntries, const QByteArray& content);

    // One A4 page per line, each showing its line in Helvetica, written out by hand: two files of
    // lines as long as each other's are as long as each other.
    QString textPages(const QString& name, const QStringList& lines);
    // Pages of `sizes` whose first page takes the engine long to draw (10^levels small discs); the
    // others are empty. For what happens while a slow render is under way.
    QString heavyFirstPage(const QString& name, const QList<QSizeF>& sizes, int levels = 5);
    // One page of `size` covered with ink of `color` at `opacity` (0..1).
    QString translucentInk(const QString& name, QColor color, qreal opacity, QSizeF size = QSizeF(200, 200));
    // A broken page tree: its /Kids lists `listedPages` empty A4 pages but its /Count says
    // `statedCount`.
    QString miscountedPageTree(const QString& name, int listedPages, int statedCount);
    // A page tree whose /Kids lists the tree itself (238 bytes): the PDF module loops on it for good.
    QString selfListingPageTree(const QString& name);
    // `count` empty pages of `size`, written out by hand: quick for thousands of pages, where the
    // toolkit's PDF writer takes a long time.
    QString blankPages(const QString& name, int count, QSizeF size = QSizeF(595, 842));

    // Copies made with the qpdf command-line tool; empty when it is missing or fails.
    static bool hasQpdfTool();
    // Needs `userPassword` to open.
    QString withUserPassword(const QString& source, const QString& name,
                             const QString& userPassword = QStringLiteral("secret"));
    // Opens without a password but carries the permission word that `restrictions`
    // (qpdf options such as "--extract=n" or "--print=none") make.
    QString restricted(const QString& source, const QString& name, const QStringList& restrictions);
    // Page `pageNumber` (1-based) turned by `degrees` clockwise through the page's /Rotate entry.
    QString rotated(const QString& source, const QString& name, int degrees, int pageNumber = 1);

    // Things that are not PDF files, under PDF names.
    QString textFile(const QString& name, const QByteArray& content = "This is plain text, not a PDF.\n");
    QString folder(const QString& name);
    QString fifo(const QString& name);        // empty where named pipes do not exist
    QString unreadable(const QString& name);  // a PDF without read permission
    QString missing(const QString& name) const;

    // The text of a generated page's single line.
    static QString pageLabel(int pageIndex);
    // The band in which line `line` of a generated page is drawn, in points from the
    // page's top-left corner, as wide as a page of `pageWidth`.
    static QRectF lineArea(int line, qreal pageWidth);

    static constexpr qreal margin = 36;
    static constexpr qreal lineHeight = 20;
    static constexpr int fontPixelSize = 14;

private:
    static QByteArray stream(const QByteArray& content, const QByteArray& entries = QByteArray());
    static QList<QByteArray> catalogAndPageTree(int listedPages, int statedCount);
    QString fromObjects(const QString& name, const QList<QByteArray>& objects);
    QString emptyPageTree(const QString& name, int listedPages, int statedCount, QSizeF size);
    bool runQpdf(const QStringList& arguments, const QString& output);
    QTemporaryDir _dir;
};
