#include "platform/file_dialog.h"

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
}  // namespace

QFuture<std::optional<QStringList>> SystemFileDialog::pickFiles(const FileDialogRequest& request)
{
    auto promise = std::make_shared<QPromise<std::optional<QStringList>>>();
    QFuture<std::optional<QStringList>> future = promise->future();
    promise->start();

    // Each request has a dialog of its own, deleted once it has answered; with it go its
    // file-system model, the model's thread and its folder watchers (or the native panel).
    auto* dialog = new QFileDialog(QApplication::activeWindow());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(request.allowMultiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    if (!request.allowedExtensions.isEmpty())
        dialog->setNameFilter(nameFilterFor(request.allowedExtensions));

    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, promise](int result) {
        if (result == QDialog::Accepted)
            promise->addResult(std::optional<QStringList>(dialog->selectedFiles()));
        else
            promise->addResult(std::optional<QStringList>());
        promise->finish();
    });
    dialog->open();
    return future;
}
