// Names that are not valid UTF-8 on a real folder: the file a lossy name from the open-file
// dialog stands for, found again (also through the real dialog), the names the toolkit's
// file-system watcher is given for such a file, and the file's version read by its name.

#include "platform/file_dialog.h"
#include "platform/file_version.h"
#include "platform/lossy_path_recovery.h"
#include "platform/native_path.h"
#include "platform/toolkit_path_alias.h"
#include "support/native_name_files.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

class TestPathsOnDisk : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void recoversTheFileALossyNameStandsFor_data();
    void recoversTheFileALossyNameStandsFor();
    void theDialogHandsBackTheFileItListed_data();
    void theDialogHandsBackTheFileItListed();
    void theWatcherIsGivenANameThatReachesTheFile();
    void theVersionIsReadByTheExactName();

private:
    // Creates the file (or, ending in "/", the folder) at `relative` under the test folder, with
    // the folders on its way; returns its path read without loss.
    QString create(const QByteArray& relative);
    QString inFolder(const QByteArray& relative) const { return pathFromNativeBytes(_root + '/' + relative); }
    // The path as the toolkit reads it, as its dialog lists it.
    QString lossy(const QByteArray& relative) const { return QFile::decodeName(_root + '/' + relative); }

    std::unique_ptr<QTemporaryDir> _folder;
    QByteArray _root;
};

void TestPathsOnDisk::init()
{
    _folder = std::make_unique<QTemporaryDir>();
    QVERIFY(_folder->isValid());
    _root = QFile::encodeName(_folder->path());
}

void TestPathsOnDisk::cleanup()
{
    QVERIFY(removeTree(_folder->path()));
    _folder.reset();
}

QString TestPathsOnDisk::create(const QByteArray& relative)
{
    QByteArray path = _root;
    const QList<QByteArray> steps = relative.split('/');
    for (qsizetype i = 0; i < steps.size(); ++i) {
        if (steps[i].isEmpty())
            continue;
        path += '/' + steps[i];
        const bool isFolder = i + 1 < steps.size();
        if (isFolder) {
            if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
                return {};
            continue;
        }
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0)
            return {};
        const bool written = ::write(fd, relative.constData(), size_t(relative.size())) == relative.size();
        ::close(fd);
        if (!written)
            return {};
    }
    return pathFromNativeBytes(path);
}

void TestPathsOnDisk::recoversTheFileALossyNameStandsFor_data()
{
    QTest::addColumn<QList<QByteArray>>("entries");
    QTest::addColumn<QByteArray>("chosen");    // as the toolkit reads it
    QTest::addColumn<QByteArray>("expected");  // "" = the chosen path as it is

    QTest::newRow("bad bytes in the name") << QList<QByteArray>{"bad\xff\xfe.pdf", "other.pdf"}
                                           << QByteArray("bad\xff\xfe.pdf") << QByteArray("bad\xff\xfe.pdf");
    QTest::newRow("bad bytes in the folders and the name")
        << QList<QByteArray>{"d\xe9/ok/f\xfe\xfe/bad\xff.PDF"} << QByteArray("d\xe9/ok/f\xfe\xfe/bad\xff.PDF")
        << QByteArray("d\xe9/ok/f\xfe\xfe/bad\xff.PDF");
    QTest::newRow("a valid name") << QList<QByteArray>{"Relat\xc3\xb3rio.pdf"} << QByteArray("Relat\xc3\xb3rio.pdf")
                                  << QByteArray();
    QTest::newRow("two entries read the same")
        << QList<QByteArray>{"bad\xff.pdf", "bad\xfe.pdf"} << QByteArray("bad\xff.pdf") << QByteArray();
    QTest::newRow("no entry reads so") << QList<QByteArray>{"bad\xff.pdf"} << QByteArray("gone\xff.pdf")
                                       << QByteArray();
    QTest::newRow("the folder is gone") << QList<QByteArray>{} << QByteArray("gone\xff/bad\xff.pdf") << QByteArray();
    QTest::newRow("a file named with the replacement character itself")
        << QList<QByteArray>{"bad\xff.pdf", "bad\xef\xbf\xbd.pdf"} << QByteArray("bad\xef\xbf\xbd.pdf") << QByteArray();
}

void TestPathsOnDisk::recoversTheFileALossyNameStandsFor()
{
    QFETCH(QList<QByteArray>, entries);
    QFETCH(QByteArray, chosen);
    QFETCH(QByteArray, expected);
    for (const QByteArray& entry : entries)
        QVERIFY(!create(entry).isEmpty());

    const QString recovered = recoverLossyPath(lossy(chosen));
    QCOMPARE(recovered, expected.isEmpty() ? lossy(chosen) : inFolder(expected));
}

// The real dialog, accepted on a path the way its list reads the file: a name with bytes that
// are not UTF-8 comes back as the file, where the dialog's own check would call it missing.
void TestPathsOnDisk::theDialogHandsBackTheFileItListed_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("bad bytes") << QByteArray("bad\xff\xfe.pdf");
    QTest::newRow("valid utf-8") << QByteArray("Relat\xc3\xb3rio.PDF");
}

void TestPathsOnDisk::theDialogHandsBackTheFileItListed()
{
    QFETCH(QByteArray, name);
    const QString file = create(name);
    QVERIFY(!file.isEmpty());

    SystemFileDialog service;
    QFuture<std::optional<QStringList>> picked = service.pickFiles({{QStringLiteral("pdf")}, false});
    QFileDialog* dialog = nullptr;
    QTRY_VERIFY((dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) != nullptr);
    dialog->setDirectory(_folder->path());
    dialog->selectFile(lossy(name));
    QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    QTRY_VERIFY(picked.isFinished());
    QVERIFY(picked.result().has_value());
    QCOMPARE(picked.result()->size(), 1);
    QCOMPARE(nativeBytesOfPath(picked.result()->constFirst()), _root + '/' + name);
}

void TestPathsOnDisk::theWatcherIsGivenANameThatReachesTheFile()
{
    const QString bad = create("bad\xff\xfe.pdf");
    const QString good = create("good.pdf");
    const QString folder = create("f\xff/");
    QVERIFY(!bad.isEmpty() && !good.isEmpty() && !folder.isEmpty());

    const auto inode = [](const QByteArray& path) {
        struct stat status {};
        return ::stat(path.constData(), &status) == 0 ? qint64(status.st_ino) : qint64(-1);
    };
    QCOMPARE(ToolkitPathAlias(good).path(), good);
    QCOMPARE(ToolkitPathAlias(QString()).path(), QString());
    QCOMPARE(ToolkitPathAlias(inFolder("missing\xff.pdf")).path(), QString());
#ifdef __linux__
    for (const QString& path : {bad, folder.chopped(1)}) {
        const ToolkitPathAlias alias(path);
        QVERIFY(!alias.path().isEmpty());
        QCOMPARE(pathFromNativeBytes(QFile::encodeName(alias.path())), alias.path());  // the toolkit writes it right
        QCOMPARE(inode(QFile::encodeName(alias.path())), inode(nativeBytesOfPath(path)));
        QVERIFY(inode(QFile::encodeName(path)) < 0);  // what the toolkit would make of the path itself
    }
    // The alias stays with the file it was made for when another file takes the name.
    const ToolkitPathAlias alias(bad);
    const qint64 before = inode(nativeBytesOfPath(bad));
    QCOMPARE(std::rename(QFile::encodeName(good).constData(), nativeBytesOfPath(bad).constData()), 0);
    QVERIFY(inode(nativeBytesOfPath(bad)) != before);
    QCOMPARE(inode(QFile::encodeName(alias.path())), before);
#endif
}

void TestPathsOnDisk::theVersionIsReadByTheExactName()
{
    const QString bad = create("bad\xff\xfe.pdf");
    QVERIFY(!create("bad\xfe\xff.pdf").isEmpty());
    const int fd = ::open(nativeBytesOfPath(bad).constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(fd >= 0);
    const std::optional<FileVersion> byDescriptor = FileVersion::ofDescriptor(fd);
    ::close(fd);
    QVERIFY(byDescriptor);
    QCOMPARE(FileVersion::ofPath(bad), byDescriptor);
    QCOMPARE(FileVersion::ofPath(lossy("bad\xff\xfe.pdf")), std::nullopt);
}

QTEST_MAIN(TestPathsOnDisk)
#include "tst_paths_on_disk.moc"
