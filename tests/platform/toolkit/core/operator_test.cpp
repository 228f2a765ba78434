// How panels meet the operator: they scale with their window and keep the program in the
// form's coordinates, keys press buttons, Esc closes a popup, assistive technology is told
// what the eye sees, and panels for a finger get large step buttons.
#include "fixture.h"

#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

using OperatorTest = PanelTest;

QRect rectOf(int panel, int control) {
    int top = 0, left = 0, height = 0, width = 0;
    GetCtrlBoundingRect(panel, control, &top, &left, &height, &width);
    return {left, top, width, height};
}

TEST_F(OperatorTest, PanelScalesWithItsWindowAndTheProgramKeepsFormCoordinates) {
    QWidget *go = widget(TESTPANEL_BTNGo);
    const QRect form = go->geometry();
    const double points = go->font().pointSizeF();
    // Twice the form in both directions: every control twice as large, its font too.
    ASSERT_EQ(SetPanelSize(panel, 720, 960), 0);
    settle();
    EXPECT_EQ(go->geometry(), QRect(form.topLeft() * 2, form.size() * 2));
    EXPECT_DOUBLE_EQ(go->font().pointSizeF(), points * 2);
    EXPECT_EQ(rectOf(panel, TESTPANEL_BTNGo), form);
    int size = 0;
    GetCtrlAttribute(panel, TESTPANEL_BTNGo, ATTR_TEXT_POINT_SIZE, &size);
    EXPECT_EQ(size, qRound(points));
    // The program places and sizes in form coordinates; the layout scales them.
    SetCtrlAttribute(panel, TESTPANEL_TEXTStatus, ATTR_LEFT, 40);
    SetCtrlAttribute(panel, TESTPANEL_TEXTStatus, ATTR_TEXT_POINT_SIZE, 12);
    EXPECT_EQ(widget(TESTPANEL_TEXTStatus)->x(), 80);
    EXPECT_DOUBLE_EQ(widget(TESTPANEL_TEXTStatus)->font().pointSizeF(), 24.0);
    // A mouse position arrives in form coordinates.
    g_events.clear();
    QTest::mouseClick(widget(TESTPANEL_BTNStop), Qt::RightButton, {}, QPoint(6, 8));
    settle();
    const auto right = eventsOf(TESTPANEL_BTNStop, EVENT_RIGHT_CLICK);
    ASSERT_EQ(right.size(), 1u);
    EXPECT_EQ(right[0].data1, 10 + 4);
    EXPECT_EQ(right[0].data2, 100 + 3);
    // A window never gets smaller than its form, and back at the form's size after shrinking
    // everything lies where the form has it (a widget once squeezed does not keep a share).
    SetPanelSize(panel, 100, 100);
    EXPECT_EQ(window->size(), QSize(480, 360));
    SetPanelSize(panel, 360, 480);
    EXPECT_EQ(go->geometry(), form);
    EXPECT_EQ(widget(TESTPANEL_TEXTStatus)->x(), 40);
}

// A picture the program shows takes its own size in the form and from then on grows and shrinks
// with the panel like the texts around it; another picture takes its own size again.
TEST_F(OperatorTest, PictureTakesItsSizeInTheFormAndScalesWithThePanel) {
    QTemporaryDir dir;
    const QString small = dir.filePath(QStringLiteral("small.png"));
    const QString wide = dir.filePath(QStringLiteral("wide.png"));
    QPixmap picture(30, 20);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(small));
    ASSERT_TRUE(QPixmap(60, 10).save(wide));
    auto *label = qobject_cast<QLabel *>(widget(TESTPANEL_TEXTStatus));
    ASSERT_NE(label, nullptr);

    ASSERT_EQ(DisplayImageFile(panel, TESTPANEL_TEXTStatus, small.toUtf8().constData()), 0);
    EXPECT_EQ(label->size(), QSize(30, 20));
    ASSERT_EQ(SetPanelSize(panel, 720, 960), 0);
    settle();
    EXPECT_EQ(label->size(), QSize(60, 40));
    ASSERT_EQ(DisplayImageFile(panel, TESTPANEL_TEXTStatus, wide.toUtf8().constData()), 0);
    EXPECT_EQ(label->size(), QSize(120, 20));
    SetPanelSize(panel, 360, 480);
    settle();
    EXPECT_EQ(label->size(), QSize(60, 10));
}

TEST_F(OperatorTest, EnterPressesTheFocusedButtonAsSpaceDoes) {
    QWidget *go = widget(TESTPANEL_BTNGo);
    go->setFocus();
    QTest::keyClick(go, Qt::Key_Return);
    QTest::keyClick(widget(TESTPANEL_TOGGBTNMode), Qt::Key_Enter);
    settle();
    EXPECT_EQ(eventsOf(TESTPANEL_BTNGo, EVENT_COMMIT).size(), 1u);
    const auto toggled = eventsOf(TESTPANEL_TOGGBTNMode, EVENT_COMMIT);
    ASSERT_EQ(toggled.size(), 1u);
    EXPECT_EQ(toggled[0].value, 1);
    // A number still takes Enter as the end of its input, no button is pressed.
    g_events.clear();
    QTest::keyClick(widget(TESTPANEL_NUMValue), Qt::Key_Return);
    settle();
    EXPECT_TRUE(eventsOf(TESTPANEL_BTNGo, EVENT_COMMIT).empty());
}

TEST_F(OperatorTest, ShortcutKeyPressesItsButtonOnTheInnermostPanelAndIsNamedInTheTooltip) {
    auto *go = static_cast<QPushButton *>(widget(TESTPANEL_BTNGo));
    EXPECT_TRUE(go->shortcut().isEmpty()); // the toolkit's, not a Qt shortcut
    EXPECT_TRUE(go->toolTip().endsWith(QStringLiteral("Key: F5"))) << go->toolTip().toStdString();
    SetCtrlAttribute(panel, TESTPANEL_BTNGo, ATTR_TOOLTIP_TEXT, "Starts it.");
    EXPECT_EQ(go->toolTip(), QStringLiteral("Starts it.\nKey: F5"));
    QTest::keyClick(widget(TESTPANEL_NUMValue), Qt::Key_F5);
    settle();
    EXPECT_EQ(eventsOf(TESTPANEL_BTNGo, EVENT_COMMIT).size(), 1u);
    // A child panel with a button of the same key lies over its parent: its button takes it.
    const int child = LoadPanel(panel, TkTestPanelsFile, CHILDPANEL);
    DisplayPanel(child);
    g_events.clear();
    QTest::keyClick(window, Qt::Key_F5);
    settle();
    EXPECT_TRUE(eventsOf(TESTPANEL_BTNGo, EVENT_COMMIT).empty());
    ASSERT_EQ(g_events.size(), 1u);
    EXPECT_EQ(g_events[0].panel, child);
    EXPECT_EQ(g_events[0].event, EVENT_COMMIT);
    // Dimmed there, the key does nothing rather than reach the button below.
    SetCtrlAttribute(child, CHILDPANEL_BTNGo, ATTR_DIMMED, 1);
    g_events.clear();
    QTest::keyClick(window, Qt::Key_F5);
    settle();
    EXPECT_TRUE(g_events.empty());
    HidePanel(child);
    QTest::keyClick(window, Qt::Key_F5);
    settle();
    EXPECT_EQ(eventsOf(TESTPANEL_BTNGo, EVENT_COMMIT).size(), 1u);
}

TEST_F(OperatorTest, PopupTakesTheKeyboardAndEscPressesItsCloseControl) {
    const int child = LoadPanel(panel, TkTestPanelsFile, CHILDPANEL);
    DisplayPanel(child);
    ASSERT_EQ(SetPanelAttribute(child, ATTR_CLOSE_CTRL, CHILDPANEL_BTNGo), 0);
    EXPECT_EQ(SetPanelAttribute(child, ATTR_CLOSE_CTRL, 4711), TK_ERR_BAD_CONTROL);
    SetActivePanel(child);
    EXPECT_EQ(QApplication::focusWidget(), tkControlWidget(child, CHILDPANEL_BTNGo));
    g_events.clear();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    settle();
    int commits = 0;
    for (const Rec &r : g_events)
        commits += r.panel == child && r.control == CHILDPANEL_BTNGo && r.event == EVENT_COMMIT;
    EXPECT_EQ(commits, 1);
    // Esc on the parent, which has no close control, closes nothing.
    g_events.clear();
    QTest::keyClick(widget(TESTPANEL_BTNStop), Qt::Key_Escape);
    settle();
    EXPECT_TRUE(eventsOf(0, EVENT_CLOSE).empty());
    EXPECT_TRUE(eventsOf(TESTPANEL_BTNStop, EVENT_COMMIT).empty());
}

TEST_F(OperatorTest, ContextMenuKeyIsTheRightClickAndWithCtrlTheRightDoubleClick) {
    QWidget *stop = widget(TESTPANEL_BTNStop);
    QTest::keyClick(stop, Qt::Key_Menu);
    settle();
    ASSERT_EQ(eventsOf(TESTPANEL_BTNStop, EVENT_RIGHT_CLICK).size(), 1u);
    EXPECT_TRUE(eventsOf(TESTPANEL_BTNStop, EVENT_RIGHT_DOUBLE_CLICK).empty());
    QTest::keyClick(stop, Qt::Key_F10, Qt::ShiftModifier | Qt::ControlModifier);
    settle();
    EXPECT_EQ(eventsOf(TESTPANEL_BTNStop, EVENT_RIGHT_CLICK).size(), 2u);
    const auto dbl = eventsOf(TESTPANEL_BTNStop, EVENT_RIGHT_DOUBLE_CLICK);
    ASSERT_EQ(dbl.size(), 1u);
    EXPECT_EQ(dbl[0].data1, 10 + 14); // the control's centre
    EXPECT_EQ(dbl[0].data2, 100 + 39);
    EXPECT_TRUE(eventsOf(TESTPANEL_BTNStop, EVENT_COMMIT).empty());
}

TEST_F(OperatorTest, AssistiveTechnologyHearsDisplaysAsTextAndSwitchesWithTheirSide) {
    QAccessibleInterface *display =
        QAccessible::queryAccessibleInterface(widget(TESTPANEL_NDISPResult));
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->role(), QAccessible::StaticText);
    EXPECT_TRUE(display->state().readOnly);
    SetCtrlVal(panel, TESTPANEL_NDISPResult, 4.5);
    settle();
    EXPECT_TRUE(display->text(QAccessible::Value).startsWith(QStringLiteral("4.5")));
    QAccessibleInterface *input = QAccessible::queryAccessibleInterface(widget(TESTPANEL_NUMValue));
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->role(), QAccessible::SpinBox);

    QAccessibleInterface *sw = QAccessible::queryAccessibleInterface(widget(TESTPANEL_BINSWSide));
    ASSERT_NE(sw, nullptr);
    EXPECT_EQ(sw->text(QAccessible::Name), QStringLiteral("SLAVE/MASTER"));
    SetCtrlVal(panel, TESTPANEL_BINSWSide, 1);
    EXPECT_TRUE(sw->state().checked);
    EXPECT_EQ(sw->text(QAccessible::Value), QStringLiteral("MASTER"));
    SetCtrlVal(panel, TESTPANEL_BINSWSide, 0);
    EXPECT_EQ(sw->text(QAccessible::Value), QStringLiteral("SLAVE"));
}

TEST_F(OperatorTest, FingerPanelNumbersGetLargeStepButtonsThatCommitAndFollowTheNumber) {
    ASSERT_EQ(SetPanelAttribute(panel, ATTR_PANEL_TOUCH, 1), 0);
    SetCtrlVal(panel, TESTPANEL_NUMBig, 5.0);
    auto *spin = qobject_cast<QAbstractSpinBox *>(widget(TESTPANEL_NUMBig));
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->buttonSymbols(), QAbstractSpinBox::NoButtons);
    auto *down = spin->findChild<QPushButton *>(QStringLiteral("NUMBig_down"));
    auto *up = spin->findChild<QPushButton *>(QStringLiteral("NUMBig_up"));
    ASSERT_TRUE(down && up);
    EXPECT_GE(up->width(), 44);
    EXPECT_GE(up->height(), 44);
    g_events.clear();
    QTest::mouseClick(up, Qt::LeftButton);
    settle();
    double value = 0;
    GetCtrlVal(panel, TESTPANEL_NUMBig, &value);
    EXPECT_DOUBLE_EQ(value, 6.0);
    EXPECT_EQ(eventsOf(TESTPANEL_NUMBig, EVENT_LEFT_CLICK).size(), 1u);
    EXPECT_EQ(eventsOf(TESTPANEL_NUMBig, EVENT_COMMIT).size(), 1u);
    SetCtrlAttribute(panel, TESTPANEL_NUMBig, ATTR_DIMMED, 1);
    EXPECT_FALSE(down->isEnabled());
    SetCtrlAttribute(panel, TESTPANEL_NUMBig, ATTR_VISIBLE, 0);
    EXPECT_FALSE(up->isVisible());
    // A box too narrow for both keeps its place, without arrows and without the buttons.
    auto *narrow =
        widget(TESTPANEL_NUMValue)->findChild<QPushButton *>(QStringLiteral("NUMValue_up"));
    ASSERT_NE(narrow, nullptr);
    EXPECT_FALSE(narrow->isVisible());
    EXPECT_EQ(qobject_cast<QAbstractSpinBox *>(widget(TESTPANEL_NUMValue))->buttonSymbols(),
              QAbstractSpinBox::NoButtons);
}

} // namespace
