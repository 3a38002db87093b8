#include "platform/file_dialog.h"

#include "platform/lossy_path_recovery.h"

#include <QApplication>
#include <QFileDialog>
#include <QPromise>
#include <memory>

namespace {
QString nameFilterFor(const QStringList& extensions)
{
    QStringList patterns;
    for (const QString& extension : extensions)
        patterns << QStringLiteral("*.") + extension;
    return patterns.join(QLatin1Char(' '));
}

// The dialog reads names through the toolkit's lossy conversion, so a file whose name is not
// valid UTF-8 is listed, and chosen, under a path of no file (lossy_path_recovery.h). Such a
// choice is taken as the file it stands for, where the dialog's own check would refuse it.
class RecoveringFileDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    QStringList chosenFiles() const { return _recovered.isEmpty() ? selectedFiles() : _recovered; }

    void accept() override
    {
        _recovered.clear();
        QStringList recovered;
        bool found = false;
        for (const QString& file : selectedFiles()) {
            recovered << recoverLossyPath(file);
            found = found || recovered.constLast() != file;
        }
        if (!found) {
            QFileDialog::accept();
            return;
        }
        _recovered = recovered;
        // Past QFileDialog's own check, which would refuse the recovered names.
        QDialog::accept();  // NOLINT(bugprone-parent-virtual-call)
    }

private:
    QStringList _recovered;
};
}  // namespace

QFuture<std::optional<QStringList>> SystemFileDialog::pickFiles(const FileDialogRequest& request)
{
    auto promise = std::make_shared<QPromise<std::optional<QStringList>>>();
    QFuture<std::optional<QStringList>> future = promise->future();
    promise->start();

    // Each request has a dialog of its own, deleted once it has answered; with it go its
    // file-system model, the model's thread and its folder watchers (or the native panel).
    auto* dialog = new RecoveringFileDialog(QApplication::activeWindow());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(request.allowMultiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    if (!request.allowedExtensions.isEmpty())
        dialog->setNameFilter(nameFilterFor(request.allowedExtensions));

    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, promise](int result) {
        if (result == QDialog::Accepted)
            promise->addResult(std::optional<QStringList>(dialog->chosenFiles()));
        else
            promise->addResult(std::optional<QStringList>());
        promise->finish();
    });
    dialog->open();
    return future;
}
