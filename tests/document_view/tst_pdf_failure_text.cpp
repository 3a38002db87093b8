// The words the failure display shows for a file that does not open, for each failure the
// engine can report, and how the PDF module's errors become those failures. The words are
// checked here only: the engine's tests check which failure each file gets, the view's that
// the words reach the display.

#include "document_view/open_failure_text.h"
#include "engine/helper/pdf_module_error.h"

#include <QTest>

// Checks three steps between a PDF that fails to open and the sentence shown for it: QPdfDocument
// error to engine number, engine number to PdfOpenFailure, and PdfOpenFailure to text. Each test
// slot is paired with a _data slot of the same name, which Qt Test runs first to fill the table,
// then calls the test once per row. The steps are checked apart, so a broken mapping shows up in
// its own table; the text table also goes through pdfOpenFailure for its numbered rows.
class TestPdfFailureText : public QObject {
    Q_OBJECT

private slots:
    void namesTheFailure_data();
    void namesTheFailure();
    void moduleErrorsMapToEngineNumbers_data();
    void moduleErrorsMapToEngineNumbers();
    void engineNumbersMapToKinds_data();
    void engineNumbersMapToKinds();
};

// Each failure as the engine makes it, from PDFium's error number or for a fault of its own.
void TestPdfFailureText::namesTheFailure_data()
{
    using Kind = PdfOpenFailure::Kind;
    // Column names and types must match the QFETCH calls in the test, since Qt Test looks the
    // values up by name at run time.
    QTest::addColumn<PdfOpenFailure>("failure");
    QTest::addColumn<QString>("text");
    const QString prefix = QStringLiteral("PdfException: Failed to load PDF document ");
    // Zero means no error was recorded, yet the open failed, so it reads the same as 1.
    QTest::newRow("failed without an error") << pdfOpenFailure(0) << prefix + "(FPDF_ERR_UNKNOWN: 1).";
    QTest::newRow("unknown") << pdfOpenFailure(1) << prefix + "(FPDF_ERR_UNKNOWN: 1).";
    QTest::newRow("file") << pdfOpenFailure(2) << prefix + "(FPDF_ERR_FILE: 2).";
    QTest::newRow("format") << pdfOpenFailure(3) << prefix + "(FPDF_ERR_FORMAT: 3).";
    // The password failure has a sentence of its own, without the shared prefix or a number.
    QTest::newRow("password") << pdfOpenFailure(4)
                              << QStringLiteral("PdfPasswordException: No password supplied by PasswordProvider.");
    QTest::newRow("security") << pdfOpenFailure(5) << prefix + "(FPDF_ERR_SECURITY: 5).";
    QTest::newRow("page") << pdfOpenFailure(6) << prefix + "(FPDF_ERR_PAGE: 6).";
    QTest::newRow("xfa load") << pdfOpenFailure(7) << prefix + "(FPDF_ERR_XFALOAD: 7).";
    QTest::newRow("xfa layout") << pdfOpenFailure(8) << prefix + "(FPDF_ERR_XFALAYOUT: 8).";
    // A number without a name is shown raw: 9 gives "FPDF_GetLastError=9", where 1 gives
    // "FPDF_ERR_UNKNOWN: 1".
    QTest::newRow("unnamed") << pdfOpenFailure(9) << prefix + "(FPDF_GetLastError=9).";
    QTest::newRow("negative") << pdfOpenFailure(-1) << prefix + "(FPDF_GetLastError=-1).";
    // The engine's own faults have no PDFium number to start from, so these rows build the struct
    // directly. Their 1 does not appear in the text.
    QTest::newRow("engine stopped twice")
        << PdfOpenFailure{Kind::EngineStopped, 1, {}}
        << "PdfEngineException: The PDF engine stopped twice while opening this document.";
    QTest::newRow("engine past its deadline")
        << PdfOpenFailure{Kind::EngineTimedOut, 1, {}}
        << "PdfEngineException: The PDF engine took too long to open this document.";
    // The third field carries the reason, which the text repeats in parentheses.
    QTest::newRow("engine not started")
        << PdfOpenFailure{Kind::EngineUnavailable, 1, "the helper program was not found"}
        << "PdfEngineException: The PDF engine could not be started (the helper program was not found).";
}

void TestPdfFailureText::namesTheFailure()
{
    QFETCH(PdfOpenFailure, failure);
    QFETCH(QString, text);
    QCOMPARE(openFailureText(failure), text);
}

void TestPdfFailureText::moduleErrorsMapToEngineNumbers_data()
{
    QTest::addColumn<QPdfDocument::Error>("error");
    QTest::addColumn<int>("number");
    QTest::newRow("none") << QPdfDocument::Error::None << 0;
    QTest::newRow("unknown") << QPdfDocument::Error::Unknown << 1;
    // Shares 1 with Unknown, so the two cannot be told apart after this step.
    QTest::newRow("data not yet available") << QPdfDocument::Error::DataNotYetAvailable << 1;
    QTest::newRow("file not found") << QPdfDocument::Error::FileNotFound << 2;
    QTest::newRow("invalid format") << QPdfDocument::Error::InvalidFileFormat << 3;
    QTest::newRow("incorrect password") << QPdfDocument::Error::IncorrectPassword << 4;
    QTest::newRow("unsupported security") << QPdfDocument::Error::UnsupportedSecurityScheme << 5;
}

void TestPdfFailureText::moduleErrorsMapToEngineNumbers()
{
    QFETCH(QPdfDocument::Error, error);
    QFETCH(int, number);
    QCOMPARE(pdfiumErrorNumber(error), number);
}

void TestPdfFailureText::engineNumbersMapToKinds_data()
{
    using Kind = PdfOpenFailure::Kind;
    QTest::addColumn<int>("number");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<int>("shownNumber");
    QTest::newRow("failed without an error") << 0 << Kind::Unknown << 1;
    QTest::newRow("unknown") << 1 << Kind::Unknown << 1;
    QTest::newRow("file") << 2 << Kind::File << 2;
    QTest::newRow("format") << 3 << Kind::Format << 3;
    QTest::newRow("password") << 4 << Kind::Password << 4;
    QTest::newRow("security") << 5 << Kind::Security << 5;
    QTest::newRow("page") << 6 << Kind::Page << 6;
    // The kind falls back to Unknown but the number stays 9, which lets the text tell it from a
    // real 1.
    QTest::newRow("unnamed") << 9 << Kind::Unknown << 9;
}

void TestPdfFailureText::engineNumbersMapToKinds()
{
    QFETCH(int, number);
    QFETCH(PdfOpenFailure::Kind, kind);
    QFETCH(int, shownNumber);
    const PdfOpenFailure failure = pdfOpenFailure(number);
    // QCOMPARE leaves the function on a mismatch, so the number is compared only once the kind is
    // right.
    QCOMPARE(failure.kind, kind);
    QCOMPARE(failure.moduleError, shownNumber);
}

// Runs with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestPdfFailureText)
#include "tst_pdf_failure_text.moc"
