// A program copied or installed without the module that reads a file's structure: documents
// still open and draw, but no document's permission word is known, which is not the same as a
// document without one, and the loader's error is said once on standard error. Beside it, the
// rule that finds the module finds the same file for the program and for its helper.

#include "build_settings/build_config.h"
#include "engine/client/pdf_engine.h"
#include "engine/client/pdf_helper_process.h"
#include "platform/program_side_files.h"
#include "support/engine_wait.h"
#include "support/pdf_fixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <unistd.h>

Q_DECLARE_METATYPE(PdfPermissions::Kind)

namespace {

// Standard error goes to a file while it lives; what was written there can be read after.
class CapturedStandardError {
public:
    explicit CapturedStandardError(const QString& path) : _path(path)
    {
        std::fflush(stderr);
        _saved = ::dup(STDERR_FILENO);
        const int file = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (file >= 0) {
            ::dup2(file, STDERR_FILENO);
            ::close(file);
        }
    }
    ~CapturedStandardError() { restore(); }
    void restore()
    {
        if (_saved < 0)
            return;
        std::fflush(stderr);
        ::dup2(_saved, STDERR_FILENO);
        ::close(_saved);
        _saved = -1;
    }
    QString text() const
    {
        QFile file(_path);
        return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
    }

private:
    QString _path;
    int _saved = -1;
};

const QString kLoaderMessage = QStringLiteral("the PDF structure module did not load");

}  // namespace

class TestPdfEngineWithoutModule : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void permissionsAreUnknownWithoutTheModule_data();
    void permissionsAreUnknownWithoutTheModule();
    void theLoadersErrorIsSaidOnce();
    void theProgramAndItsHelperLookForTheSameModule();

private:
    PdfEngine::Options withoutModule() const;

    PdfFixtures _fixtures;
    QTemporaryDir _copiedProgram;
    QString _helperCopy;
    QString _plain;
};

void TestPdfEngineWithoutModule::initTestCase()
{
    QVERIFY(_fixtures.isValid());
    QVERIFY(_copiedProgram.isValid());
    _plain = _fixtures.uniform(QStringLiteral("plain.pdf"), 2);
    QVERIFY(!_plain.isEmpty());
    // The helper program alone, copied away from the build and from the module beside it.
    const QString helper = PdfHelperProcess::executablePath();
    QVERIFY(QFileInfo::exists(helper));
    _helperCopy = _copiedProgram.filePath(QFileInfo(helper).fileName());
    QVERIFY(QFile::copy(helper, _helperCopy));
    QVERIFY(!QFileInfo::exists(_copiedProgram.filePath(QString::fromLatin1(build_config::kStructureParserFile))));
}

PdfEngine::Options TestPdfEngineWithoutModule::withoutModule() const
{
    PdfEngine::Options options;
    options.helperProgram = _helperCopy;
    return options;
}

void TestPdfEngineWithoutModule::permissionsAreUnknownWithoutTheModule_data()
{
    QTest::addColumn<QStringList>("restrictions");  // empty: not encrypted
    QTest::addColumn<bool>("encrypted");
    QTest::addColumn<bool>("withModule");
    QTest::addColumn<PdfPermissions::Kind>("kind");

    QTest::newRow("not encrypted, with the module")
        << QStringList() << false << true << PdfPermissions::Kind::NotEncrypted;
    QTest::newRow("copying forbidden, with the module")
        << QStringList{"--extract=n"} << true << true << PdfPermissions::Kind::Word;
    QTest::newRow("not encrypted, without the module")
        << QStringList() << false << false << PdfPermissions::Kind::Unknown;
    QTest::newRow("copying forbidden, without the module")
        << QStringList{"--extract=n"} << true << false << PdfPermissions::Kind::Unknown;
    QTest::newRow("nothing forbidden, without the module")
        << QStringList() << true << false << PdfPermissions::Kind::Unknown;
}

void TestPdfEngineWithoutModule::permissionsAreUnknownWithoutTheModule()
{
    QFETCH(QStringList, restrictions);
    QFETCH(bool, encrypted);
    QFETCH(bool, withModule);
    QFETCH(PdfPermissions::Kind, kind);
#ifndef ORVALIS_HAVE_QPDF
    if (withModule)
        QSKIP("built without the qpdf library");
#endif
    QString path = _plain;
    if (encrypted) {
        if (!PdfFixtures::hasQpdfTool())
            QSKIP("the qpdf tool is missing");
        path = _fixtures.restricted(_plain, QString::fromLatin1(QTest::currentDataTag()) + ".pdf", restrictions);
        QVERIFY(!path.isEmpty());
    }
    PdfEngine engine(withModule ? PdfEngine::Options() : withoutModule());
    QFuture<PdfOpenResult> opening = engine.open(path);
    AWAIT(opening);
    const PdfDocumentRef document = opening.result().document;
    QVERIFY(document);
    QFuture<PdfPermissions> reading = engine.permissions(document);
    QFuture<QImage> image = engine.render(document, 0, QSize(60, 85), {}, makeCancelFlag());
    AWAIT(reading);
    AWAIT(image);
    QCOMPARE(reading.result().kind, kind);
    if (kind == PdfPermissions::Kind::Word)
        QCOMPARE(reading.result().word & 16u, 0u);
    // The document itself is shown as ever.
    QVERIFY(!image.result().isNull());
}

// Once per helper, however many documents ask, and with the loader's own words.
void TestPdfEngineWithoutModule::theLoadersErrorIsSaidOnce()
{
    CapturedStandardError captured(_fixtures.path(QStringLiteral("stderr.txt")));
    PdfEngine engine(withoutModule());
    QFuture<PdfOpenResult> first = engine.open(_plain);
    AWAIT(first);
    captured.restore();  // the helper keeps the file it was started with
    QVERIFY(first.result().document);
    const QString other = _fixtures.uniform(QStringLiteral("other.pdf"), 1);
    QFuture<PdfOpenResult> second = engine.open(other);
    AWAIT(second);
    QVERIFY(second.result().document);
    for (const PdfDocumentRef& document : {first.result().document, second.result().document}) {
        QFuture<PdfPermissions> reading = engine.permissions(document);
        AWAIT(reading);
        QCOMPARE(reading.result().kind, PdfPermissions::Kind::Unknown);
    }
    QCOMPARE(engine.activity().helperStarts, 1);
    engine.shutDown();
    const QString said = captured.text();
    QCOMPARE(said.count(kLoaderMessage), 1);
    // dlopen's own words name the file it looked for.
    QVERIFY2(said.contains(QString::fromLatin1(build_config::kStructureParserFile)), qPrintable(said));
}

// The first helper is a fork of the program, which is installed in another folder than the
// helper program that replaces it; both must load the module from beside the helper.
void TestPdfEngineWithoutModule::theProgramAndItsHelperLookForTheSameModule()
{
    const QString prefix = QStringLiteral("/opt/orvalis");
    const QString program = prefix + QStringLiteral("/bin/orvalis-viewer");
    const QString helper =
        QDir::cleanPath(QDir(prefix + QStringLiteral("/bin"))
                            .filePath(QString::fromLocal8Bit(build_config::kInstalledHelperDir) + QLatin1Char('/')
                                      + QString::fromLatin1(build_config::kEngineHelperFile)));
    const QString forProgram =
        installedHelperSideFile(program, build_config::kStructureParserFile, build_config::kInstalledModuleDir);
    const QString forHelper =
        installedHelperSideFile(helper, build_config::kStructureParserFile, build_config::kInstalledModuleDir);
    QCOMPARE(forProgram, forHelper);
    QVERIFY2(forHelper.startsWith(prefix + QLatin1Char('/')), qPrintable(forHelper));
    QCOMPARE(QFileInfo(forHelper).fileName(), QString::fromLatin1(build_config::kStructureParserFile));
}

QTEST_MAIN(TestPdfEngineWithoutModule)
#include "tst_pdf_engine_without_module.moc"
