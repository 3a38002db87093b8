#pragma once

#include "pdf_viewer/domain/repositories/pdf_repository.h"
#include "pdf_viewer/presentation/controllers/document_view_handle.h"
#include "platform/application_quitter.h"
#include "platform/clipboard.h"
#include "platform/file_dialog.h"
#include "platform/platform_services.h"
#include "platform/url_opener.h"

#include <QList>
#include <QPromise>
#include <QUrl>
#include <memory>
#include <optional>
#include <vector>

// A repository whose answers the test gives by hand.
class FakeRepository : public PdfRepository {
public:
    QFuture<std::optional<QString>> pickPdfFile() override;
    int requests() const { return static_cast<int>(_pending.size()) + _answered; }
    bool hasPending() const { return !_pending.empty(); }
    void answer(const std::optional<QString>& path);
    void fail(const char* message);

private:
    std::vector<std::shared_ptr<QPromise<std::optional<QString>>>> _pending;
    int _answered = 0;
};

// A file dialog whose answers the test gives by hand; records every request.
class FakeFileDialog : public FileDialogService {
public:
    QFuture<std::optional<QStringList>> pickFiles(const FileDialogRequest& request) override;
    QList<FileDialogRequest> requests;
    void answer(const std::optional<QStringList>& paths);
    void fail(const char* message);

private:
    std::vector<std::shared_ptr<QPromise<std::optional<QStringList>>>> _pending;
};

// Records what the program asks to open; `openable` decides the can-open answer.
class FakeUrlOpener : public UrlOpener {
public:
    QFuture<bool> canOpen(const QUrl& url) override;
    QFuture<bool> open(const QUrl& url) override;
    bool openable = true;
    QList<QUrl> checked;
    QList<QUrl> opened;
};

class FakeClipboard : public Clipboard {
public:
    void setText(const QString& text) override { _text = text, ++writes; }
    QString text() const override { return _text; }
    bool hasSelection() const override { return selectionSupported; }
    void setSelectionText(const QString& text) override { selectionText = text, ++selectionWrites; }
    int writes = 0;
    bool selectionSupported = true;  // as on X11
    QString selectionText;
    int selectionWrites = 0;

private:
    QString _text;
};

// Counts the requests to quit; the test goes on running.
class FakeQuitter : public ApplicationQuitter {
public:
    void quitApplication() override { ++quits; }
    int quits = 0;
};

// The facilities the window's screen is handed, each one a fake the test reads.
struct FakePlatform {
    FakeClipboard clipboard;
    FakeUrlOpener urlOpener;
    FakeQuitter quitter;

    PlatformServices services() { return {clipboard, urlOpener, quitter}; }
};

// Stands in for the document view behind the controller's handle; records calls.
class FakeDocumentView : public DocumentViewTarget {
public:
    bool laidOut = true;
    double zoomAfterStepIn = 2.0;
    double zoomAfterStepOut = 0.5;
    QList<qint64> shownPages;
    int stepsIn = 0;
    int stepsOut = 0;
    QList<QPair<QPointF, double>> appliedZooms;

    bool isLaidOut() const override { return laidOut; }
    void showPage(qint64 page) override { shownPages << page; }
    double stepZoomIn() override { return ++stepsIn, zoomAfterStepIn; }
    double stepZoomOut() override { return ++stepsOut, zoomAfterStepOut; }
    void applyZoom(QPointF centre, double factor) override { appliedZooms.append({centre, factor}); }
};
