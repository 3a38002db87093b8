/*
 * Generates the benchmark's PDF files, mostly as page content written operator by operator. Each
 * document method builds a file name from its parameters and the content version, returns the path
 * at once if that file exists, and otherwise writes it. Nothing looks inside an existing file, so
 * whatever shapes the content must be fixed, part of the name, or covered by a new version number.
 * Text and shapes come from seeded integer sequences, so the same parameters give the same pages.
 * The slow page also depends on the machine: its drawing is timed first, and the resulting repeat
 * count goes into its name.
 */
#include "benchmark_documents.h"

#include "raw_pdf_writer.h"

#include "engine/helper/pdf_file_bytes.h"

#include <QColor>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPdfDocument>
#include <QStringList>
#include <cmath>
#include <functional>

namespace {
// Bump when the generated content changes, so that kept folders do not serve old files.
constexpr int kContentVersion = 2;

// In points: an A4 page 595 wide keeps 595 - 2 × 56 = 483 for the chart and the text.
constexpr double kMargin = 56;
constexpr double kBodyLineHeight = 15;

QByteArray number(double value)
{
    return RawPdfWriter::number(value);
}

// A reproducible line of words for line `line` of the page at `pageIndex`.
QString bodyLine(int pageIndex, int line, int wordCount)
{
    // The order and number of the words matter as much as the words themselves: a pick is an index
    // modulo the list's size, so an edit here changes the generated text and needs a new
    // kContentVersion.
    static const QStringList words = {
        QStringLiteral("relatório"), QStringLiteral("página"), QStringLiteral("documento"), QStringLiteral("valor"),
        QStringLiteral("análise"),   QStringLiteral("prazo"),  QStringLiteral("contrato"),  QStringLiteral("de"),
        QStringLiteral("a"),         QStringLiteral("o"),      QStringLiteral("para"),      QStringLiteral("com"),
        QStringLiteral("resultado"), QStringLiteral("tabela"), QStringLiteral("cliente"),   QStringLiteral("entrega"),
        QStringLiteral("revisão"),   QStringLiteral("anexo"),  QStringLiteral("seção"),     QStringLiteral("total"),
    };
    // Seeded from page and line, so a line can be built without those before it. Unsigned
    // arithmetic wraps around by definition, so large page numbers do no harm.
    quint32 state = quint32(pageIndex) * 2654435761u + quint32(line) * 40503u + 1u;
    QStringList picked;
    for (int i = 0; i < wordCount; ++i) {
        state = state * 1664525u + 1013904223u;
        picked << words[int((state >> 16) % quint32(words.size()))];
    }
    return picked.join(QLatin1Char(' '));
}

// A page of a report: a heading, a rule, a bar chart and lines of body text. PDF measures
// from the bottom edge; `fromTop` turns a distance from the top edge into that.
QByteArray textPageContent(int pageIndex, int pageCount, QSizeF size)
{
    // On a portrait page the heading's baseline, 76 points from the top, becomes 842 - 76 = 766.
    const auto fromTop = [&](double y) { return number(size.height() - y); };
    QByteArray content;
    content += "BT /F2 20 Tf " + number(kMargin) + ' ' + fromTop(kMargin + 20) + " Td "
               + RawPdfWriter::string(QStringLiteral("Page %1 of %2").arg(pageIndex + 1).arg(pageCount)) + " Tj ET\n";
    content += "0.5 w " + number(kMargin) + ' ' + fromTop(kMargin + 34) + " m " + number(size.width() - kMargin) + ' '
               + fromTop(kMargin + 34) + " l S\n";

    // The chart begins 10 points below the rule and ends 100 + 90 = 190 points from the top, which
    // is the line the bars stand on.
    const double chartTop = kMargin + 44;
    const double chartHeight = 90;
    const double chartWidth = size.width() - 2 * kMargin;
    content += number(kMargin) + ' ' + fromTop(chartTop + chartHeight) + ' ' + number(chartWidth) + ' '
               + number(chartHeight) + " re S\n";
    const double barWidth = chartWidth / 12;
    for (int bar = 0; bar < 12; ++bar) {
        // Heights run from 10 to 79, so a bar stays inside the 90-point frame. Since 13 and 70
        // share no factor, the twelve bars of a page all differ, and the page index shifts the
        // pattern.
        const double height = 10 + ((pageIndex * 7 + bar * 13) % 70);
        const QColor colour = QColor::fromHsv((bar * 30) % 360, 120, 200);
        content += number(colour.redF()) + ' ' + number(colour.greenF()) + ' ' + number(colour.blueF()) + " rg "
                   + number(kMargin + bar * barWidth + 3) + ' ' + fromTop(chartTop + chartHeight) + ' '
                   + number(barWidth - 6) + ' ' + number(height) + " re f\n";
    }

    // The body starts 206 points from the top. Portrait has room for (842 - 206 - 56) / 15 = 38
    // whole lines, landscape for (595 - 206 - 56) / 15 = 22; the cast drops the part of a line
    // that would run into the bottom margin.
    const double bodyTop = chartTop + chartHeight + 16;
    const int lines = int((size.height() - bodyTop - kMargin) / kBodyLineHeight);
    const int wordsPerLine = size.width() > size.height() ? 11 : 7;
    // "0 g" sets the fill back to black, which would otherwise still be the colour of the last
    // bar. TL sets the line distance that T* uses below.
    content += "0 g BT /F1 11 Tf " + number(kBodyLineHeight) + " TL " + number(kMargin) + ' '
               + fromTop(bodyTop + kBodyLineHeight) + " Td\n";
    // Td already stands on the first baseline, so T* moves down only before the later lines.
    for (int line = 0; line < lines; ++line)
        content += (line > 0 ? "T* " : "") + RawPdfWriter::string(bodyLine(pageIndex, line, wordsPerLine)) + " Tj\n";
    content += "ET\n";
    return content;
}

// A grid of framed, labelled cells with a circle in each, over the whole page.
QByteArray largeGridContent(double side)
{
    constexpr int kCells = 36;
    constexpr double kCircle = 0.5523;  // control-point distance of a quarter circle, per radius
    // With a side of 14400 a cell measures 400 points; the offsets and sizes below are fixed
    // numbers that fit this cell and do not scale with it.
    const double cell = side / kCells;
    QByteArray content = "2 w\n";
    for (int row = 0; row < kCells; ++row) {
        for (int column = 0; column < kCells; ++column) {
            const double left = column * cell;
            // Rows are counted from the top while PDF measures from the bottom, so row 0 has its
            // lower edge at 14400 - 400 = 14000.
            const double bottom = side - (row + 1) * cell;
            content += "0.4 G " + number(left + 8) + ' ' + number(bottom + 8) + ' ' + number(cell - 16) + ' '
                       + number(cell - 16) + " re S\n";
            const QString label = QStringLiteral("%1 / %2").arg(row + 1).arg(column + 1);
            // An estimate of 0.55 of the font size per character, good enough for centring: "1 /
            // 1" has 5 characters, so 110 points, and starts (400 - 110) / 2 = 145 points into the
            // cell.
            const double labelWidth = label.size() * 40 * 0.55;
            content += "0 g BT /F1 40 Tf " + number(left + (cell - labelWidth) / 2) + ' '
                       + number(bottom + cell / 2 + 20) + " Td " + RawPdfWriter::string(label) + " Tj ET\n";
            const double cx = left + cell / 2;
            // Puts the circle from 100 to 180 points above the cell's lower edge, clear of the
            // label, whose baseline is at 220.
            const double cy = bottom + cell / 2 - 60;
            const double r = 40;
            const double k = kCircle * r;
            // Four Bézier curves, one per quarter, run from the rightmost point over the top, the
            // left and the bottom back to the start.
            content += "0 G " + number(cx + r) + ' ' + number(cy) + " m " + number(cx + r) + ' ' + number(cy + k) + ' '
                       + number(cx + k) + ' ' + number(cy + r) + ' ' + number(cx) + ' ' + number(cy + r) + " c "
                       + number(cx - k) + ' ' + number(cy + r) + ' ' + number(cx - r) + ' ' + number(cy + k) + ' '
                       + number(cx - r) + ' ' + number(cy) + " c " + number(cx - r) + ' ' + number(cy - k) + ' '
                       + number(cx - k) + ' ' + number(cy - r) + ' ' + number(cx) + ' ' + number(cy - r) + " c "
                       + number(cx + k) + ' ' + number(cy - r) + ' ' + number(cx + r) + ' ' + number(cy - k) + ' '
                       + number(cx + r) + ' ' + number(cy) + " c S\n";
        }
    }
    return content;
}

// Small rectangles scattered over the whole page, each filled in a colour of its own: cheap to
// write, slow to draw, since the renderer fills every one of them, one path at a time.
QByteArray slowPageContent(QSizeF size, int shapes)
{
    QByteArray content;
    // Room for about 48 bytes per shape, 960000 for 20000 shapes, to spare the array repeated
    // growth; a longer result still fits, as the array grows by itself.
    content.reserve(qsizetype(shapes) * 48);
    quint32 state = 12345u;
    const auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;  // 24 bits
    };
    for (int i = 0; i < shapes; ++i) {
        const quint32 position = next();
        const quint32 colour = next();
        // One 24-bit number holds both coordinates, the low 12 bits for x and the high 12 for y.
        // Taking 6 off the page size keeps the largest square, 4.5 points wide, inside the page.
        const double x = double(position & 0xfff) / 4096.0 * (size.width() - 6);
        const double y = double(position >> 12) / 4096.0 * (size.height() - 6);
        const double side = 1.5 + double(colour & 0x3);
        // The 24 bits of `colour` are shared out without overlap: 2 for the side (1.5 to 4.5), 8
        // for red, 8 for green and the last 6 for blue, hence the division by 63.
        content += number(double((colour >> 2) & 0xff) / 255.0) + ' ' + number(double((colour >> 10) & 0xff) / 255.0)
                   + ' ' + number(double((colour >> 18) & 0x3f) / 63.0) + " rg " + number(x) + ' ' + number(y) + ' '
                   + number(side) + ' ' + number(side) + " re f\n";
    }
    return content;
}

// The paper's small print: 6-point lines, 7 points apart, between margins of 40 points.
constexpr double kPaperMargin = 40;
constexpr double kPaperFontSize = 6;
constexpr double kPaperLineHeight = 7;
// Helvetica's average advance, as a share of the font size, for the twin's bars.
constexpr double kAverageAdvance = 0.5;

// A reproducible line of a dense paper: words, capitals, figures and signs of many kinds, so that
// the page holds many different characters.
QString paperLine(int pageIndex, int line, double width)
{
    static const QStringList words = {
        QStringLiteral("Análise"), QStringLiteral("dos"),    QStringLiteral("resultados"), QStringLiteral("(n = 412)"),
        QStringLiteral("mostra"),  QStringLiteral("que"),    QStringLiteral("a"),          QStringLiteral("variação"),
        QStringLiteral("média"),   QStringLiteral("foi"),    QStringLiteral("de"),         QStringLiteral("12,7%;"),
        QStringLiteral("Tabela"),  QStringLiteral("3."),     QStringLiteral("Fig."),       QStringLiteral("[14]"),
        QStringLiteral("X/Y"),     QStringLiteral("são"),    QStringLiteral("Q-98"),       QStringLiteral("ênfase,"),
        QStringLiteral("JUNHO"),   QStringLiteral("Kappa"),  QStringLiteral("#7"),         QStringLiteral("\"Zeta\""),
        QStringLiteral("W@b"),     QStringLiteral("£"),      QStringLiteral("ç"),          QStringLiteral("$350!"),
        QStringLiteral("Ômega"),   QStringLiteral("então:"), QStringLiteral("V&V"),        QStringLiteral("_id"),
        QStringLiteral("+/-"),     QStringLiteral("Última"), QStringLiteral("próxima?"),   QStringLiteral("{b}"),
    };
    // On an A4 page the width is 595 - 2 × 40 = 515, which gives int(515 / 3) = 171 characters.
    const int characters = int(width / (kPaperFontSize * kAverageAdvance));
    quint32 state = quint32(pageIndex) * 2246822519u + quint32(line) * 3266489917u + 7u;
    QString text;
    while (text.size() < characters) {
        state = state * 1664525u + 1013904223u;
        if (!text.isEmpty())
            text += QLatin1Char(' ');
        text += words[int((state >> 16) % quint32(words.size()))];
    }
    // The loop stops at or past the target, so the cut may fall inside a word; in return each line
    // has exactly the same number of characters.
    return text.left(characters);
}

QByteArray textPaperContent(int pageIndex, QSizeF size, bool withText)
{
    const double width = size.width() - 2 * kPaperMargin;
    // A4 gives int(762 / 7) = 108 lines. The first baseline is at 796 and the last at 796 - 107 ×
    // 7 = 47, still above the bottom margin of 40.
    const int lines = int((size.height() - 2 * kPaperMargin) / kPaperLineHeight);
    const double firstBaseline = size.height() - kPaperMargin - kPaperFontSize;
    QByteArray content = "BT /F2 8 Tf " + number(kPaperMargin) + ' ' + number(kPaperMargin / 2) + " Td "
                         + RawPdfWriter::string(QStringLiteral("Página %1").arg(pageIndex + 1)) + " Tj ET\n";
    // The page number is already in `content`, so both variants carry it.
    if (!withText) {
        content += "0.55 g\n";
        for (int line = 0; line < lines; ++line) {
            // Measures the same line the paper would show, so the bars follow its text: 171
            // characters make 171 × 6 × 0.5 = 513 points. The std::min below holds a bar to the
            // text width.
            const double length = paperLine(pageIndex, line, width).size() * kPaperFontSize * kAverageAdvance;
            content += number(kPaperMargin) + ' ' + number(firstBaseline - line * kPaperLineHeight) + ' '
                       + number(std::min(width, length)) + ' ' + number(kPaperFontSize * 0.7) + " re f\n";
        }
        return content;
    }
    content += "0 g BT /F1 " + number(kPaperFontSize) + " Tf " + number(kPaperLineHeight) + " TL "
               + number(kPaperMargin) + ' ' + number(firstBaseline) + " Td\n";
    for (int line = 0; line < lines; ++line)
        content += (line > 0 ? "T* " : "") + RawPdfWriter::string(paperLine(pageIndex, line, width)) + " Tj\n";
    return content + "ET\n";
}

// Writes the file through a ".part" name, so that an interrupted run leaves nothing to reuse.
QString writeDocument(const QString& file, const std::function<void(RawPdfWriter&)>& addPages)
{
    // An empty result stands for failure at each step. The final name appears only after finish()
    // has succeeded, which is what lets the callers take an existing file as complete.
    const QString partial = file + QStringLiteral(".part");
    RawPdfWriter writer(partial);
    if (!writer.isOpen())
        return {};
    addPages(writer);
    if (!writer.finish())
        return {};
    // QFile::rename does not overwrite, so a file already under the final name has to go first.
    QFile::remove(file);
    return QFile::rename(partial, file) ? file : QString();
}
}  // namespace

BenchmarkDocuments::BenchmarkDocuments(const QString& folder)
{
    // If neither folder can be made, _folder stays empty and isValid() is false. _temporary is set
    // only for an empty `folder`, so a folder named by the caller is kept.
    if (folder.isEmpty()) {
        _temporary = std::make_unique<QTemporaryDir>();
        if (_temporary->isValid())
            _folder = _temporary->path();
    } else if (QDir().mkpath(folder)) {
        _folder = QDir(folder).absolutePath();
    }
}

BenchmarkDocuments::~BenchmarkDocuments() = default;

// Gives names such as "text-500-v2.pdf". Call it only when isValid(): with an empty _folder the
// path would be relative to the current directory.
QString BenchmarkDocuments::fileFor(const QString& name) const
{
    return QDir(_folder).filePath(QStringLiteral("%1-v%2.pdf").arg(name).arg(kContentVersion));
}

// Indexes 99, 199 and so on are landscape, the 100th and 200th pages as a reader counts them.
QSizeF BenchmarkDocuments::textPageSize(int pageIndex)
{
    return (pageIndex + 1) % kLandscapeEvery == 0 ? kLandscape : kPortrait;
}

QString BenchmarkDocuments::textPages(int count)
{
    if (!isValid() || count < 1)
        return {};
    const QString file = fileFor(QStringLiteral("text-%1").arg(count));
    if (QFile::exists(file))
        return file;
    return writeDocument(file, [count](RawPdfWriter& writer) {
        // The page and its content must get the same size, since the content is laid out from the
        // page's top edge.
        for (int i = 0; i < count; ++i)
            writer.addPage(textPageSize(i), textPageContent(i, count, textPageSize(i)));
    });
}

QString BenchmarkDocuments::textPaper(int count, bool withText)
{
    if (!isValid() || count < 1)
        return {};
    const QString file = fileFor(QStringLiteral("%1-%2")
                                     .arg(withText ? QStringLiteral("dense-paper") : QStringLiteral("textless-twin"))
                                     .arg(count));
    if (QFile::exists(file))
        return file;
    return writeDocument(file, [count, withText](RawPdfWriter& writer) {
        for (int i = 0; i < count; ++i)
            writer.addPage(kPortrait, textPaperContent(i, kPortrait, withText));
    });
}

QString BenchmarkDocuments::loopingPageTree()
{
    if (!isValid())
        return {};
    const QString file = fileFor(QStringLiteral("looping-page-tree"));
    if (QFile::exists(file))
        return file;
    QFile out(file);
    // The /Pages node is object 2 and its /Kids names object 2 again, while /Count promises one
    // page that can never be reached.
    const QByteArray bytes =
        pdf_file_bytes::file({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [2 0 R] /Count 1 >>"});
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size())
        return {};
    return file;
}

QString BenchmarkDocuments::slowPageDocument(int count, int slowPageIndex)
{
    if (!isValid() || count < 1)
        return {};
    // The twin draws no shapes, so it needs no calibration and its name carries no repeat count.
    if (slowPageIndex < 0)
        return slowPageFile(QStringLiteral("light-twin-%1").arg(count), count, -1, 0);
    // The repeat count is part of the name, so a run that measures a different count writes a file
    // of its own instead of reusing one made for another speed.
    const int repeats = slowPageRepeats();
    return slowPageFile(QStringLiteral("slow-page-%1-of-%2-%3x%4-shapes")
                            .arg(slowPageIndex + 1)
                            .arg(count)
                            .arg(repeats)
                            .arg(kSlowFormShapes),
                        count, slowPageIndex, repeats);
}

QString BenchmarkDocuments::slowPageFile(const QString& name, int count, int slowPageIndex, int repeats)
{
    const QString file = fileFor(name);
    if (QFile::exists(file))
        return file;
    return writeDocument(file, [count, slowPageIndex, repeats](RawPdfWriter& writer) {
        // The shapes are stored once as a form and drawn `repeats` times by reference, so more
        // drawing time costs only one short line per repeat in the file. Without a slow page no
        // form is added, and the 0 is never used.
        const int form =
            slowPageIndex >= 0 ? writer.addForm(kPortrait, slowPageContent(kPortrait, kSlowFormShapes)) : 0;
        QByteArray drawings;
        for (int i = 0; i < repeats; ++i)
            drawings += "q /S0 Do Q\n";
        for (int i = 0; i < count; ++i) {
            if (i == slowPageIndex)
                writer.addPage(kPortrait, drawings, {form});
            else
                writer.addPage(kPortrait, textPageContent(i, count, kPortrait));
        }
    });
}

int BenchmarkDocuments::slowPageRepeats()
{
    // Measured at most once per object. Without a valid folder the result is 0 and nothing is
    // cached.
    if (_slowPageRepeats > 0 || !isValid())
        return _slowPageRepeats;
    // Set before the probe, so that a probe that cannot be written or loaded leaves this count as
    // the answer for later calls too.
    _slowPageRepeats = kCalibrationRepeats;
    const QString probe =
        slowPageFile(QStringLiteral("slow-page-calibration-%1x%2-shapes").arg(kCalibrationRepeats).arg(kSlowFormShapes),
                     1, 0, kCalibrationRepeats);
    QPdfDocument document;
    if (probe.isEmpty() || document.load(probe) != QPdfDocument::Error::None)
        return _slowPageRepeats;
    // A4 at 200 pixels per 72 points comes to 1653 × 2339 pixels.
    const QSize previewSize = (kPortrait * 200.0 / 72.0).toSize();
    document.render(0, QSize(64, 64));  // the module's first render loads what any render needs
    QElapsedTimer timer;
    timer.start();
    document.render(0, previewSize);
    // Time for one drawing of the shapes; the lower limit keeps the division below away from zero.
    _slowFormMs = qMax(0.01, double(timer.nsecsElapsed()) / 1e6 / kCalibrationRepeats);
    // If the probe took 400 ms, one drawing is 40 ms and 4000 / 40 = 100 repeats reach the target.
    // The bounds hold the count between 10 and 100000, whatever the timer said.
    _slowPageRepeats = qBound(kCalibrationRepeats, int(std::ceil(kSlowPageTargetMs / _slowFormMs)), 100000);
    return _slowPageRepeats;
}

QString BenchmarkDocuments::largePage()
{
    if (!isValid())
        return {};
    const QString file = fileFor(QStringLiteral("large-page"));
    if (QFile::exists(file))
        return file;
    return writeDocument(file, [](RawPdfWriter& writer) {
        writer.addPage(QSizeF(kLargeSide, kLargeSide), largeGridContent(kLargeSide));
    });
}
