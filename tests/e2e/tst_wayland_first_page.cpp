// The real program as a native Wayland client: started on a private headless Weston with no
// X server anywhere in its environment (so XWayland cannot stand in), its window shows
// page 1 of a document given on the command line.

#include "support/pdf_fixtures.h"
#include "weston_desktop.h"

#include <QDir>
#include <QProcess>
#include <QTest>

namespace {

// Page 1 is one flat colour that nothing else on the screen has, twice as wide as high.
const QColor kPageInk(0x1B, 0x9E, 0x77);
constexpr QSizeF kPageSize(400, 200);
// The view's cover zoom makes the page nearly as wide as the document view (some 940 px).
constexpr int kMinimumPageWidth = 600;

bool isInk(QRgb pixel)
{
    constexpr int tolerance = 2;
    return qAbs(qRed(pixel) - kPageInk.red()) <= tolerance && qAbs(qGreen(pixel) - kPageInk.green()) <= tolerance
           && qAbs(qBlue(pixel) - kPageInk.blue()) <= tolerance;
}

// The longest run of ink on row `y`, as [left, right].
std::pair<int, int> longestInkRun(const QImage& screen, int y)
{
    std::pair<int, int> longest{0, -1};
    const auto* row = reinterpret_cast<const QRgb*>(screen.constScanLine(y));
    int start = -1;
    for (int x = 0; x <= screen.width(); ++x) {
        const bool ink = x < screen.width() && isInk(row[x]);
        if (ink && start < 0)
            start = x;
        if (!ink && start >= 0) {
            if (x - 1 - start > longest.second - longest.first)
                longest = {start, x - 1};
            start = -1;
        }
    }
    return longest;
}

bool rowHasInkAt(const QImage& screen, int y, int left, int right)
{
    const auto* row = reinterpret_cast<const QRgb*>(screen.constScanLine(y));
    return isInk(row[left]) && isInk(row[(left + right) / 2]) && isInk(row[right]);
}

// The biggest block of ink on the screen: the widest run of ink, grown up and down over the
// rows that have ink at its two ends and its middle.
QRect biggestInkBlock(const QImage& screen)
{
    int blockRow = -1;
    std::pair<int, int> widest{0, -1};
    for (int y = 0; y < screen.height(); ++y) {
        const std::pair<int, int> run = longestInkRun(screen, y);
        if (run.second - run.first > widest.second - widest.first) {
            widest = run;
            blockRow = y;
        }
    }
    if (blockRow < 0)
        return {};
    int top = blockRow;
    while (top > 0 && rowHasInkAt(screen, top - 1, widest.first, widest.second))
        --top;
    int bottom = blockRow;
    while (bottom + 1 < screen.height() && rowHasInkAt(screen, bottom + 1, widest.first, widest.second))
        ++bottom;
    return QRect(QPoint(widest.first, top), QPoint(widest.second, bottom));
}

qreal inkShare(const QImage& screen, const QRect& block)
{
    qint64 ink = 0;
    for (int y = block.top(); y <= block.bottom(); ++y)
        for (int x = block.left(); x <= block.right(); ++x)
            ink += isInk(screen.pixel(x, y)) ? 1 : 0;
    return block.isEmpty() ? 0 : qreal(ink) / (qreal(block.width()) * block.height());
}

}  // namespace

class WaylandFirstPageTest : public QObject {
    Q_OBJECT
private:
    PdfFixtures _fixtures;

    // Ends `viewer` as the desktop's session would.
    static void end(QProcess& viewer)
    {
        if (viewer.state() == QProcess::NotRunning)
            return;
        viewer.terminate();
        if (!viewer.waitForFinished(5000)) {
            viewer.kill();
            viewer.waitForFinished(5000);
        }
    }

private slots:
    void firstPageShowsInANativeWaylandWindow_data()
    {
        // "NAME=value" entries for the viewer's environment; a bare NAME is removed from it.
        QTest::addColumn<QStringList>("platformChoice");
        // Qt picks its Wayland platform by itself when it finds a compositor, on GNOME too.
        QTest::newRow("a GNOME session") << QStringList{QStringLiteral("QT_QPA_PLATFORM"),
                                                        QStringLiteral("XDG_SESSION_TYPE=wayland"),
                                                        QStringLiteral("XDG_CURRENT_DESKTOP=GNOME")};
        QTest::newRow("QT_QPA_PLATFORM=wayland") << QStringList{QStringLiteral("QT_QPA_PLATFORM=wayland")};
    }

    void firstPageShowsInANativeWaylandWindow()
    {
        QFETCH(QStringList, platformChoice);
        QString missing;
        if (!WestonDesktop::isInstalled(&missing))
            QSKIP(qPrintable(missing + QStringLiteral(" is not installed: there is no Wayland compositor to test on")));
        QVERIFY(_fixtures.isValid());
        const QString document = _fixtures.translucentInk(QStringLiteral("green.pdf"), kPageInk, 1.0, kPageSize);
        QVERIFY(!document.isEmpty());

        WestonDesktop desktop;
        QString error;
        QVERIFY2(desktop.start(&error), qPrintable(error));

        QProcess viewer;
        QProcessEnvironment environment = desktop.programEnvironment();
        for (const QString& entry : platformChoice) {
            const qsizetype equals = entry.indexOf(u'=');
            if (equals < 0)
                environment.remove(entry);
            else
                environment.insert(entry.left(equals), entry.mid(equals + 1));
        }
        viewer.setProcessEnvironment(environment);
        viewer.setProcessChannelMode(QProcess::MergedChannels);
        viewer.start(QStringLiteral(ORVALIS_VIEWER_BINARY), {document});
        QVERIFY2(viewer.waitForStarted(), qPrintable(viewer.errorString()));

        // The whole page, in its own proportions and filled with its colour, in the document
        // view's width.
        QImage screen;
        QRect page;
        const auto pageOneShows = [&] {
            if (viewer.state() != QProcess::Running)
                return true;  // told apart below
            screen = desktop.screenshot(&error);
            page = screen.isNull() ? QRect() : biggestInkBlock(screen);
            return page.width() >= kMinimumPageWidth
                   && qAbs(qreal(page.width()) / page.height() - kPageSize.width() / kPageSize.height()) < 0.03
                   && inkShare(screen, page) >= 0.999;
        };
        const bool shown = QTest::qWaitFor(pageOneShows, 30000);
        const QString console = QString::fromLocal8Bit(viewer.readAll());
        QVERIFY2(viewer.state() == QProcess::Running,
                 qPrintable(QStringLiteral("the viewer ended; its console:\n") + console));
        QString lastScreen = QStringLiteral("none taken");
        if (!shown && !screen.isNull()) {
            lastScreen = QDir::temp().filePath(QStringLiteral("orvalis-wayland-last-screen.png"));
            screen.save(lastScreen);
        }
        QVERIFY2(shown, qPrintable(QStringLiteral("page 1 never showed whole (the biggest block of its colour: "
                                                  "%1 × %2 px, %3 % of it inked; last screenshot: %4; %5); "
                                                  "console:\n%6\nweston's log:\n%7")
                                       .arg(page.width())
                                       .arg(page.height())
                                       .arg(100 * inkShare(screen, page), 0, 'f', 1)
                                       .arg(lastScreen, error.isEmpty() ? QStringLiteral("no error") : error, console,
                                            desktop.log())));

        end(viewer);
    }
};

QTEST_MAIN(WaylandFirstPageTest)
#include "tst_wayland_first_page.moc"
