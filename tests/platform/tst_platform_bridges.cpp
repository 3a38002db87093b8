/*
 * Checks how the program's platform facilities are registered and what the code above them does
 * with their answers. Registration runs each bridge's install function, turns an exception into a
 * console line and counts the successes. A request to pick a file goes from the repository through
 * the data source to the dialog, and its answer or failure comes back through a future. Fakes
 * answer where the outcome has to be chosen, while the real platform object is used to see what is
 * installed and how it behaves with nothing installed.
 */
#include "app/program_platform.h"
#include "pdf_viewer/data/datasources/pdf_local_data_source.h"
#include "pdf_viewer/data/repositories/pdf_repository_impl.h"
#include "platform/platform_bridges.h"
#include "platform/standard_directories.h"
#include "platform/website_launcher.h"
#include "support/fakes.h"

#include <QTest>
#include <stdexcept>

class TestPlatformBridges : public QObject {
    Q_OBJECT

private slots:
    void aFailingBridgeIsReportedAndTheOthersStillRegister();
    void everyDefaultBridgeInstallsItsFacility();
    void dataSourceAsksForOnePdf();
    void dataSourceAnswers_data();
    void dataSourceAnswers();
    void repositoryPassesFailuresThrough();
    void websiteOpensOnlyWhenThePlatformCan_data();
    void websiteOpensOnlyWhenThePlatformCan();
    void missingBridgesFailInsteadOfActing();
};

void TestPlatformBridges::aFailingBridgeIsReportedAndTheOthersStillRegister()
{
    QStringList installed;
    QStringList console;
    // The failing bridge stands in the middle: "url_opener" is installed only if registration goes
    // on after the exception.
    const QList<PlatformBridge> bridges = {
        {"file_dialog", [&] { installed << "file_dialog"; }},
        {"standard_directories", [] { throw std::runtime_error("MissingPluginException: no handler"); }},
        {"url_opener", [&] { installed << "url_opener"; }},
    };
    const int succeeded = registerPlatformBridges(bridges, [&](const QString& line) { console << line; });

    QCOMPARE(succeeded, 2);
    QCOMPARE(installed, QStringList({"file_dialog", "url_opener"}));
    QCOMPARE(console.size(), 1);
    // The report has to stay on one line while it carries both the bridge's name and the
    // exception's text.
    QVERIFY(!console.first().contains('\n'));
    QVERIFY(console.first().contains("standard_directories"));
    QVERIFY(console.first().contains("MissingPluginException: no handler"));
    QVERIFY(console.first().contains("may not function as expected until that plug-in is removed"));
}

void TestPlatformBridges::everyDefaultBridgeInstallsItsFacility()
{
    ProgramPlatform platform;
    const QList<PlatformBridge> bridges = platform.bridges();
    QStringList names;
    for (const PlatformBridge& bridge : bridges)
        names << bridge.name;
    QCOMPARE(names, QStringList({"file_dialog", "standard_directories", "url_opener"}));

    QStringList console;
    QCOMPARE(registerPlatformBridges(bridges, [&](const QString& line) { console << line; }), 3);
    QVERIFY(console.isEmpty());
    // The casts tell the real services from whatever answers before registration. The opener is
    // checked by both ways of reaching it, so that `services()` cannot hand out a different kind.
    QVERIFY(dynamic_cast<SystemFileDialog*>(&platform.fileDialog()));
    QVERIFY(dynamic_cast<SystemUrlOpener*>(&platform.urlOpener()));
    QVERIFY(dynamic_cast<SystemUrlOpener*>(&platform.services().urlOpener));
    QVERIFY(!platform.standardDirectories().temporaryDirectory().isEmpty());
}

void TestPlatformBridges::dataSourceAsksForOnePdf()
{
    FakeFileDialog dialog;
    PdfLocalDataSource dataSource(dialog);
    QFuture<std::optional<QString>> result = dataSource.pickPdfFromSystem();
    // Checked before any event loop has run: the request has to reach the dialog within the call
    // itself.
    QCOMPARE(dialog.requests.size(), 1);
    QCOMPARE(dialog.requests.first().allowedExtensions, QStringList({"pdf"}));
    QVERIFY(!dialog.requests.first().allowMultiple);
    QVERIFY(!result.isFinished());
    // Answers the open request, so that its future is not left pending when the slot ends.
    dialog.answer(std::nullopt);
}

void TestPlatformBridges::dataSourceAnswers_data()
{
    QTest::addColumn<bool>("cancelled");
    QTest::addColumn<QStringList>("chosen");
    QTest::addColumn<QString>("expected");  // "<null>" for no path

    // Three different answers mean "no file": a cancelled dialog, an empty list and an empty path.
    // Callers then have a single case to test for.
    QTest::newRow("cancelled") << true << QStringList() << "<null>";
    QTest::newRow("empty list") << false << QStringList() << "<null>";
    QTest::newRow("one file") << false << QStringList({"/Users/ana/Relatório Final.PDF"})
                              << "/Users/ana/Relatório Final.PDF";
    QTest::newRow("a file without a path") << false << QStringList({""}) << "<null>";
}

void TestPlatformBridges::dataSourceAnswers()
{
    QFETCH(bool, cancelled);
    QFETCH(QStringList, chosen);
    QFETCH(QString, expected);

    FakeFileDialog dialog;
    PdfLocalDataSource dataSource(dialog);
    PdfRepositoryImpl repository(dataSource);
    QFuture<std::optional<QString>> result = repository.pickPdfFile();
    // The dialog can be answered only after the pick, since the request does not exist before it.
    dialog.answer(cancelled ? std::nullopt : std::optional<QStringList>(chosen));
    QTRY_VERIFY(result.isFinished());
    const std::optional<QString> path = result.result();
    // The marker keeps "no path" apart from an empty one: an empty string let through would
    // compare as "" and fail against "<null>".
    QCOMPARE(path.value_or("<null>"), expected);
}

void TestPlatformBridges::repositoryPassesFailuresThrough()
{
    FakeFileDialog dialog;
    PdfLocalDataSource dataSource(dialog);
    PdfRepositoryImpl repository(dataSource);
    QFuture<std::optional<QString>> result = repository.pickPdfFile();
    dialog.fail("the panel cannot be shown");
    QTRY_VERIFY(result.isFinished());
    // `result()` throws again what the future holds. A failure must not turn into an empty answer,
    // which would look like a cancelled dialog.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, result.result());
}

void TestPlatformBridges::websiteOpensOnlyWhenThePlatformCan_data()
{
    QTest::addColumn<bool>("openable");
    QTest::newRow("can open") << true;
    QTest::newRow("cannot open") << false;
}

void TestPlatformBridges::websiteOpensOnlyWhenThePlatformCan()
{
    QFETCH(bool, openable);
    FakeUrlOpener opener;
    opener.openable = openable;

    QFuture<void> done = launchWebsite(opener, makerWebsiteAddress());
    QTRY_VERIFY(done.isFinished());
    // The opener is asked exactly once in both rows, and the address is opened only after a yes.
    // The future finishes either way, so a refusal leaves nobody waiting.
    QCOMPARE(opener.checked.size(), 1);
    QCOMPARE(opener.checked.first(), QUrl(makerWebsiteAddress()));
    QCOMPARE(opener.opened.size(), openable ? 1 : 0);
}

void TestPlatformBridges::missingBridgesFailInsteadOfActing()
{
    ProgramPlatform platform;
    QList<PlatformBridge> bridges = platform.bridges();
    // Only the install step is replaced, so every registration fails and the platform keeps what
    // it was built with.
    for (PlatformBridge& bridge : bridges)
        bridge.install = [] { throw std::runtime_error("MissingPluginException: no handler"); };
    QCOMPARE(registerPlatformBridges(bridges, [](const QString&) {}), 0);

    // Without a bridge the call still returns a future, and the error comes out when its result is
    // read, not at the call.
    QFuture<std::optional<QStringList>> picked = platform.fileDialog().pickFiles({});
    QTRY_VERIFY(picked.isFinished());
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, picked.result());

    QFuture<bool> opened = platform.services().urlOpener.open(QUrl(makerWebsiteAddress()));
    QTRY_VERIFY(opened.isFinished());
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, opened.result());

    // The same opener failed just above when used directly; `launchWebsite` has to finish its
    // future all the same.
    QFuture<void> launched = launchWebsite(platform.urlOpener(), makerWebsiteAddress());
    QTRY_VERIFY(launched.isFinished());  // completes quietly, nothing shown
}

QTEST_MAIN(TestPlatformBridges)
#include "tst_platform_bridges.moc"
