/*
 * Checks that two FileVersion values taken from one path are equal after the file was merely read
 * and differ after its contents were rewritten, even when size and times are put back. Each data
 * row names an action; the test writes a file, takes a version, performs the action and takes
 * another.
 */
#include "platform/file_version.h"
#include "support/file_times.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// What tells one version of a file from another, on a real file system.
class TestFileVersion : public QObject {
    Q_OBJECT

private slots:
    void tellsAChangeOfTheFileFromALookAtIt_data();
    void tellsAChangeOfTheFileFromALookAtIt();
};

void TestFileVersion::tellsAChangeOfTheFileFromALookAtIt_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<bool>("anotherVersion");
    // The program reads the file it shows: that must not count as a change.
    QTest::newRow("read") << "read" << false;
    QTest::newRow("rewritten with another size") << "rewrite" << true;
    QTest::newRow("rewritten with its size, its times set back") << "same-stamp" << true;
}

void TestFileVersion::tellsAChangeOfTheFileFromALookAtIt()
{
    QFETCH(QString, what);
    QFETCH(bool, anotherVersion);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("file.pdf"));
    const QByteArray contents("%PDF-1.7 the first version of the file\n");
    {
        // The block closes the file, so its contents are flushed before the first version is
        // taken.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(contents), contents.size());
    }
    const std::optional<FileVersion> before = FileVersion::ofPath(path);
    QVERIFY(before);

    if (what == "read") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), contents);
    } else if (what == "rewrite") {
        QVERIFY(rewriteKeepingTimes(path, contents + "and more"));
    } else {
        QByteArray other = contents;
        // Both words have five letters, so the size stays the same.
        other.replace("first", "other");
        QVERIFY(rewriteKeepingTimes(path, other));
    }

    const std::optional<FileVersion> after = FileVersion::ofPath(path);
    QVERIFY(after);
    // The rewrite happens in place, so a new inode cannot explain a difference.
    QCOMPARE(after->inode, before->inode);
    if (what == "same-stamp") {
        // With inode, size and modification time equal, the versions have to differ in something
        // else.
        QCOMPARE(after->size, before->size);
        QCOMPARE(after->modifiedNs, before->modifiedNs);
    }
    QCOMPARE(after != before, anotherVersion);
}

QTEST_APPLESS_MAIN(TestFileVersion)
#include "tst_file_version.moc"
