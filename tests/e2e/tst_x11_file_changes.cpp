// A document that changes on disk while the real program shows it: rewritten in place by the
// program that made it, in one go or in parts with a pause between them, or replaced by a new
// file renamed over it. The window shows the file as it is now, on the page it stood on, without
// a blank view in between.

#include "e2e_test.h"
#include "support/pdf_fixtures.h"

#include <QFile>
#include <cstdio>

class FileChangesTest : public EndToEndTest {
    Q_OBJECT
private:
    PdfFixtures _fixtures;

    static QByteArray contentsOf(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Text pixels: the new file's pages carry a line more than the old one's.
    static int darkPixels(const QImage& image, const QRect& area)
    {
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                count += qGray(image.pixel(x, y)) < 100;
        return count;
    }

    static bool writeFile(const QString& path, const QByteArray& contents, bool append = false)
    {
        QFile file(path);
        const QIODevice::OpenMode mode = append ? QIODevice::Append : QIODevice::WriteOnly | QIODevice::Truncate;
        return file.open(mode) && file.write(contents) == contents.size();
    }

    // Opens `pageCount` pages and goes to page 5; returns the document's area in the window.
    QRect showPageFive(const QString& path, int pageCount, const QStringList& environment = {})
    {
        if (!launch(SystemLook::Light, {path}, environment)) {
            qWarning().noquote() << failure();
            return {};
        }
        if (!app().waitForTree([&](const AccessibilitySnapshot& tree) {
                return viewer::pageCountText(tree) == QStringLiteral("/ %1").arg(pageCount);
            }))
            return {};
        if (!app().clickNode(QStringLiteral("Página 5")))
            return {};
        parkPointer();
        return app().inWindow(viewer::documentRect(app().tree(), app().windowRect()));
    }

private slots:
    void initTestCase() { QVERIFY(_fixtures.isValid()); }

    void theWindowShowsTheFileAsItIsNow_data()
    {
        QTest::addColumn<bool>("inPlace");
        QTest::newRow("rewritten in place") << true;
        QTest::newRow("replaced by a rename") << false;
    }

    void theWindowShowsTheFileAsItIsNow()
    {
        QFETCH(bool, inPlace);
        const QString tag = inPlace ? QStringLiteral("rewritten") : QStringLiteral("renamed");
        const QString path = viewer::writeMarkedDocument(_fixtures.path(tag + QStringLiteral(".pdf")), 12);
        const QString newer = viewer::writeMarkedDocument(_fixtures.path(tag + QStringLiteral("-new.pdf")), 14,
                                                          {QStringLiteral("This line was added on disk.")});
        QVERIFY(!path.isEmpty() && !newer.isEmpty());
        QVERIFY2(launch(SystemLook::Light, {path}), qPrintable(failure()));
        E2E_WAIT_TREE(viewer::pageCountText(tree) == QLatin1String("/ 12"));

        QVERIFY(app().clickNode(QStringLiteral("Página 5")));
        E2E_WAIT(app().pageFieldText() == QLatin1String("5"), "the page field on page 5");
        parkPointer();
        const QRect document = app().inWindow(viewer::documentRect(app().tree(), app().windowRect()));
        // Drawn and still: what the page shows then is what a change is compared with.
        QImage previous;
        E2E_WAIT(([&] {
                     const QImage shot = app().grab();
                     const bool still = shot == previous;
                     previous = shot;
                     return still && viewer::topPageMark(shot, document) == 5;
                 }()),
                 "page 5 at the top of the view, at rest");
        const int textBefore = darkPixels(previous, document);

        if (inPlace) {
            QVERIFY(writeFile(path, contentsOf(newer)));
        } else {
            const QString staged = path + QStringLiteral(".part");
            QVERIFY(writeFile(staged, contentsOf(newer)));
            QCOMPARE(std::rename(QFile::encodeName(staged).constData(), QFile::encodeName(path).constData()), 0);
        }

        // Every frame until the new file shows holds page 5: the view never goes blank.
        int blankFrames = 0;
        const bool changed = eventually(
            [&] {
                const QImage shot = app().grab();
                if (viewer::topPageMark(shot, document) != 5)
                    ++blankFrames;
                return darkPixels(shot, document) > textBefore + 300;
            },
            15000, 20);
        QVERIFY2(changed, "the file as it is now never showed");
        E2E_WAIT_TREE(viewer::pageCountText(tree) == QLatin1String("/ 14"));
        QCOMPARE(blankFrames, 0);
        QCOMPARE(app().pageFieldText(), QStringLiteral("5"));
        QImage after;
        E2E_WAIT((after = app().grab(), viewer::topPageMark(after, document) == 5), "page 5 still at the top");
        QCOMPARE(viewer::sidebarRows(app().tree()).size(), 14);
    }

    // The program that writes the file pauses halfway, longer than the settle wait (as TeX and
    // many exporters do): the half-written file settles and does not open. The window keeps the
    // pages it showed, the page field and the page count, and once the rest is written shows the
    // file on the same page; the page count never falls to "/ 0".
    void aRewriteThatPausesStaysOnThePage()
    {
        const QString path = viewer::writeMarkedDocument(_fixtures.path(QStringLiteral("paused.pdf")), 12);
        const QString newer = viewer::writeMarkedDocument(_fixtures.path(QStringLiteral("paused-new.pdf")), 14,
                                                          {QStringLiteral("This line was added on disk.")});
        QVERIFY(!path.isEmpty() && !newer.isEmpty());
        // The view says on the console when a version of its file does not open.
        const QRect document =
            showPageFive(path, 12, {QStringLiteral("QT_LOGGING_RULES=orvalis.documentview.info=true")});
        QVERIFY2(!document.isEmpty(), "the document never showed page 5");
        E2E_WAIT(app().pageFieldText() == QLatin1String("5"), "the page field on page 5");
        E2E_WAIT(viewer::topPageMark(app().grab(), document) == 5, "page 5 at the top of the view");

        const QByteArray contents = contentsOf(newer);
        const qsizetype half = contents.size() / 2;
        QVERIFY(writeFile(path, contents.left(half)));
        bool countFell = false;
        const auto watchTheCount = [&] {
            const AccessibilitySnapshot tree = app().tree();
            countFell = countFell || viewer::pageCountText(tree) == QLatin1String("/ 0");
            return tree;
        };
        E2E_WAIT((watchTheCount(), app().console().contains(QLatin1String("does not open, still showing"))),
                 "the half-written file settled and did not open");
        const AccessibilitySnapshot paused = watchTheCount();
        QCOMPARE(viewer::pageCountText(paused), QStringLiteral("/ 12"));
        QCOMPARE(app().pageFieldText(), QStringLiteral("5"));
        QCOMPARE(viewer::topPageMark(app().grab(), document), 5);

        QVERIFY(writeFile(path, contents.mid(half), true));
        E2E_WAIT(viewer::pageCountText(watchTheCount()) == QLatin1String("/ 14"), "the whole file's page count");
        QVERIFY2(!countFell, "the page count fell to \"/ 0\" on the way");
        QCOMPARE(app().pageFieldText(), QStringLiteral("5"));
        QImage after;
        E2E_WAIT((after = app().grab(), viewer::topPageMark(after, document) == 5), "page 5 still at the top");
        QVERIFY(!app().console().contains(QLatin1String("could not open")));
    }
};

ORVALIS_E2E_MAIN(FileChangesTest)
#include "tst_x11_file_changes.moc"
