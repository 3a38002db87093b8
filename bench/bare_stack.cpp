// The floor the launch figures are compared with: a window that opens the file with Qt's PDF
// module, renders page 1 at the window's width × device pixel ratio on the UI thread and paints
// it. Nothing else, so any viewer built on the same stack can reach its first page this fast.
// Usage: orvalis-bare-stack FILE.pdf  (exits with 1 when the file does not open)
#include <QApplication>
#include <QPainter>
#include <QPdfDocument>
#include <QWidget>
#include <cstdio>

namespace {
class FirstPageWindow : public QWidget {
public:
    explicit FirstPageWindow(const QString& path) : _path(path) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (_page.isNull())
            renderFirstPage();
        QPainter painter(this);
        painter.fillRect(rect(), Qt::gray);
        painter.drawImage(QPointF(0, 0), _page);
    }

private:
    // Opened at the first paint, as a viewer that shows its window first would.
    void renderFirstPage()
    {
        if (_document.load(_path) != QPdfDocument::Error::None || _document.pageCount() < 1) {
            std::fprintf(stderr, "could not open %s\n", qPrintable(_path));
            std::exit(1);
        }
        const QSizeF points = _document.pagePointSize(0);
        const double pixels = width() * devicePixelRatioF();
        const QSize size = (points * (pixels / points.width())).toSize();
        _page = _document.render(0, size);
        _page.setDevicePixelRatio(devicePixelRatioF());
    }

    QString _path;
    QPdfDocument _document;
    QImage _page;
};
}  // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fputs("usage: orvalis-bare-stack FILE.pdf\n", stderr);
        return 2;
    }
    FirstPageWindow window(QString::fromLocal8Bit(argv[1]));
    window.resize(1200, 800);  // the viewer's own first window size
    window.show();
    return application.exec();
}
