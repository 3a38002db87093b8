// A stand-in for a file manager in the end-to-end tests: a small window holding files.
// A press on it starts a real drag of those files (X drag and drop through Qt); the test
// then moves the pointer onto the viewer with xdotool and releases it there. When the
// drag ends, the outcome ("copy", "move", "link" or "ignore") is printed. The program
// stays until its standard input closes: the receiver of a drop asks the source for the
// dropped data after the drag has ended.
//
//   orvalis-drag-source --at X,Y FILE...
//
// Each FILE is an absolute path with its bytes percent-escaped (as in a file URL); the drag
// carries them as a file manager does, "file://" and the escaped path on a line of
// "text/uri-list", so a name that is not valid UTF-8 is dragged as it is.

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QSocketNotifier>
#include <QWidget>
#include <cstdio>
#include <unistd.h>

namespace {

// What hangs at the pointer during the drag: a sheet of paper with a red "PDF" tag.
QPixmap fileIcon()
{
    QPixmap icon(40, 50);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x90, 0x90, 0x90), 1));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(QRectF(0.5, 0.5, 39, 49), 3, 3);
    painter.setPen(QPen(QColor(0xC0, 0xC0, 0xC0), 2));
    for (int line = 0; line < 4; ++line)
        painter.drawLine(QPointF(7, 9 + line * 6), QPointF(33, 9 + line * 6));
    painter.fillRect(QRectF(4, 34, 32, 12), QColor(0xE5, 0x39, 0x35));
    QFont font = painter.font();
    font.setPixelSize(9);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(4, 34, 32, 12), Qt::AlignCenter, QStringLiteral("PDF"));
    return icon;
}

class FileHolder : public QWidget {
public:
    explicit FileHolder(const QList<QByteArray>& files) : _files(files)
    {
        setWindowTitle(QStringLiteral("Orvalis Drag Source"));
        setFixedSize(160, 160);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0x30, 0x60, 0x90));
        painter.setPen(Qt::white);
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("%1 file(s)").arg(_files.size()));
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        auto* drag = new QDrag(this);
        auto* data = new QMimeData;
        QByteArray uriList;
        for (const QByteArray& file : _files)
            uriList += "file://" + file + "\r\n";
        data->setData(QStringLiteral("text/uri-list"), uriList);
        drag->setMimeData(data);
        drag->setPixmap(fileIcon());
        const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::CopyAction);
        std::printf("%s\n", action == Qt::CopyAction   ? "copy"
                            : action == Qt::MoveAction ? "move"
                            : action == Qt::LinkAction ? "link"
                                                       : "ignore");
        std::fflush(stdout);
    }

private:
    QList<QByteArray> _files;
};

}  // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QStringList arguments = QApplication::arguments().mid(1);
    QPoint at(0, 0);
    if (arguments.size() >= 2 && arguments.first() == QLatin1String("--at")) {
        const QStringList xy = arguments.at(1).split(QLatin1Char(','));
        at = QPoint(xy.value(0).toInt(), xy.value(1).toInt());
        arguments = arguments.mid(2);
    }
    QList<QByteArray> files;
    for (const QString& path : arguments)
        files << path.toLatin1();

    FileHolder holder(files);
    holder.move(at);
    holder.show();

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &application, [&input] {
        char buffer[64];
        if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0) {
            input.setEnabled(false);
            QApplication::quit();
        }
    });
    return QApplication::exec();
}
