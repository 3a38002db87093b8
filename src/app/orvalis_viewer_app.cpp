#include "app/orvalis_viewer_app.h"

#include "document_view/document_view_accessible.h"
#include "pdf_viewer/presentation/pages/pdf_viewer_page.h"
#include "platform/appearance.h"
#include "theme/accessible_role.h"
#include "theme/theme_controller.h"

#include <QLocale>
#include <QVBoxLayout>
#include <QWidget>

OrvalisViewerApp::OrvalisViewerApp(PdfViewerStateController& controller, DocumentEngine& engine,
                                   const PlatformServices& platform, Appearance* appearance)
    : _controller(controller)
{
    if (!appearance) {
        _ownedAppearance = std::make_unique<SystemAppearance>();
        appearance = _ownedAppearance.get();
    }
    // The toolkit's own texts follow the one supported locale; the program's are Portuguese.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Before any widget: the toolkit keeps the interface it first builds for a widget.
    installAccessibleRoles();
    DocumentViewAccessible::registerFactory();

    _theme = std::make_unique<ThemeController>(*appearance);
    _window = std::make_unique<QWidget>();
    _window->setWindowTitle(QString::fromLatin1(kTitle));
    _window->resize(kWindowSize);
    _window->setMinimumSize(480, 360);
    auto* layout = new QVBoxLayout(_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    _page = new PdfViewerPage(_controller, *_theme, engine, platform, _window.get());
    layout->addWidget(_page);
}

// Defined here because the unique_ptr members need the complete types to delete them.
OrvalisViewerApp::~OrvalisViewerApp() = default;

QSize OrvalisViewerApp::firstDocumentViewSize(bool sidebarVisible)
{
    // The page fills the window.
    return PdfViewerPage::documentViewSizeIn(kWindowSize, sidebarVisible);
}

QWidget* OrvalisViewerApp::window() const
{
    return _window.get();
}

void OrvalisViewerApp::show()
{
    _window->show();
}
