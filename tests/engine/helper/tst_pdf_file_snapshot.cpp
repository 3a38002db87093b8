// The helper reads a document's bytes through a snapshot of its file, in blocks it keeps a few
// of: every piece must come back as the file had it when opened, wherever it lies among the
// blocks, and a file rewritten in place must never lend its new bytes to the old document.

#include "engine/helper/pdf_file_snapshot.h"

#include <QDateTime>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr qint64 kBlock = PdfFileSnapshot::kBlockBytes;

QByteArray patternBytes(qint64 size, quint32 seed)
{
    QRandomGenerator generator(seed);
    QByteArray bytes(int(size), Qt::Uninitialized);
    for (char& byte : bytes)
        byte = char(generator.bounded(256));
    return bytes;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QByteArray readPiece(const PdfFileSnapshot& snapshot, qint64 offset, qint64 length, qint64* count = nullptr)
{
    QByteArray piece(int(length), '\x55');
    const qint64 read = snapshot.readAt(offset, piece.data(), length);
    if (count)
        *count = read;
    return piece.left(int(qMax<qint64>(read, 0)));
}

}  // namespace

class TestPdfFileSnapshot : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(_folder.isValid());
        _path = _folder.filePath(QStringLiteral("document.pdf"));
        _opened = patternBytes(3 * kBlock + kBlock / 2, 7);
        QVERIFY(writeFile(_path, _opened));
    }

    void piecesComeBackAsTheFileHasThem_data()
    {
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<qint64>("length");
        QTest::addColumn<qint64>("expected");  // the count readAt gives
        const qint64 size = 3 * kBlock + kBlock / 2;
        QTest::newRow("a small piece at the start") << qint64(0) << qint64(300) << qint64(300);
        QTest::newRow("inside the second block") << kBlock + 17 << qint64(1000) << qint64(1000);
        QTest::newRow("across a block's end") << kBlock - 10 << qint64(40) << qint64(40);
        QTest::newRow("across two blocks' ends") << kBlock - 10 << kBlock + 20 << kBlock + 20;
        QTest::newRow("one whole block") << 2 * kBlock << kBlock << kBlock;
        QTest::newRow("the short last block") << 3 * kBlock << kBlock / 2 << kBlock / 2;
        QTest::newRow("past the end, cut at it") << size - 5 << qint64(100) << qint64(5);
        QTest::newRow("the whole file at once") << qint64(0) << size << size;
        QTest::newRow("at the end") << size << qint64(10) << qint64(0);
        QTest::newRow("before the start") << qint64(-1) << qint64(10) << qint64(0);
    }

    void piecesComeBackAsTheFileHasThem()
    {
        QFETCH(qint64, offset);
        QFETCH(qint64, length);
        QFETCH(qint64, expected);
        const auto snapshot = PdfFileSnapshot::open(_path);
        QVERIFY(snapshot);
        // Twice: read from the file, then from the blocks kept.
        for (int pass = 0; pass < 2; ++pass) {
            qint64 count = -1;
            const QByteArray piece = readPiece(*snapshot, offset, length, &count);
            QCOMPARE(count, expected);
            if (expected > 0)
                QVERIFY(piece == _opened.mid(int(offset), int(expected)));
        }
        QVERIFY(snapshot->isUnchanged());
    }

    // Many more blocks than are kept, read in a scattered order as a walk of a page tree does:
    // a block let go of and read again, or kept under the wrong place, shows in some piece.
    void scatteredReadsOverManyBlocksStayRight()
    {
        const QByteArray large = patternBytes(40 * kBlock + 123, 11);
        QVERIFY(writeFile(_path, large));
        const auto snapshot = PdfFileSnapshot::open(_path);
        QVERIFY(snapshot);
        QRandomGenerator order(3);
        for (int i = 0; i < 3000; ++i) {
            const qint64 offset = order.bounded(large.size());
            const qint64 length = order.bounded(1, 2000);
            const QByteArray piece = readPiece(*snapshot, offset, length);
            QVERIFY2(piece == large.mid(int(offset), int(length)),
                     qPrintable(QStringLiteral("read %1 at %2").arg(i).arg(offset)));
        }
    }

    // A change seen as a block is read anew: from then on every piece is zeros, those of blocks
    // kept from before as well. Never a byte of the new version.
    void aFileRewrittenInPlaceReadsAsZerosOnceSeen()
    {
        const auto snapshot = PdfFileSnapshot::open(_path);
        QVERIFY(snapshot);
        QVERIFY(readPiece(*snapshot, 10, 100) == _opened.mid(10, 100));
        QVERIFY(writeFile(_path, patternBytes(_opened.size() + 1, 99)));

        const QByteArray unread = readPiece(*snapshot, 2 * kBlock + 5, 100);
        QCOMPARE(unread, QByteArray(100, '\0'));
        QVERIFY(!snapshot->isUnchanged());
        QCOMPARE(readPiece(*snapshot, 10, 100), QByteArray(100, '\0'));
    }

    // Before the change is seen, a kept block still gives the bytes of the version opened.
    void aKeptBlockGivesTheOpenedVersionUntilTheChangeIsSeen()
    {
        const auto snapshot = PdfFileSnapshot::open(_path);
        QVERIFY(snapshot);
        QVERIFY(readPiece(*snapshot, 10, 100) == _opened.mid(10, 100));
        QFile file(_path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.write(patternBytes(_opened.size(), 99)) == _opened.size());
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
        file.close();

        QVERIFY(readPiece(*snapshot, 10, 100) == _opened.mid(10, 100));
        QVERIFY(!snapshot->isUnchanged());
        QCOMPARE(readPiece(*snapshot, 10, 100), QByteArray(100, '\0'));
    }

private:
    QTemporaryDir _folder;
    QString _path;
    QByteArray _opened;
};

QTEST_GUILESS_MAIN(TestPdfFileSnapshot)
#include "tst_pdf_file_snapshot.moc"
