#pragma once

#include "document_view/text_selection.h"
#include "engine/api/document_engine.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <array>
#include <functional>
#include <optional>

class Clipboard;

// The text side of an open document: each page's text with its character boxes, read once per
// page when first wanted; the permission word, read once per document; and a copy waiting for
// either. A copy needs no boxes: the pages it covers whose text is not read yet are read as
// plain text and kept for later copies. Runs on the UI thread; answers for an
// earlier document are dropped.
class PageTextStore : public QObject {
    Q_OBJECT
public:
    // Copies go to `clipboard`, which outlives the store.
    PageTextStore(DocumentEngine& engine, Clipboard& clipboard, QObject* parent = nullptr);

    // Texts for `document` from now on (null: none); what was read or waited for is forgotten.
    void setDocument(PdfDocumentRef document);

    // Page `pageIndex`'s text (0-based), or nullptr while it has not been read.
    const PdfPageText* text(int pageIndex) const;
    // Reads the page's text unless it was asked for already.
    void request(int pageIndex);
    // Gives up the reads still under way of the pages for which `leftBehind` holds (the view
    // moves away from them): the engine stops them, and a page is read again when asked anew.
    void giveUpReads(const std::function<bool(int pageIndex)>& leftBehind);

    // Reads the permission word unless it was asked for already. Reading it parses the file's
    // structure, so it is asked for after the first page is on screen, or by the first copy.
    void requestPermissions();
    // False once the document's permissions are known to forbid copying, or known to be
    // unreadable.
    bool isCopyAllowed() const;

    // Where a copy goes: the clipboard (Cmd+C), or the primary selection that a middle click
    // pastes on X11 (each new text selection).
    enum class CopyTarget { Clipboard, Selection };

    // Puts the text of `selection` on the clipboard once the text of every page it covers and the
    // permission word are known, unless the document forbids copying or its permissions could
    // not be read. A newer copy replaces one still waiting; nothing selected copies empty text.
    void copy(const TextSelection& selection);
    // The same for the primary selection, where the platform has one; nothing selected offers
    // nothing. A copy and an offer wait side by side.
    void offerAsSelection(const TextSelection& selection);

signals:
    void textArrived(int pageIndex);

private:
    void _onText(int pageIndex, const PdfPageText& text);
    void _onPermissions(const PdfPermissions& permissions);
    void _onPlainTexts(int firstPageIndex, const QStringList& texts);
    void _copyTo(CopyTarget target, const TextSelection& selection);
    void _readTextsForCopy();
    std::optional<int> _firstPageMissing(const TextSelection& selection) const;
    const QString* _copyText(int pageIndex) const;
    void _finishPendingCopies();
    void _finishPendingCopy(CopyTarget target);
    int _pageCount() const;

    DocumentEngine& _engine;
    Clipboard& _clipboard;
    PdfDocumentRef _document;
    quint64 _generation = 0;
    QHash<int, PdfPageText> _texts;
    QSet<int> _requested;
    struct Reading {
        quint64 serial = 0;
        QFuture<PdfPageText> text;
    };
    QHash<int, Reading> _reading;  // reads under way, by page
    quint64 _nextReadSerial = 1;
    QHash<int, QString> _plainTexts;  // pages read for a copy, without boxes
    bool _plainTextsPending = false;
    std::optional<PdfPermissions> _permissions;  // known yet?
    bool _permissionsRequested = false;
    std::array<std::optional<TextSelection>, 2> _pendingCopies;  // by CopyTarget
};
