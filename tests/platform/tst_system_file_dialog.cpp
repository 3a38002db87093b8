// The platform's own open-file dialog, driven as a user does: a file name typed and Return,
// Escape, or the window closed. Every request has a dialog of its own; once it has answered,
// nothing of it may stay: not the dialog, not its file-system model, nor the model's thread
// and descriptors, however many files a long day of use opens.

#include "platform/file_dialog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

#ifdef __linux__
#include <dirent.h>
#endif

namespace {

enum class Answer {
    TypedName,  // the file's name typed into the dialog, then Return
    Escape,
    WindowClosed,  // the window manager's close button
};

int liveFileDialogs()
{
    int count = 0;
    for (QWidget* widget : QApplication::allWidgets())
        if (qobject_cast<QFileDialog*>(widget))
            ++count;
    return count;
}

int liveFileSystemModels()
{
    int count = 0;
    for (QWidget* window : QApplication::topLevelWidgets())
        count += int(window->findChildren<QFileSystemModel*>().size());
    return count;
}

#ifdef __linux__
// Threads of this process, without the workers of Qt's thread pool: they draw and convert large
// images for whoever asks, come and go on their own and are bounded by the pool.
struct Threads {
    int own = 0;
    int pooled = 0;
};

Threads threads()
{
    Threads counted;
    for (const QString& task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile name(QStringLiteral("/proc/self/task/%1/comm").arg(task));
        if (name.open(QIODevice::ReadOnly) && name.readAll().trimmed() == "Thread (pooled)")
            ++counted.pooled;
        else
            ++counted.own;
    }
    return counted;
}

int threadCount()
{
    return threads().own;
}

// Open descriptors, without the folder's own while it is read and the one event-loop
// descriptor each worker of the thread pool holds.
int descriptorCount()
{
    DIR* directory = ::opendir("/proc/self/fd");
    if (!directory)
        return -1;
    int count = 0;
    while (const dirent* entry = ::readdir(directory))
        if (entry->d_name[0] != '.')
            ++count;
    ::closedir(directory);
    return count - 1 - threads().pooled;
}
#endif

}  // namespace

Q_DECLARE_METATYPE(Answer)

class TestSystemFileDialog : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void answersAndGoes_data();
    void answersAndGoes();
    void manyRequestsLeaveNothingBehind();

private:
    QFileDialog* waitForDialog();
    std::optional<QStringList> pick(Answer answer, const QString& name);

    QTemporaryDir _folder;
    QWidget _window;
};

void TestSystemFileDialog::initTestCase()
{
    QVERIFY(_folder.isValid());
    const QStringList names = {QStringLiteral("Relatório.PDF"), QStringLiteral("notas.pdf"), QStringLiteral("b.txt")};
    for (const QString& name : names) {
        QFile file(QDir(_folder.path()).filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4\n");
    }
    // The dialog belongs to the active window, which lives for the whole run, as the program's does.
    _window.resize(640, 480);
    _window.show();
    QApplication::setActiveWindow(&_window);
    QVERIFY(QTest::qWaitForWindowActive(&_window));
}

// A dialog a failed check left behind does not count against the next one.
void TestSystemFileDialog::cleanup()
{
    QList<QPointer<QFileDialog>> left;
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* dialog = qobject_cast<QFileDialog*>(widget))
            left << dialog;
    qDeleteAll(left);
}

QFileDialog* TestSystemFileDialog::waitForDialog()
{
    QFileDialog* dialog = nullptr;
    const auto shown = [&] {
        dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        return dialog && dialog->isVisible();
    };
    return QTest::qWaitFor(shown) ? dialog : nullptr;
}

// One request, answered the way given; returns the dialog's answer once the future has it.
std::optional<QStringList> TestSystemFileDialog::pick(Answer answer, const QString& name)
{
    SystemFileDialog service;
    QFuture<std::optional<QStringList>> picked = service.pickFiles({{QStringLiteral("pdf")}, false});
    QFileDialog* dialog = waitForDialog();
    if (!dialog) {
        qWarning("the open-file dialog did not show");
        return std::nullopt;
    }
    dialog->setDirectory(_folder.path());
    auto* nameField = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!nameField) {
        qWarning("the dialog has no name field of Qt's (a native panel?)");
        return std::nullopt;
    }
    switch (answer) {
    case Answer::TypedName:
        nameField->setFocus();
        nameField->setText(name);  // typed (key clicks carry no letters beyond ASCII)
        QTest::keyClick(nameField, Qt::Key_Return);
        break;
    case Answer::Escape:
        QTest::keyClick(nameField, Qt::Key_Escape);
        break;
    case Answer::WindowClosed:
        dialog->close();
        break;
    }
    if (!QTest::qWaitFor([&] { return picked.isFinished(); })) {
        qWarning("the dialog did not answer");
        return std::nullopt;
    }
    return picked.result();
}

void TestSystemFileDialog::answersAndGoes_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("expected");  // empty: no answer (cancelled)

    QTest::newRow("a name typed and Return")
        << Answer::TypedName << "Relatório.PDF" << QStringList({QDir(_folder.path()).filePath("Relatório.PDF")});
    QTest::newRow("Escape") << Answer::Escape << QString() << QStringList();
    QTest::newRow("the window closed") << Answer::WindowClosed << QString() << QStringList();
}

void TestSystemFileDialog::answersAndGoes()
{
    QFETCH(Answer, answer);
    QFETCH(QString, typed);
    QFETCH(QStringList, expected);

    QCOMPARE(liveFileDialogs(), 0);
    const std::optional<QStringList> chosen = pick(answer, typed);
    if (expected.isEmpty())
        QVERIFY(!chosen.has_value());
    else
        QCOMPARE(chosen.value_or(QStringList({"<no answer>"})), expected);

    // Once it has answered, the dialog and its file-system model are gone.
    QTRY_COMPARE(liveFileDialogs(), 0);
    QCOMPARE(liveFileSystemModels(), 0);
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
}

void TestSystemFileDialog::manyRequestsLeaveNothingBehind()
{
    constexpr int kRequests = 40;
    const QList<Answer> answers = {Answer::TypedName, Answer::TypedName, Answer::Escape, Answer::WindowClosed};

    QVERIFY(pick(Answer::TypedName, QStringLiteral("notas.pdf")).has_value());
    (void)QTest::qWaitFor([] { return liveFileDialogs() == 0; });  // the checks below tell if it stays
#ifdef __linux__
    const int threadsAfterFirst = threadCount();
    const int descriptorsAfterFirst = descriptorCount();
    QVERIFY(threadsAfterFirst > 0 && descriptorsAfterFirst > 0);
#endif

    for (int request = 1; request < kRequests; ++request) {
        const Answer answer = answers[request % answers.size()];
        const std::optional<QStringList> chosen = pick(answer, QStringLiteral("notas.pdf"));
        QCOMPARE(chosen.has_value(), answer == Answer::TypedName);
    }

    // A dialog kept alive holds its model, the model's thread and its folder watcher's
    // descriptors: with every one gone, the counts are back to what the first one left.
#ifdef __linux__
    QTRY_VERIFY2(threadCount() <= threadsAfterFirst,
                 qPrintable(QStringLiteral("%1 threads after %2 dialogs, %3 after the first")
                                .arg(threadCount())
                                .arg(kRequests)
                                .arg(threadsAfterFirst)));
    QTRY_VERIFY2(descriptorCount() <= descriptorsAfterFirst,
                 qPrintable(QStringLiteral("%1 descriptors after %2 dialogs, %3 after the first")
                                .arg(descriptorCount())
                                .arg(kRequests)
                                .arg(descriptorsAfterFirst)));
#endif
    QCOMPARE(liveFileDialogs(), 0);
    QCOMPARE(liveFileSystemModels(), 0);
}

QTEST_MAIN(TestSystemFileDialog)
#include "tst_system_file_dialog.moc"
