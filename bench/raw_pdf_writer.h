#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QSizeF>
#include <QString>

// Writes a plain, uncompressed PDF file page by page, straight to disk, so that documents of
// thousands of pages take well under a second. Page contents are PDF drawing operators; they
// can use the fonts /F1 (Helvetica) and /F2 (Helvetica-Bold) in the Windows Latin-1 encoding.
class RawPdfWriter {
public:
    explicit RawPdfWriter(const QString& path);

    bool isOpen() const { return _file.isOpen(); }
    // A form XObject of `bbox` drawing `content`; its object number, for addPage's `forms`.
    int addForm(QSizeF bbox, const QByteArray& content);
    // A page; it can draw each of `forms` as /S0, /S1 … ("/S0 Do").
    void addPage(QSizeF size, const QByteArray& content, const QList<int>& forms = {});
    // Writes the page tree, the cross-reference table and the trailer, and closes the file.
    bool finish();

    // `text` as a PDF string literal in the fonts' encoding.
    static QByteArray string(const QString& text);
    static QByteArray number(double value);

private:
    int reserveObject();
    void writeObject(int number, const QByteArray& body);

    QFile _file;
    QList<qint64> _offsets;  // by object number − 1; −1 until written
    QList<int> _pages;
    bool _failed = false;
};
