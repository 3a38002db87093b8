/*
 * Checks three decisions of the view as plain function calls, without a widget: which action a key
 * with its modifiers stands for, whether a document's permissions allow copying, and which entries
 * the selection menu offers. Each decision has a table, filled by a slot ending in _data and
 * compared row by row in the slot it is named after. The tests share no state, so a new rule needs
 * only a new row.
 */
#include "document_view/copy_permission.h"
#include "document_view/selection_menu.h"
#include "document_view/view_key_action.h"

#include <QTest>

Q_DECLARE_METATYPE(ViewKeyAction)
Q_DECLARE_METATYPE(PdfPermissions)

class TestViewInputRules : public QObject {
    Q_OBJECT

private slots:
    void keyTable_data();
    void keyTable();
    void copyPermission_data();
    void copyPermission();
    void selectionMenuEntries_data();
    void selectionMenuEntries();
};

void TestViewInputRules::keyTable_data()
{
    // A row's values must have exactly the column's type. Keys and modifiers are therefore cast to
    // int here and turned back into Qt's types in keyTable().
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<ViewKeyAction>("action");

    const int none = Qt::NoModifier;
    // On macOS Qt reports the Command key as ControlModifier and the Control key as MetaModifier.
    const int cmd = Qt::ControlModifier;
    const int shift = Qt::ShiftModifier;
    QTest::newRow("Page Up") << int(Qt::Key_PageUp) << none << ViewKeyAction::PreviousPage;
    QTest::newRow("Page Down") << int(Qt::Key_PageDown) << none << ViewKeyAction::NextPage;
    QTest::newRow("Space") << int(Qt::Key_Space) << none << ViewKeyAction::NextPage;
    // Shift reverses Space only. Shift with Page Down is in the table below as no action.
    QTest::newRow("Shift+Space") << int(Qt::Key_Space) << shift << ViewKeyAction::PreviousPage;
    QTest::newRow("Home") << int(Qt::Key_Home) << none << ViewKeyAction::FirstPage;
    QTest::newRow("End") << int(Qt::Key_End) << none << ViewKeyAction::LastPage;
    QTest::newRow("Cmd+=") << int(Qt::Key_Equal) << cmd << ViewKeyAction::ZoomIn;
    QTest::newRow("Cmd+-") << int(Qt::Key_Minus) << cmd << ViewKeyAction::ZoomOut;
    QTest::newRow("Up") << int(Qt::Key_Up) << none << ViewKeyAction::ScrollUp;
    QTest::newRow("Down") << int(Qt::Key_Down) << none << ViewKeyAction::ScrollDown;
    QTest::newRow("Left") << int(Qt::Key_Left) << none << ViewKeyAction::ScrollLeft;
    QTest::newRow("Right") << int(Qt::Key_Right) << none << ViewKeyAction::ScrollRight;
    QTest::newRow("Cmd+A") << int(Qt::Key_A) << cmd << ViewKeyAction::SelectAll;
    QTest::newRow("Cmd+C") << int(Qt::Key_C) << cmd << ViewKeyAction::Copy;
    // Num Lock does not matter: the keypad's keys count as the same keys.
    QTest::newRow("keypad Page Down") << int(Qt::Key_PageDown) << int(Qt::KeypadModifier) << ViewKeyAction::NextPage;
    // The keypad flag is dropped before the comparison while Cmd still counts, so this equals
    // Cmd+- on the main keys.
    QTest::newRow("Cmd+keypad -") << int(Qt::Key_Minus) << int(cmd | Qt::KeypadModifier) << ViewKeyAction::ZoomOut;

    // The page's keys are left to the page.
    QTest::newRow("H") << int(Qt::Key_H) << none << ViewKeyAction::None;
    // These must give None, because a key the view claims would not reach the page's own shortcut.
    QTest::newRow("Cmd+B") << int(Qt::Key_B) << cmd << ViewKeyAction::None;
    QTest::newRow("Cmd+O") << int(Qt::Key_O) << cmd << ViewKeyAction::None;
    QTest::newRow("Cmd+W") << int(Qt::Key_W) << cmd << ViewKeyAction::None;
    QTest::newRow("Cmd+0") << int(Qt::Key_0) << cmd << ViewKeyAction::None;
    // Exactly the listed modifiers.
    QTest::newRow("Cmd+Shift+=") << int(Qt::Key_Equal) << int(cmd | shift) << ViewKeyAction::None;
    QTest::newRow("Control+= (not Cmd)") << int(Qt::Key_Equal) << int(Qt::MetaModifier) << ViewKeyAction::None;
    QTest::newRow("= alone") << int(Qt::Key_Equal) << none << ViewKeyAction::None;
    QTest::newRow("A alone") << int(Qt::Key_A) << none << ViewKeyAction::None;
    QTest::newRow("Cmd+Option+C") << int(Qt::Key_C) << int(cmd | Qt::AltModifier) << ViewKeyAction::None;
    QTest::newRow("Shift+Page Down") << int(Qt::Key_PageDown) << shift << ViewKeyAction::None;
    QTest::newRow("Cmd+Down") << int(Qt::Key_Down) << cmd << ViewKeyAction::None;
    QTest::newRow("Cmd+Space") << int(Qt::Key_Space) << cmd << ViewKeyAction::None;
}

void TestViewInputRules::keyTable()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(ViewKeyAction, action);
    QCOMPARE(viewKeyAction(key, Qt::KeyboardModifiers(modifiers)), action);
}

void TestViewInputRules::copyPermission_data()
{
    QTest::addColumn<PdfPermissions>("permissions");
    QTest::addColumn<bool>("allowed");

    // notEncrypted() and unknown() are cases beside the permission words made by of(): the first
    // allows copying, the second refuses it.
    QTest::newRow("not encrypted") << PdfPermissions::notEncrypted() << true;
    QTest::newRow("everything allowed") << PdfPermissions::of(0xFFFFFFFC) << true;
    // Clearing 16 turns 0xFFFFFFFC into 0xFFFFFFEC. This single bit decides, whatever the others
    // say.
    QTest::newRow("copy bit (16) clear") << PdfPermissions::of(0xFFFFFFFC & ~16u) << false;
    QTest::newRow("only the print bit (4) clear") << PdfPermissions::of(0xFFFFFFFC & ~4u) << true;
    // The reverse check: with the other bits clear, the copy bit alone is enough.
    QTest::newRow("only the copy bit set") << PdfPermissions::of(16) << true;
    // The low byte 0xC0 has 128 and 64 set but not 16, so copying is refused although the word is
    // not zero.
    QTest::newRow("nothing allowed") << PdfPermissions::of(0xFFFFF0C0) << false;
    // The module that reads the word did not load, or the file's structure did not parse.
    QTest::newRow("unknown") << PdfPermissions::unknown() << false;
}

void TestViewInputRules::copyPermission()
{
    QFETCH(PdfPermissions, permissions);
    QFETCH(bool, allowed);
    QCOMPARE(isCopyAllowed(permissions), allowed);
}

void TestViewInputRules::selectionMenuEntries_data()
{
    QTest::addColumn<bool>("copyAllowed");
    QTest::addColumn<bool>("hasSelection");
    QTest::addColumn<bool>("allSelected");
    QTest::addColumn<QStringList>("labels");

    QTest::newRow("nothing selected") << true << false << false << QStringList{"Select all"};
    QTest::newRow("part selected") << true << true << false << QStringList{"Copy", "Select all"};
    // With everything selected, "Select all" would change nothing and is left out.
    QTest::newRow("all selected") << true << true << true << QStringList{"Copy"};
    QTest::newRow("copying forbidden, part selected") << false << true << false << QStringList{"Select all"};
    // Both reasons to leave an entry out apply at once, so the menu is empty.
    QTest::newRow("copying forbidden, all selected") << false << true << true << QStringList{};
}

void TestViewInputRules::selectionMenuEntries()
{
    QFETCH(bool, copyAllowed);
    QFETCH(bool, hasSelection);
    QFETCH(bool, allSelected);
    QFETCH(QStringList, labels);

    QStringList shown;
    QStringList values;
    for (const PopupMenuEntry& entry : SelectionMenu::entries(copyAllowed, hasSelection, allSelected)) {
        // An entry that cannot be carried out is left out of the list, not shown disabled, so
        // those present must be choosable.
        QVERIFY(entry.isChoosable());
        shown << entry.label;
        values << entry.value;
    }
    // Compares the order too: "Copy" comes before "Select all".
    QCOMPARE(shown, labels);
    // Ties values to labels. In a row with a single entry, a label carrying the other entry's
    // value fails here.
    QCOMPARE(values.contains(SelectionMenu::kCopy), labels.contains("Copy"));
    QCOMPARE(values.contains(SelectionMenu::kSelectAll), labels.contains("Select all"));
}

// Creates a QCoreApplication and no GUI application, which is enough as no widget is made.
QTEST_GUILESS_MAIN(TestViewInputRules)
#include "tst_view_input_rules.moc"
