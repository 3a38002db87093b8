// Renders the screenshots of the README from the real program in a private X server, in
// the light and the dark theme: the empty window, a document with the page sidebar, the
// options menu, the about dialog and the drop overlay during a drag.
//
//   orvalis-screenshots OUTPUT_FOLDER

#include "desktop_session.h"
#include "drag_source.h"
#include "viewer_app.h"
#include "viewer_screen.h"
#include "x_input.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

namespace {

const QPoint kParking(1500, 950);  // outside the viewer's window: nothing hovered
// The drag source's window is 160 by 160; with its corner here it spans x 1380 to 1540 and y 200
// to 360, well above the parking point.
const QPoint kSourceCorner(1380, 200);

// A few pages that look like a real report.
QString writeSampleDocument(const QString& path)
{
    QPdfWriter writer(path);
    // At 72 dots per inch one painter unit is one point, so the A4 page is about 595 by 842 units
    // and every coordinate and pixel size below is in points. Without margins the origin is the
    // corner of the paper.
    writer.setResolution(72);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setTitle(QStringLiteral("Relatório de Atividades"));
    QPainter painter(&writer);
    const QStringList paragraph = {
        QStringLiteral("O ano foi marcado pela expansão do atendimento digital e pela abertura de duas"),
        QStringLiteral("novas unidades regionais. As equipes de campo ampliaram a cobertura em 18 %,"),
        QStringLiteral("enquanto o tempo médio de resposta caiu de 42 para 27 horas. Os números a"),
        QStringLiteral("seguir resumem os resultados de cada trimestre e as metas para o próximo ciclo."),
    };
    const QList<int> bars = {42, 58, 51, 73, 66, 88};
    // renderLook() waits for the page count "/ 8": the two numbers have to change together.
    for (int page = 1; page <= 8; ++page) {
        // The painter already begins on a first page; a new page there too would leave a blank one
        // in front.
        if (page > 1)
            writer.newPage();
        QFont heading(QStringLiteral("DejaVu Sans"));
        heading.setPixelSize(page == 1 ? 26 : 18);
        heading.setBold(true);
        painter.setFont(heading);
        painter.setPen(QColor(0x1A, 0x23, 0x7E));
        painter.drawText(QPointF(56, 90), page == 1 ? QStringLiteral("Relatório de Atividades 2024")
                                                    : QStringLiteral("%1. Resultados do trimestre").arg(page - 1));
        painter.fillRect(QRectF(56, 102, 483, 2), QColor(0x3D, 0x5A, 0xFE));
        QFont body(QStringLiteral("DejaVu Sans"));
        body.setPixelSize(11);
        painter.setFont(body);
        painter.setPen(QColor(0x30, 0x30, 0x30));
        // Baseline of the next line of text. Three blocks of four lines take 3 * (4 * 17 + 12) =
        // 240, so y goes from 135 to 375 and the chart spans 385 to 585.
        qreal y = 135;
        for (int block = 0; block < 3; ++block) {
            for (const QString& line : paragraph) {
                painter.drawText(QPointF(56, y), line);
                y += 17;
            }
            y += 12;
        }
        // A bar chart of the quarter.
        const QRectF chart(56, y + 10, 483, 200);
        painter.fillRect(chart, QColor(0xF3, 0xF5, 0xFB));
        for (int i = 0; i < bars.size(); ++i) {
            // The page number shifts the bars, so neighbouring pages differ: page 1 starts with
            // 58, page 2 with 51, and after six pages the order repeats. The tallest bar, 88, is
            // 176 high and fits the chart's 200.
            const qreal height = bars[(i + page) % bars.size()] * 2.0;
            painter.fillRect(QRectF(chart.left() + 30 + i * 75, chart.bottom() - height, 44, height),
                             i % 2 ? QColor(0x3D, 0x5A, 0xFE) : QColor(0x8C, 0x9E, 0xFF));
        }
        y = chart.bottom() + 40;
        // Text goes on from 625 while a block still starts above 780: two fit, at 625 and 705, and
        // the third would start at 785, too near the page number at 806.
        for (int block = 0; block < 3 && y < 780; ++block) {
            for (const QString& line : paragraph) {
                painter.drawText(QPointF(56, y), line);
                y += 17;
            }
            y += 12;
        }
        painter.setPen(QColor(0x90, 0x90, 0x90));
        painter.drawText(QRectF(0, 806, 595, 20), Qt::AlignCenter, QString::number(page));
    }
    // The PDF is complete once the painter has ended. An empty path tells main() that the document
    // could not be written.
    return painter.end() ? path : QString();
}

// Waits until two grabs in a row are the same: pages rendered, animations done.
QImage stillImage(const ViewerApp& app)
{
    QImage previous;
    // At most 50 grabs, 200 ms apart, so about ten seconds of waiting. A picture that keeps
    // changing does not fail: the last grab is returned as it is.
    for (int i = 0; i < 50; ++i) {
        QTest::qWait(200);
        const QImage current = app.grab();
        if (!previous.isNull() && current == previous)
            return current;
        previous = current;
    }
    return previous;
}

// Moves the pointer away first, so no hover effect gets into the image. What was open in the
// viewer is meant to stay open, as the steps in renderLook() build on each other.
bool save(const ViewerApp& app, const QString& folder, const QString& name)
{
    xinput::moveTo(kParking);
    const QImage image = stillImage(app);
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    if (image.isNull() || !image.save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

bool waitFor(const ViewerApp& app, const std::function<bool(const AccessibilitySnapshot&)>& condition, const char* what)
{
    if (app.waitForTree(condition))
        return true;
    std::fprintf(stderr, "never seen: %s\n", what);
    return false;
}

bool renderLook(SystemLook look, const QString& document, const QString& folder)
{
    // Starts the name of each image of this look, which keeps the two looks from overwriting each
    // other's files.
    const QString prefix = lookName(look) + QLatin1Char('-');
    {
        // In a block of its own: this viewer object is gone before the one with the document is
        // created.
        ViewerApp app;
        if (!app.start(look)) {
            std::fprintf(stderr, "%s\n", qPrintable(app.failure()));
            return false;
        }
        if (!waitFor(
                app, [](const auto& tree) { return viewer::isShown(tree, viewer::kEmptyState); }, "empty state")
            || !save(app, folder, prefix + QStringLiteral("empty")))
            return false;
    }

    ViewerApp app;
    if (!app.start(look, {document})) {
        std::fprintf(stderr, "%s\n", qPrintable(app.failure()));
        return false;
    }
    if (!waitFor(
            app, [](const auto& tree) { return viewer::pageCountText(tree) == QLatin1String("/ 8"); }, "the document"))
        return false;
    // Page 2 in view, at the zoom that shows a whole page.
    xinput::key(QStringLiteral("ctrl+minus"));
    stillImage(app);  // a page move started during the zoom step would take over from half-way
    // Nodes are found by accessible name and role, so these names must match the viewer's
    // Portuguese interface.
    if (!app.clickNode(QStringLiteral("Página 2"), QStringLiteral("list item"))
        || !save(app, folder, prefix + QStringLiteral("document")))
        return false;

    if (!app.clickNode(viewer::kMenuButton, QStringLiteral("push button"))
        || !waitFor(
            app, [](const auto& tree) { return !viewer::menuEntries(tree).isEmpty(); }, "the options menu")
        || !save(app, folder, prefix + QStringLiteral("menu")))
        return false;

    // Needs the menu still open from the step before.
    if (!app.clickNode(QStringLiteral("Sobre o App..."), QStringLiteral("menu item"))
        || !waitFor(
            app, [](const auto& tree) { return viewer::isShown(tree, viewer::kAboutDialog); }, "the dialog")
        || !save(app, folder, prefix + QStringLiteral("about")))
        return false;
    xinput::key(QStringLiteral("Escape"));
    // The dialog must be gone before the drag starts, or it would be in the picture of the
    // overlay.
    if (!waitFor(
            app, [](const auto& tree) { return !viewer::isShown(tree, viewer::kAboutDialog); }, "no dialog"))
        return false;

    DragSource source;
    if (!source.start({document}, kSourceCorner)) {
        std::fprintf(stderr, "%s\n", qPrintable(source.failure()));
        return false;
    }
    // The dragged file's icon hangs at the pointer, below the overlay's texts.
    source.pickUpAndMoveTo(app.windowRect().topLeft() + QPoint(860, 640));
    // A failure is kept rather than returned here, as the drag under way still has to be released
    // below.
    const bool overlay = waitFor(
        app, [](const auto& tree) { return viewer::isShown(tree, viewer::kDropOverlay); }, "the overlay");
    // save() won't do here: it moves the pointer to the parking place, which would carry the drag
    // out of the viewer.
    const bool saved = overlay && [&] {
        const QImage image = stillImage(app);
        const QString path = QDir(folder).filePath(prefix + QStringLiteral("drop.png"));
        std::printf("%s\n", qPrintable(path));
        return image.save(path);
    }();
    // Released over the source's own window, which accepts no drops, so the drag ends without the
    // viewer receiving the file.
    source.moveTo(source.windowRect().center());
    source.release();
    return saved;
}

}  // namespace

int main(int argc, char** argv)
{
    // Comes before QApplication, which connects to the display as it is constructed; declared
    // first, it is also destroyed last.
    DesktopSession desktop;
    QString error;
    if (!desktop.start(&error)) {
        std::fprintf(stderr, "Cannot start the desktop: %s\n", qPrintable(error));
        return 1;
    }
    QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments();
    // Counted after QApplication has taken out the options Qt itself handles: the program's name
    // and the folder remain.
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: orvalis-screenshots OUTPUT_FOLDER\n");
        return 2;
    }
    const QString& folder = arguments.at(1);
    QDir().mkpath(folder);
    // Deleted with the sample document when main() returns, so it has to outlive both looks.
    QTemporaryDir scratch;
    const QString document = writeSampleDocument(scratch.filePath(QStringLiteral("relatorio-2024.pdf")));
    if (document.isEmpty())
        return 1;
    // The first look that fails ends the run with 1; images written until then stay in the folder.
    for (SystemLook look : {SystemLook::Light, SystemLook::Dark}) {
        if (!renderLook(look, document, folder))
            return 1;
    }
    return 0;
}
