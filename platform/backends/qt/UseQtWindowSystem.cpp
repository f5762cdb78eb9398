/*
 * Brings up the Qt side of the platform in one call. It makes sure a QApplication exists, copies
 * the desktop's font size and palette into the kits' own settings, hands over font metrics,
 * registers the peers for the view kinds and installs a QtWindowSystem as the window system. The
 * order matters: font and palette are read through QApplication, so it has to exist first. The
 * backend is kept in a function static, so a repeated call skips the setup and merely installs the
 * same object again.
 */
#include "UseQtWindowSystem.h"

#include <Font.h>
#include <InterfaceDefs.h>

#include <QAccessible>
#include <QApplication>
#include <QFont>
#include <QPalette>

#include "QtFontMetrics.h"
#include "QtStandardPeers.h"
#include "QtTopWindow.h"
#include "QtWindowSystem.h"
#include "bubblehelp/QtViewHelp.h"
#include "columnlist/QtColumnListPeers.h"
#include "layout/QtLayoutPeers.h"

namespace {

// QColor reports its channels as ints from 0 to 255, so narrowing them to uint8 loses nothing.
rgb_color from_qcolor(const QColor& c)
{
    return make_color(static_cast<uint8>(c.red()), static_cast<uint8>(c.green()),
        static_cast<uint8>(c.blue()), static_cast<uint8>(c.alpha()));
}

// The theme's colours, so that plain views match the widgets around them.
void take_theme_colors()
{
    // One palette role can feed several kit colours: Highlight becomes the control highlight, the
    // navigation base and the selected list background, and Base serves documents and lists alike.
    QPalette palette = QApplication::palette();
    set_ui_color(B_PANEL_BACKGROUND_COLOR, from_qcolor(palette.color(QPalette::Window)));
    set_ui_color(B_PANEL_TEXT_COLOR, from_qcolor(palette.color(QPalette::WindowText)));
    set_ui_color(B_DOCUMENT_BACKGROUND_COLOR, from_qcolor(palette.color(QPalette::Base)));
    set_ui_color(B_DOCUMENT_TEXT_COLOR, from_qcolor(palette.color(QPalette::Text)));
    set_ui_color(B_CONTROL_BACKGROUND_COLOR, from_qcolor(palette.color(QPalette::Button)));
    set_ui_color(B_CONTROL_TEXT_COLOR, from_qcolor(palette.color(QPalette::ButtonText)));
    set_ui_color(B_CONTROL_HIGHLIGHT_COLOR, from_qcolor(palette.color(QPalette::Highlight)));
    set_ui_color(B_NAVIGATION_BASE_COLOR, from_qcolor(palette.color(QPalette::Highlight)));
    set_ui_color(B_TOOL_TIP_BACKGROUND_COLOR, from_qcolor(palette.color(QPalette::ToolTipBase)));
    set_ui_color(B_TOOL_TIP_TEXT_COLOR, from_qcolor(palette.color(QPalette::ToolTipText)));
    set_ui_color(B_LIST_BACKGROUND_COLOR, from_qcolor(palette.color(QPalette::Base)));
    set_ui_color(B_LIST_SELECTED_BACKGROUND_COLOR, from_qcolor(palette.color(QPalette::Highlight)));
    set_ui_color(B_LIST_ITEM_TEXT_COLOR, from_qcolor(palette.color(QPalette::Text)));
    set_ui_color(
        B_LIST_SELECTED_ITEM_TEXT_COLOR, from_qcolor(palette.color(QPalette::HighlightedText)));
}

}  // namespace

void use_qt_window_system(const char* desktopFileName)
{
    // QApplication keeps referring to argc and argv for as long as it lives, so these have to be
    // static and not locals of this call.
    static int argc = 1;
    static char name[] = "gleanfold";
    static char* argv[] = { name, nullptr };
    if (QApplication::instance() == nullptr)
        new QApplication(argc, argv);                // lives as long as the process
    QApplication::setQuitOnLastWindowClosed(false);  // the application decides when to end
    // This runs on repeated calls too, so a later call can still set the name; null leaves the
    // present one.
    if (desktopFileName != nullptr)
        QGuiApplication::setDesktopFileName(QString::fromUtf8(desktopFileName));

    // Null until the first call has got as far as creating the backend; from then on the setup
    // below is skipped.
    static QtWindowSystem* backend = nullptr;
    if (backend != nullptr) {
        set_window_system(backend);
        return;
    }
    QFont font = QApplication::font();
    // Qt gives -1 here when the font's size was set in pixels; the kits then keep the size they
    // have.
    if (font.pointSizeF() > 0)
        set_system_font_size(static_cast<float>(font.pointSizeF()));
    take_theme_colors();
    // The kits are given this object's address, so it must outlive the call.
    static QtFontMetrics metrics;
    set_font_metrics(&metrics);
    backend = new QtWindowSystem;
    QAccessible::installFactory(top_window_accessible);
    // Every kind of view the backend can show, the kits' own and the libraries'.
    register_qt_standard_peers();
    register_qt_layout_peers();
    register_qt_columnlist_peers();
    register_qt_bubblehelp_peers();
    // Comes last, so that the peers are registered before the kits are given the backend.
    set_window_system(backend);
}
