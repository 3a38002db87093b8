// Paths as bytes and as text: the lossless reading of bytes that are not valid UTF-8 and the way
// back, the text shown for such a name, absolute paths made without the toolkit's lossy
// conversion, and the local files a drop's "text/uri-list" bytes name.

#include "platform/dropped_files.h"
#include "platform/native_path.h"

#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QTest>
#include <QUrl>

namespace {
// Appends the code units one by one without checking them, so a row can hold a lone surrogate such
// as 0xDCFF, which a UTF-8 literal cannot express.
QString units(std::initializer_list<char16_t> codeUnits)
{
    QString text;
    for (char16_t unit : codeUnits)
        text += QChar(unit);
    return text;
}
}  // namespace

// Qt Test runs a slot once for each row that its `_data` namesake adds, and a slot without one
// just once.
class TestNativePath : public QObject {
    Q_OBJECT

private slots:
    void readsBytesAsText_data();
    void readsBytesAsText();
    void writesTextAsBytes_data();
    void writesTextAsBytes();
    void showsBadBytesAsReplacementCharacters();
    void absolutePathsKeepTheBytes_data();
    void absolutePathsKeepTheBytes();
    void uriListNamesLocalFiles_data();
    void uriListNamesLocalFiles();
    void dropKeepsTheEscapedBytes();
    void dropWithoutUriListBytesUsesItsUrls();
};

// Every row also goes back to exactly its bytes.
void TestNativePath::readsBytesAsText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("ascii") << QByteArray("/tmp/a b.pdf") << QStringLiteral("/tmp/a b.pdf");
    QTest::newRow("two-byte utf-8") << QByteArray("/tmp/Relat\xc3\xb3rio.pdf")
                                    << QString::fromUtf8("/tmp/Relatório.pdf");
    QTest::newRow("three-byte utf-8") << QByteArray("\xe2\x82\xac") << units({0x20AC});
    // F0 9F 98 80 is U+1F600, past 16 bits, so it takes a pair: 0x1F600 - 0x10000 = 0xF600, which
    // gives 0xD800 + 0x3D and 0xDC00 + 0x200.
    QTest::newRow("four-byte utf-8") << QByteArray("\xf0\x9f\x98\x80.pdf")
                                     << units({0xD83D, 0xDE00, '.', 'p', 'd', 'f'});
    QTest::newRow("highest code point") << QByteArray("\xf4\x8f\xbf\xbf") << units({0xDBFF, 0xDFFF});
    // A byte that is not part of valid UTF-8 becomes the lone low surrogate 0xDC00 + byte, here FF
    // to 0xDCFF and FE to 0xDCFE. ASCII bytes are valid, so the escapes span 0xDC80 to 0xDCFF.
    QTest::newRow("bytes ff fe") << QByteArray("bad\xff\xfe.pdf")
                                 << units({'b', 'a', 'd', 0xDCFF, 0xDCFE, '.', 'p', 'd', 'f'});
    QTest::newRow("lone continuation byte") << QByteArray("a\x80z") << units({'a', 0xDC80, 'z'});
    // E9 would open a three-byte sequence, but "." cannot continue it: E9 alone is escaped and "."
    // is read as usual.
    QTest::newRow("latin-1 name") << QByteArray("caf\xe9.pdf") << units({'c', 'a', 'f', 0xDCE9, '.', 'p', 'd', 'f'});
    // Decoded loosely, C0 AF would be "/", a separator the name does not contain, and would go
    // back as the single byte 2F.
    QTest::newRow("overlong slash") << QByteArray("\xc0\xaf") << units({0xDCC0, 0xDCAF});
    QTest::newRow("overlong three-byte") << QByteArray("\xe0\x80\xaf") << units({0xDCE0, 0xDC80, 0xDCAF});
    // These are the bits of U+20AC spread over four bytes; read as that character they would go
    // back as the three bytes E2 82 AC.
    QTest::newRow("overlong four-byte") << QByteArray("\xf0\x82\x82\xac") << units({0xDCF0, 0xDC82, 0xDC82, 0xDCAC});
    QTest::newRow("encoded surrogate") << QByteArray("\xed\xa0\x80") << units({0xDCED, 0xDCA0, 0xDC80});
    // Decoded, this would be U+DC80, the very escape for the byte 80, and three bytes would go
    // back as one. Escaping each byte keeps the two names apart.
    QTest::newRow("encoded byte escape") << QByteArray("\xed\xb2\x80") << units({0xDCED, 0xDCB2, 0xDC80});
    // One past the last code point: the bits make 0x110000, which no surrogate pair can hold.
    QTest::newRow("past U+10FFFF") << QByteArray("\xf4\x90\x80\x80") << units({0xDCF4, 0xDC90, 0xDC80, 0xDC80});
    QTest::newRow("truncated at the end") << QByteArray("a\xe2\x82") << units({'a', 0xDCE2, 0xDC82});
    QTest::newRow("truncated before ascii") << QByteArray("\xf0\x9f\x98z") << units({0xDCF0, 0xDC9F, 0xDC98, 'z'});
    // C3 cannot continue E2, but it opens a sequence of its own. Only E2 is escaped and reading
    // resumes at C3, so C3 B3 still gives U+00F3.
    QTest::newRow("truncated before a valid sequence") << QByteArray("\xe2\xc3\xb3") << units({0xDCE2, 0xF3});
    // A valid character, so it is not escaped and goes back to its own three bytes; a bad byte
    // never reads as U+FFFD here.
    QTest::newRow("the replacement character itself") << QByteArray("\xef\xbf\xbd") << units({0xFFFD});
}

void TestNativePath::readsBytesAsText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(pathFromNativeBytes(bytes), text);
    // Starts from the row's text, not from the result above, so the way back is checked on its
    // own.
    QCOMPARE(nativeBytesOfPath(text), bytes);
}

// Text that no bytes were read from: lone surrogates other than the byte escapes.
void TestNativePath::writesTextAsBytes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");

    // The literal is split because a hex escape takes in every hex digit after it: "\xbdb" would
    // be one escape, too large for a char. The lone surrogate is written as U+FFFD, EF BF BD.
    QTest::newRow("lone high surrogate") << units({'a', 0xD800, 'b'})
                                         << QByteArray("a\xef\xbf\xbd"
                                                       "b");
    QTest::newRow("high surrogate at the end") << units({'a', 0xD83D}) << QByteArray("a\xef\xbf\xbd");
    // 0xDC7F here and 0xDD00 below lie just outside the escapes. Subtracting 0xDC00 would give 7F,
    // an ASCII byte that is never escaped, and 0x100, which is no byte.
    QTest::newRow("low surrogate below the escapes") << units({0xDC7F}) << QByteArray("\xef\xbf\xbd");
    QTest::newRow("low surrogate above the escapes") << units({0xDD00}) << QByteArray("\xef\xbf\xbd");
    // A proper pair wins over the escape: 0xD800 with 0xDCFF is U+100FF, written F0 90 83 BF, not
    // a replacement followed by the byte FF.
    QTest::newRow("escape after a high surrogate") << units({0xD800, 0xDCFF}) << QByteArray("\xf0\x90\x83\xbf");
}

void TestNativePath::writesTextAsBytes()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(nativeBytesOfPath(text), bytes);
}

// Each escape is shown as one U+FFFD, while a valid surrogate pair stays whole. FF and FE then
// look alike, so the shown text cannot lead back to the file.
void TestNativePath::showsBadBytesAsReplacementCharacters()
{
    QCOMPARE(displayablePath(pathFromNativeBytes("bad\xff\xfe.pdf")),
             QString::fromUtf8("bad\xef\xbf\xbd\xef\xbf\xbd.pdf"));
    QCOMPARE(displayablePath(pathFromNativeBytes("\xf0\x9f\x98\x80 Relat\xc3\xb3rio.pdf")),
             QString::fromUtf8("\xf0\x9f\x98\x80 Relat\xc3\xb3rio.pdf"));
    // As the toolkit reads the bytes: what its dialog lists.
    QCOMPARE(displayablePath(pathFromNativeBytes("caf\xe9.pdf")), QFile::decodeName("caf\xe9.pdf"));
}

void TestNativePath::absolutePathsKeepTheBytes_data()
{
    QTest::addColumn<QByteArray>("given");
    QTest::addColumn<QByteArray>("expected");  // relative to the working folder when it does not start with "/"

    QTest::newRow("absolute") << QByteArray("/tmp/bad\xff\xfe.pdf") << QByteArray("/tmp/bad\xff\xfe.pdf");
    // A step with a bad byte cancels against ".." like any other: "x\xff/.." drops out, as does
    // ".", and the bad byte in the file name stays.
    QTest::newRow("absolute with steps") << QByteArray("/tmp/./x\xff/../bad\xfe.pdf") << QByteArray("/tmp/bad\xfe.pdf");
    QTest::newRow("relative") << QByteArray("docs/bad\xff.PDF") << QByteArray("docs/bad\xff.PDF");
    QTest::newRow("relative with steps") << QByteArray("./a\xfe/../b\xff.pdf") << QByteArray("b\xff.pdf");
}

void TestNativePath::absolutePathsKeepTheBytes()
{
    QFETCH(QByteArray, given);
    QFETCH(QByteArray, expected);
    // The working folder is known only at run time, so the rows leave it out and it is put in
    // front here.
    if (!expected.startsWith('/'))
        expected = QFile::encodeName(QDir::currentPath()) + '/' + expected;
    QCOMPARE(nativeBytesOfPath(absoluteNativePath(pathFromNativeBytes(given))), expected);
}

void TestNativePath::uriListNamesLocalFiles_data()
{
    QTest::addColumn<QByteArray>("uriList");
    QTest::addColumn<QList<QByteArray>>("files");

    QTest::newRow("escaped bad bytes") << QByteArray("file:///tmp/bad%FF%FE.pdf\r\n")
                                       << QList<QByteArray>{"/tmp/bad\xff\xfe.pdf"};
    // The last line counts without a line end, and hex digits may be of either case.
    QTest::newRow("lower-case escapes, no line end")
        << QByteArray("file:///tmp/bad%ff%fe.pdf") << QList<QByteArray>{"/tmp/bad\xff\xfe.pdf"};
    QTest::newRow("raw bad bytes") << QByteArray("file:///tmp/bad\xff\xfe.pdf\r\n")
                                   << QList<QByteArray>{"/tmp/bad\xff\xfe.pdf"};
    QTest::newRow("escaped utf-8") << QByteArray("file:///tmp/Relat%C3%B3rio%20Anual.PDF\r\n")
                                   << QList<QByteArray>{"/tmp/Relat\xc3\xb3rio Anual.PDF"};
    // Lines are split and the fragment cut before the escapes are decoded, or %0A would break the
    // name in two and %23 would end it. Decoding happens once: "%251" gives "%1", which is not
    // read as another escape.
    QTest::newRow("escaped percent, hash and line end")
        << QByteArray("file:///tmp/a%0A%23%251.pdf\r\n") << QList<QByteArray>{"/tmp/a\n#%1.pdf"};
    // "localhost" means this machine, just like an empty host; a file on another host is left out,
    // as a row below shows.
    QTest::newRow("localhost") << QByteArray("file://localhost/tmp/x%FF.pdf\r\n")
                               << QList<QByteArray>{"/tmp/x\xff.pdf"};
    QTest::newRow("one slash") << QByteArray("file:/tmp/x.pdf\r\n") << QList<QByteArray>{"/tmp/x.pdf"};
    QTest::newRow("upper-case scheme") << QByteArray("FILE:///tmp/x.pdf\r\n") << QList<QByteArray>{"/tmp/x.pdf"};
    // The comment, the web address, the other host's file and the blank line are passed over
    // without ending the list.
    QTest::newRow("in order, others left out")
        << QByteArray("# a comment\r\nhttps://example.org/a.pdf\r\nfile://otherhost/tmp/a.pdf\r\n\r\n"
                      "file:///tmp/one%FE.pdf\r\nfile:///tmp/two.pdf\r\n")
        << QList<QByteArray>{"/tmp/one\xfe.pdf", "/tmp/two.pdf"};
    QTest::newRow("line feeds only") << QByteArray("file:///a.pdf\nfile:///b.pdf\n")
                                     << QList<QByteArray>{"/a.pdf", "/b.pdf"};
    // An unescaped "#" or "?" ends the path, so "#page=2" and "?x#y" are no part of the file
    // names.
    QTest::newRow("query and fragment") << QByteArray("file:///tmp/a.pdf#page=2\r\nfile:///tmp/b.pdf?x#y\r\n")
                                        << QList<QByteArray>{"/tmp/a.pdf", "/tmp/b.pdf"};
    // None of these has a path starting with "/", and a relative one has no folder to be resolved
    // against, so they yield no entry rather than an empty one.
    QTest::newRow("no path") << QByteArray("file://\r\nfile:\r\nfile:relative.pdf\r\n") << QList<QByteArray>{};
    QTest::newRow("nothing") << QByteArray() << QList<QByteArray>{};
}

void TestNativePath::uriListNamesLocalFiles()
{
    QFETCH(QByteArray, uriList);
    QFETCH(QList<QByteArray>, files);
    QList<QByteArray> found;
    // Turned back into bytes, since the rows state the names as they stand on disk.
    for (const QString& file : localFilesOfUriList(uriList))
        found << nativeBytesOfPath(file);
    QCOMPARE(found, files);
}

// The toolkit keeps the escapes of a drop's "text/uri-list" as they came (it reads raw bytes
// that are not UTF-8 with replacement characters; a drop from another program hands them over
// unread).
void TestNativePath::dropKeepsTheEscapedBytes()
{
    QMimeData drop;
    drop.setData(QStringLiteral("text/uri-list"), "file:///tmp/bad%FF%FE.pdf\r\nfile:///tmp/b.pdf\r\n");
    QList<QByteArray> found;
    for (const QString& file : droppedLocalFiles(drop))
        found << nativeBytesOfPath(file);
    // The extra parentheses keep the macro from taking the comma inside the braces as one between
    // its arguments.
    QCOMPARE(found, (QList<QByteArray>{"/tmp/bad\xff\xfe.pdf", "/tmp/b.pdf"}));
}

// Text alone yields an empty list, not an error. With URLs set as objects, the same choice holds
// as for list bytes: the web address is left out and the local files keep their order.
void TestNativePath::dropWithoutUriListBytesUsesItsUrls()
{
    QMimeData text;
    text.setText(QStringLiteral("just some text"));
    QCOMPARE(droppedLocalFiles(text), QStringList());

    QMimeData urls;
    urls.setUrls({QUrl(QStringLiteral("https://example.org/a.pdf")),
                  QUrl::fromLocalFile(QString::fromUtf8("/tmp/Relatório.pdf")),
                  QUrl::fromLocalFile(QStringLiteral("/tmp/b.pdf"))});
    QCOMPARE(droppedLocalFiles(urls),
             (QStringList{QString::fromUtf8("/tmp/Relatório.pdf"), QStringLiteral("/tmp/b.pdf")}));
}

// Nothing here needs a window or a screen, so the core application is enough.
QTEST_GUILESS_MAIN(TestNativePath)
#include "tst_native_path.moc"
