// The real program when its PDF engine misbehaves: a page that takes forever to draw, a helper
// process killed while the user scrolls, or stopped while the user reads on, a file that holds
// the engine. The helper acts out a fault plan given in its environment
// (ORVALIS_PDF_HELPER_FAULTS; test builds only): "spin@1" makes the render of page 2 (0-based 1)
// never end, the helper working on it for good.

#include "e2e_test.h"
#include "support/pdf_fixtures.h"

#include <QFile>
#include <QFileInfo>
#include <csignal>

namespace {

const QColor kWhite(255, 255, 255);

QString faults(const QString& plan)
{
    return QStringLiteral("ORVALIS_PDF_HELPER_FAULTS=") + plan;
}

// The fault plan is obeyed only by builds configured with ORVALIS_HELPER_TEST_HOOKS.
#ifdef ORVALIS_HELPER_FAULTS
#define SKIP_WITHOUT_FAULT_PLAN()
#else
#define SKIP_WITHOUT_FAULT_PLAN() QSKIP("the helper acts out faults only in builds with ORVALIS_HELPER_TEST_HOOKS")
#endif

}  // namespace

class EngineFaultsTest : public EndToEndTest {
    Q_OBJECT
private:
    PdfFixtures _fixtures;
    QString _twelvePages;
    QString _onePage;

    QRect documentInWindow() { return app().inWindow(viewer::documentRect(app().tree(), app().windowRect())); }

    bool openTwelvePages(const QStringList& environment = {})
    {
        if (!launch(SystemLook::Light, {_twelvePages}, environment))
            return false;
        return app().waitForTree(
            [](const AccessibilitySnapshot& tree) { return viewer::pageCountText(tree) == QLatin1String("/ 12"); });
    }

    void typePage(int page)
    {
        QVERIFY(app().clickNode(viewer::kPageField, QStringLiteral("text")));
        xinput::key(QStringLiteral("ctrl+a"));
        xinput::typeText(QString::number(page));
        xinput::key(QStringLiteral("Return"));
    }

    // Waits until the page at the top of the view is drawn and shows `page`'s marks.
    void waitForPageDrawn(int page)
    {
        std::optional<int> mark;
        E2E_WAIT((mark = viewer::topPageMark(app().grab(), documentInWindow()), mark == page),
                 QStringLiteral("the page at the top shows %1 marks, not %2").arg(mark.value_or(0)).arg(page));
    }

    // Whether process `pid` runs under a seccomp filter and can gain no privileges.
    static bool isLockedDown(qint64 pid)
    {
        QFile status(QStringLiteral("/proc/%1/status").arg(pid));
        if (!status.open(QIODevice::ReadOnly))
            return false;
        const QByteArray lines = status.readAll();
        return lines.contains("\nNoNewPrivs:\t1\n") && lines.contains("\nSeccomp:\t2\n");
    }

    // Opens `path` from the toolbar's button, through the open-file dialog.
    bool chooseInTheDialog(const QString& path)
    {
        if (!app().clickNode(QStringLiteral("Abrir PDF"), QStringLiteral("push button")))
            return false;
        const qulonglong dialog = waitForDialogWindow();
        if (!dialog)
            return false;
        typeIntoDialog(dialog, path);
        return true;
    }

    qint64 onlyHelper()
    {
        QList<qint64> helpers;
        eventually([&] { return (helpers = app().helperProcessIds()).size() == 1; });
        return helpers.size() == 1 ? helpers.first() : 0;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(_fixtures.isValid());
        _twelvePages = viewer::writeMarkedDocument(_fixtures.path(QStringLiteral("twelve.pdf")), 12);
        _onePage =
            viewer::writeMarkedDocument(_fixtures.path(QStringLiteral("outro.pdf")), 1, {QStringLiteral("Outro")});
        QVERIFY(!_twelvePages.isEmpty());
        QVERIFY(!_onePage.isEmpty());
    }

    // The engine's helper is killed (by the user, by the system's memory killer) while the user
    // scrolls: the window stays, and the pages come back drawn by the helper that replaces it.
    void killingTheHelperWhileScrolling()
    {
        QVERIFY2(openTwelvePages(), qPrintable(failure()));
        waitForPageDrawn(1);
        // The first helper, forked from the program as it starts, is locked down like the ones
        // started later as programs of their own.
        const qint64 first = onlyHelper();
        QVERIFY(first > 0);
        QVERIFY(isLockedDown(first));
        const QPoint onPages = documentInWindow().center() + app().windowRect().topLeft();
        xinput::wheel(onPages, 6);
        QCOMPARE(::kill(pid_t(first), SIGKILL), 0);
        xinput::wheel(onPages, 6);
        typePage(7);
        E2E_WAIT(app().pageFieldText() == QLatin1String("7"), "page 7 in the page field");
        waitForPageDrawn(7);
        const qint64 second = onlyHelper();
        QVERIFY(second > 0);
        QVERIFY(second != first);
        QVERIFY(isLockedDown(second));
        // Pages drawn before the helper went, and pages drawn since, alike.
        typePage(1);
        waitForPageDrawn(1);
        QVERIFY(app().isRunning());
    }

    void aStoppedHelperIsReplaced_data()
    {
        QTest::addColumn<bool>("anotherFile");
        QTest::newRow("jumping to page 9") << false;
        QTest::newRow("opening another file") << true;
    }

    // The helper stops (a debugger, a frozen container, a deadlock: it runs no more and answers
    // nothing) while the user reads on: it is replaced, and what the user asks for next is drawn.
    void aStoppedHelperIsReplaced()
    {
        QFETCH(bool, anotherFile);
        QVERIFY2(openTwelvePages(), qPrintable(failure()));
        waitForPageDrawn(1);
        const qint64 stopped = onlyHelper();
        QVERIFY(stopped > 0);
        QCOMPARE(::kill(pid_t(stopped), SIGSTOP), 0);
        if (anotherFile) {
            QVERIFY(chooseInTheDialog(_onePage));
            E2E_WAIT_TREE(viewer::pageCountText(tree) == QLatin1String("/ 1"));
            waitForPageDrawn(1);
        } else {
            typePage(9);
            waitForPageDrawn(9);
        }
        const qint64 replacement = onlyHelper();
        QVERIFY(replacement > 0 && replacement != stopped);
        QVERIFY(!QFileInfo::exists(QStringLiteral("/proc/%1/stat").arg(stopped)));
    }

    // From page 1 to page 9 while page 2's render never ends: page 9 is drawn all the same.
    void jumpingAwayFromAPageThatNeverEnds()
    {
        SKIP_WITHOUT_FAULT_PLAN();
        QVERIFY2(openTwelvePages({faults(QStringLiteral("spin@1"))}), qPrintable(failure()));
        waitForPageDrawn(1);
        typePage(9);
        waitForPageDrawn(9);
    }

    // Another file opened while a page of the first one never ends: the new file is drawn.
    void openingAnotherFileWhileAPageNeverEnds()
    {
        SKIP_WITHOUT_FAULT_PLAN();
        QVERIFY2(openTwelvePages({faults(QStringLiteral("spin@1"))}), qPrintable(failure()));
        waitForPageDrawn(1);
        QVERIFY(chooseInTheDialog(_onePage));
        E2E_WAIT_TREE(viewer::pageCountText(tree) == QLatin1String("/ 1"));
        waitForPageDrawn(1);
        QCOMPARE(viewer::title(app().tree()), QStringLiteral("outro.pdf"));
    }

    // Launched on a 238-byte file whose page tree lists itself, which the PDF module loops on for
    // good: another file opened from the dialog, or after closing the first, shows at once, well
    // before the looping open's deadline (15 s), and the helper looping on it is gone.
    void aFileThatHoldsTheEngineGivesWayToTheNext_data()
    {
        QTest::addColumn<bool>("closedFirst");
        QTest::newRow("another file opened") << false;
        QTest::newRow("closed, then another file opened") << true;
    }

    void aFileThatHoldsTheEngineGivesWayToTheNext()
    {
        QFETCH(bool, closedFirst);
        const QString looping = _fixtures.selfListingPageTree(QStringLiteral("looping.pdf"));
        QVERIFY2(launch(SystemLook::Light, {looping}), qPrintable(failure()));
        const qint64 holder = onlyHelper();
        QVERIFY(holder > 0);
        E2E_WAIT_TREE(viewer::title(tree) == QLatin1String("looping.pdf"));
        if (closedFirst) {
            xinput::key(QStringLiteral("ctrl+w"));
            E2E_WAIT_FOR(!app().helperProcessIds().contains(holder), "the helper looping on the closed file ends",
                         8000);
        }
        QVERIFY(chooseInTheDialog(_onePage));
        QVERIFY2(
            app().waitForTree(
                [](const AccessibilitySnapshot& tree) { return viewer::pageCountText(tree) == QLatin1String("/ 1"); },
                8000),
            qPrintable(QStringLiteral("the next file did not show before the looping open's deadline: ")
                       + app().console()));
        waitForPageDrawn(1);
        QVERIFY(!app().helperProcessIds().contains(holder));
    }

    // Launched on a file whose page 1 never finishes drawing: the page count and the white pages
    // come as soon as the file is open.
    void launchingOnAPageThatNeverEnds()
    {
        SKIP_WITHOUT_FAULT_PLAN();
        QVERIFY2(openTwelvePages({faults(QStringLiteral("spin@0"))}), qPrintable(failure()));
        const QRect document = documentInWindow();
        E2E_WAIT(viewer::near(app().grab().pixelColor(document.center()), kWhite),
                 "a white page in the middle of the view");
        QVERIFY(!viewer::topPageMark(app().grab(), document));
    }

    // Quitting while page 1 never finishes drawing: the program, its helper and the spare
    // helper started beside the long render all end at once.
    void quittingWhileAPageNeverEnds()
    {
        SKIP_WITHOUT_FAULT_PLAN();
        QVERIFY2(openTwelvePages({faults(QStringLiteral("spin@0"))}), qPrintable(failure()));
        QList<qint64> helpers;
        E2E_WAIT((helpers = app().helperProcessIds()).size() == 2, "the helper drawing page 1 and a spare beside it");
        for (const qint64 helper : helpers)
            E2E_WAIT(isLockedDown(helper), "every helper locked down");
        QVERIFY(app().clickNode(viewer::kMenuButton, QStringLiteral("push button")));
        expectTheViewerToEnd();
        QVERIFY(app().clickNode(QStringLiteral("Sair do Aplicativo"), QStringLiteral("menu item")));
        QCOMPARE(app().waitForEnd(), std::optional<int>(0));
        for (const qint64 helper : helpers)
            QVERIFY(!QFileInfo::exists(QStringLiteral("/proc/%1/stat").arg(helper)));
    }
};

ORVALIS_E2E_MAIN(EngineFaultsTest)
#include "tst_x11_engine_faults.moc"
