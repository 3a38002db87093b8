/*
 * Paints a solid blue panel and lays a transparent, read-only text browser over it that holds the
 * whole message as one HTML block. setFailure builds that HTML, then _placeText fits the browser
 * to the laid-out text and centres it; a resize repeats only the placing. A clicked link is not
 * followed by the browser but goes to the URL opener given at construction.
 */
#include "document_view/failure_display.h"

#include "build_settings/build_config.h"
#include "platform/url_opener.h"
#include "theme/material_icon.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBrowser>
#include <QTextDocument>

namespace {
// A name within the text document only: setFailure registers the image under it and the HTML
// refers to it.
const QUrl kIconUrl(QStringLiteral("orvalis-resource:error-icon"));
constexpr QRgb kPanelBlue = 0xFF2196F3;
constexpr QRgb kIconYellow = 0xFFFFEB3B;
}  // namespace

FailureDisplay::FailureDisplay(UrlOpener& urlOpener, QWidget* parent) : QWidget(parent), _text(new QTextBrowser(this))
{
    // paintEvent fills the whole rectangle with an opaque colour, so Qt need not erase the
    // background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    _text->setFrameShape(QFrame::NoFrame);
    // With link opening off, a click only emits anchorClicked; otherwise the browser would try to
    // load the address as its own content.
    _text->setOpenLinks(false);
    _text->setOpenExternalLinks(false);
    _text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard
                                   | Qt::LinksAccessibleByMouse);
    _text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _text->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    _text->viewport()->setAutoFillBackground(false);
    _text->setStyleSheet(QStringLiteral("QTextBrowser { background: transparent; color: white; }"));
    _text->document()->setDocumentMargin(16);
    // A file dragged over the message is the page's to open; the text takes no drops.
    _text->setAcceptDrops(false);
    connect(_text, &QTextBrowser::anchorClicked, this, [&urlOpener](const QUrl& url) { urlOpener.open(url); });
}

QString FailureDisplay::documentationAddress()
{
    return QString::fromUtf8(build_config::kWebsiteUrl) + QStringLiteral("/docs/viewer#failure-display");
}

void FailureDisplay::setFailure(const QString& failureText, const QString& stackTrace)
{
    const qreal dpr = devicePixelRatioF();
    QImage icon = MaterialIcon::image(QStringLiteral("error_filled"), 50, QColor::fromRgba(kIconYellow), dpr);
    _text->document()->addResource(QTextDocument::ImageResource, kIconUrl, icon);

    // Both values are substituted in one pass, so a "%1" inside the failure text stays as it is.
    QString html = QStringLiteral("<div align=\"center\" style=\"color:#ffffff; font-size:20px;\">"
                                  "<img src=\"%1\" width=\"50\" height=\"50\" style=\"vertical-align:middle\"> %2")
                       .arg(kIconUrl.toString(), failureText.toHtmlEscaped());
    if (!stackTrace.isEmpty()) {
        // Escaping comes before the line breaks are replaced; the other way round, the inserted
        // break tags would be escaped too and show as text.
        html += QStringLiteral("<br><br><span style=\"font-size:14px;\">%1</span>")
                    .arg(stackTrace.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")));
    }
    html += QStringLiteral("<br><br><span style=\"font-size:14px;\">To show something else here, give the view "
                           "a <a style=\"color:#ffeb3b\" href=\"%1\">PdfDocumentView::setFailureDisplayBuilder</a>."
                           "</span></div>")
                .arg(documentationAddress().toHtmlEscaped());
    _text->setHtml(html);
    _placeText();
}

QString FailureDisplay::plainText() const
{
    return _text->toPlainText();
}

void FailureDisplay::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), QColor::fromRgba(kPanelBlue));
}

void FailureDisplay::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    _placeText();
}

// The text block sits centred in the panel; when it is taller than the panel it scrolls.
void FailureDisplay::_placeText()
{
    // The width is set first because the height depends on where the lines wrap.
    _text->document()->setTextWidth(width());
    const int textHeight = qCeil(_text->document()->size().height()) + 2;
    const int height = qMin(textHeight, this->height());
    // In a panel 400 high, a text 100 high starts at y = 150, while one of 600 is held to 400 and
    // starts at 0.
    _text->setGeometry(0, (this->height() - height) / 2, width(), height);
}
