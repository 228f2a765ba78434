// Loading panels from the generated resource, and control values.
#include "fixture.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QDoubleSpinBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPaintEvent>
#include <QScreen>

namespace {

// Parent 0 loads a top-level panel. The handle must be positive and must differ from TESTPANEL, so
// code that passes the resource id where a handle belongs fails instead of working by chance. Each
// failing load has its own code: an unreadable file and an unknown resource number both give
// TK_ERR_RESOURCE.
TEST(Resource, LoadPanelGivesAHandleOtherThanTheResourceId) {
    const int p = LoadPanel(0, TkTestPanelsFile, TESTPANEL);
    ASSERT_GT(p, 0);
    EXPECT_NE(p, TESTPANEL);
    EXPECT_EQ(LoadPanel(0, "no-such-file.uir", TESTPANEL), TK_ERR_RESOURCE);
    EXPECT_EQ(LoadPanel(0, TkTestPanelsFile, 99), TK_ERR_RESOURCE);
    // 12345 serves as a parent handle that no LoadPanel call returned, so the load is refused as a
    // bad panel rather than a bad resource.
    EXPECT_EQ(LoadPanel(12345, TkTestPanelsFile, CHILDPANEL), TK_ERR_BAD_PANEL);
    // A control id of another panel is no control of this one.
    EXPECT_EQ(SetCtrlVal(p, CHILDPANEL_TEXTInfo, "x"), TK_ERR_BAD_CONTROL);
    // The same call with a control of this panel succeeds, so the refusal just above comes from
    // the control id and not from the value.
    EXPECT_EQ(SetCtrlVal(p, TESTPANEL_TEXTStatus, "x"), 0);
    // Once discarded, the handle is refused by every panel call tried here, DisplayPanel included,
    // with TK_ERR_BAD_PANEL.
    EXPECT_EQ(DiscardPanel(p), 0);
    EXPECT_EQ(DisplayPanel(p), TK_ERR_BAD_PANEL);
    // A control reached a moment ago goes with its panel.
    EXPECT_EQ(SetCtrlVal(p, TESTPANEL_TEXTStatus, "y"), TK_ERR_BAD_PANEL);
}

using ValueTest = PanelTest;

// Setting values from code must reach no callback. Every control kind of the form is set once:
// ring, numeric, toggle, binary switch, slider, radio button, text message and text box. settle()
// lets queued events arrive, and g_events, filled by the recorder callbacks, must still be empty
// afterwards.
TEST_F(ValueTest, SetCtrlValFiresNoCallback) {
    // 30 must be the value of one of RINGChoice's items; 25 is not, as
    // ValuesOfTheWrongKindAreRefused shows.
    EXPECT_EQ(SetCtrlVal(panel, TESTPANEL_RINGChoice, 30), 0);
    EXPECT_EQ(SetCtrlVal(panel, TESTPANEL_NUMValue, 12.5), 0);
    EXPECT_EQ(SetCtrlVal(panel, TESTPANEL_TOGGBTNMode, 1), 0);
    EXPECT_EQ(SetCtrlVal(panel, TESTPANEL_BINSWOnOff, 1), 0);
    EXPECT_EQ(SetCtrlVal(panel, TESTPANEL_SLIDELevel, 40), 0);
    EXPECT_EQ(SetCtrlVal(panel, TESTPANEL_RBTOne, 1), 0);
    EXPECT_EQ(SetCtrlVal(panel, TESTPANEL_TEXTStatus, "running"), 0);
    EXPECT_EQ(SetCtrlVal(panel, TESTPANEL_TBOXLog, "a\nb"), 0);
    settle();
    EXPECT_TRUE(g_events.empty());

    // Values are read back through the typed GetCtrlVal overloads: int for ring, toggle and
    // slider, double for the numeric, std::string for text.
    int i = 0;
    double d = 0;
    std::string s;
    EXPECT_EQ(GetCtrlVal(panel, TESTPANEL_RINGChoice, &i), 0);
    EXPECT_EQ(i, 30);
    EXPECT_EQ(GetCtrlVal(panel, TESTPANEL_NUMValue, &d), 0);
    EXPECT_DOUBLE_EQ(d, 12.5);
    EXPECT_EQ(GetCtrlVal(panel, TESTPANEL_TOGGBTNMode, &i), 0);
    EXPECT_EQ(i, 1);
    EXPECT_EQ(GetCtrlVal(panel, TESTPANEL_SLIDELevel, &i), 0);
    EXPECT_EQ(i, 40);
    EXPECT_EQ(GetCtrlVal(panel, TESTPANEL_TEXTStatus, &s), 0);
    EXPECT_EQ(s, "running");
    // The buffer form copies at most size - 1 characters plus the terminator, so 4 bytes hold
    // "run" out of "running", and the truncation still returns 0 rather than an error.
    char buf[4];
    EXPECT_EQ(GetCtrlVal(panel, TESTPANEL_TEXTStatus, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "run");
}

// A cycle streams values into indicators faster than anybody reads them: the widget shows the
// last value of a display frame, while the toolkit's calls see every value at once.
TEST_F(ValueTest, IndicatorShowsTheLastValueOfAFrame) {
    // The widget shows what is on screen, while GetCtrlVal reads the toolkit's own copy of the
    // value; the test compares the two.
    auto *spin = qobject_cast<QDoubleSpinBox *>(widget(TESTPANEL_NDISPResult));
    ASSERT_NE(spin, nullptr);
    // Three values in a row with no events pumped in between. GetCtrlVal must already return the
    // last one, 3.5, though the widget need not have shown any of them yet.
    for (double v : {1.0, 2.0, 3.5})
        ASSERT_EQ(SetCtrlVal(panel, TESTPANEL_NDISPResult, v), 0);
    double v = 0;
    ASSERT_EQ(GetCtrlVal(panel, TESTPANEL_NDISPResult, &v), 0);
    EXPECT_DOUBLE_EQ(v, 3.5);
    // Only after settle() must the spin box show 7.0, the last value set before the frame.
    ASSERT_EQ(SetCtrlVal(panel, TESTPANEL_NDISPResult, 7.0), 0);
    settle();
    EXPECT_DOUBLE_EQ(spin->value(), 7.0);
    // A bound set after a value limits it as if the value had been shown at once.
    ASSERT_EQ(SetCtrlVal(panel, TESTPANEL_NDISPResult, 50.0), 0);
    // Lowering the maximum to 10 while 50 is still waiting to be shown clamps the stored value at
    // once. GetCtrlVal gives 10.0 before any frame, and the widget shows 10.0 after settle().
    ASSERT_EQ(SetCtrlAttribute(panel, TESTPANEL_NDISPResult, ATTR_MAX_VALUE, 10.0), 0);
    ASSERT_EQ(GetCtrlVal(panel, TESTPANEL_NDISPResult, &v), 0);
    EXPECT_DOUBLE_EQ(v, 10.0);
    settle();
    EXPECT_DOUBLE_EQ(spin->value(), 10.0);
    // Neither the clamp nor the deferred display may report an event.
    EXPECT_TRUE(g_events.empty());
}

// Status texts come with every answer of a cycle: a text message shows the last text of a
// frame, while the toolkit's calls see every text at once, its size included.
TEST_F(ValueTest, ATextMessageShowsTheLastTextOfAFrame) {
    // The text message is shown by a QLabel, read here for what is on screen.
    auto *label = qobject_cast<QLabel *>(widget(TESTPANEL_TEXTStatus));
    ASSERT_NE(label, nullptr);
    for (const char *text : {"one", "two", "a text much longer than the form made room for"})
        ASSERT_EQ(SetCtrlVal(panel, TESTPANEL_TEXTStatus, text), 0);
    // The third text is longer than the form's width for the label, and ATTR_WIDTH must follow it
    // before any frame is drawn, so code that lays out by this width sees the grown size.
    int width = 0;
    ASSERT_EQ(GetCtrlAttribute(panel, TESTPANEL_TEXTStatus, ATTR_WIDTH, &width), 0);
    EXPECT_GT(width, 200); // grown for the last text
    // GetCtrlVal returns "three", the latest text, although the label has not been repainted
    // since.
    ASSERT_EQ(SetCtrlVal(panel, TESTPANEL_TEXTStatus, "three"), 0);
    std::string shown;
    ASSERT_EQ(GetCtrlVal(panel, TESTPANEL_TEXTStatus, &shown), 0);
    EXPECT_EQ(shown, "three");
    // After settle() the QLabel shows "four", the last text set before the frame.
    ASSERT_EQ(SetCtrlVal(panel, TESTPANEL_TEXTStatus, "four"), 0);
    settle();
    EXPECT_EQ(label->text(), "four");
    EXPECT_TRUE(g_events.empty());
}

// New values repaint an indicator's field only, not the box around it (a large box's frame
// costs thread wake-ups to blend), and the window then shows what a whole repaint shows.
TEST_F(ValueTest, AnIndicatorsNewValueRepaintsItsFieldAlone) {
    // A Paint event filter is put on the spin box itself. Each new value must change spin->text()
    // while the spin box receives no Paint event at all, so whatever repaints the value does so
    // without the box around it.
    auto *spin = qobject_cast<QDoubleSpinBox *>(widget(TESTPANEL_NDISPResult));
    ASSERT_NE(spin, nullptr);
    // A maximum of 1e6 lets 33333.75 through unclamped, so spin->text() can be compared exactly
    // with textFromValue(v).
    ASSERT_EQ(SetCtrlAttribute(panel, TESTPANEL_NDISPResult, ATTR_MAX_VALUE, 1e6), 0);
    // The settle before counting lets the repaint caused by the new bound happen outside the
    // count.
    settle(0.1);
    // Counts Paint events and returns false, so each event still reaches the widget and the screen
    // check below sees its result.
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject *, QEvent *e) override {
            if (e->type() == QEvent::Paint) ++paints;
            return false;
        }
    } counter;
    for (double v : {1.25, 222.5, 33333.75}) {
        // The filter is installed per value and removed before the whole-window grab, so only
        // repaints caused by SetCtrlVal are counted.
        spin->installEventFilter(&counter);
        ASSERT_EQ(SetCtrlVal(panel, TESTPANEL_NDISPResult, v), 0);
        settle(0.1);
        spin->removeEventFilter(&counter); // the whole repaint below paints it, of course
        EXPECT_EQ(spin->text(), spin->textFromValue(v));
        // grabWindow reads the pixels on screen, while QWidget::grab renders the whole window
        // afresh. Equality shows that the partial repaint left no stale pixels. Both images are
        // converted to RGB32 so that a difference in image format alone cannot fail the
        // comparison.
        const QImage shown = window->screen()->grabWindow(window->winId()).toImage();
        EXPECT_EQ(shown.convertToFormat(QImage::Format_RGB32),
                  window->grab().toImage().convertToFormat(QImage::Format_RGB32))
            << "value " << v;
    }
    // Zero over all three values: the spin box never received a Paint event.
    EXPECT_EQ(counter.paints, 0);
}

// A status line as wide as its window whose text changes at its end (a spinner) repaints that
// end, and the window then shows what a whole repaint shows, shorter and longer texts alike.
TEST_F(ValueTest, AStatusLinesChangedEndRepaintsAlone) {
    auto *label = qobject_cast<QLabel *>(widget(TESTPANEL_TEXTStatus));
    ASSERT_NE(label, nullptr);
    // The starting text is shown and settled before measuring, so each step below is compared with
    // a text that is already on screen.
    ASSERT_EQ(SetCtrlVal(panel, TESTPANEL_TEXTStatus, "Reqest RS232-data ->"), 0);
    settle(0.1);
    // Unites the regions of every Paint event the label receives while the filter is installed,
    // giving the whole area repainted for one step.
    struct PaintRegion : QObject {
        QRegion painted;
        bool eventFilter(QObject *, QEvent *e) override {
            if (e->type() == QEvent::Paint) painted += static_cast<QPaintEvent *>(e)->region();
            return false;
        }
    } region;
    // The first three steps change only the trailing arrow. The last replaces the whole text, so
    // its painted width is not bounded.
    const struct {
        const char *text;
        bool partly; // only the end changes
    } steps[] = {{"Reqest RS232-data -->", true},
                 {"Reqest RS232-data <-", true},
                 {"Reqest RS232-data ->", true},
                 {"RS232 data-transfer stopped!", false}};
    for (const auto &step : steps) {
        // The region is reset before each step so that it covers only that step's SetCtrlVal.
        region.painted = QRegion();
        label->installEventFilter(&region);
        ASSERT_EQ(SetCtrlVal(panel, TESTPANEL_TEXTStatus, step.text), 0);
        settle(0.1);
        label->removeEventFilter(&region);
        // Every step, the full replacement included, must repaint something.
        EXPECT_FALSE(region.painted.isEmpty()) << step.text;
        if (step.partly) {
            // A change only at the end must repaint less than half the label's width; from "->" to
            // "-->" only the last characters differ.
            EXPECT_LT(region.painted.boundingRect().width(), label->width() / 2) << step.text;
        }
        // The same pixel check as for the indicator: the screen must match a whole repaint of the
        // window.
        const QImage shown = window->screen()->grabWindow(window->winId()).toImage();
        EXPECT_EQ(shown.convertToFormat(QImage::Format_RGB32),
                  window->grab().toImage().convertToFormat(QImage::Format_RGB32))
            << step.text;
    }
}

// Each refusal has its own code. A ring value with no item, a number for a text message and
// reading a text message into an int all give TK_ERR_BAD_VALUE.
TEST_F(ValueTest, ValuesOfTheWrongKindAreRefused) {
    EXPECT_EQ(SetCtrlVal(panel, TESTPANEL_RINGChoice, 25), TK_ERR_BAD_VALUE); // no such item
    EXPECT_EQ(SetCtrlVal(panel, TESTPANEL_TEXTStatus, 3), TK_ERR_BAD_VALUE);
    int i = 0;
    EXPECT_EQ(GetCtrlVal(panel, TESTPANEL_TEXTStatus, &i), TK_ERR_BAD_VALUE);
    // 9999 is neither a control of this panel nor, on the next line, a panel handle.
    EXPECT_EQ(SetCtrlVal(panel, 9999, 1), TK_ERR_BAD_CONTROL);
    EXPECT_EQ(SetCtrlVal(9999, TESTPANEL_BTNGo, 1), TK_ERR_BAD_PANEL);
}

} // namespace

namespace {

using AttributeTest = PanelTest;

// The accessible name comes from the button's text, the ring's label and the text message's text.
// NDISPResult's accessible name is its control name, and NUMValue carries its control name as the
// accessible description. ATTR_CTRL_NAME returns the name as given in the form.
TEST_F(AttributeTest, ControlsCarryAccessibleNamesAndTheirControlNames) {
    EXPECT_EQ(widget(TESTPANEL_BTNGo)->accessibleName(), "GO");
    EXPECT_EQ(widget(TESTPANEL_RINGChoice)->accessibleName(), "Choice"); // its label
    EXPECT_EQ(widget(TESTPANEL_TEXTStatus)->accessibleName(), "ready");
    EXPECT_EQ(widget(TESTPANEL_NDISPResult)->accessibleName(), "NDISPResult");
    EXPECT_EQ(widget(TESTPANEL_NUMValue)->accessibleDescription(), "NUMValue");
    std::string name;
    ASSERT_EQ(GetCtrlAttribute(panel, TESTPANEL_ButtonTeach, ATTR_CTRL_NAME, &name), 0);
    EXPECT_EQ(name, "ButtonTeach");
    SetCtrlVal(panel, TESTPANEL_TEXTStatus, "busy");
    settle(); // a text message shows its text with the next frame
    // Checked after settle(): the accessible name follows the displayed text, not the stored one.
    EXPECT_EQ(widget(TESTPANEL_TEXTStatus)->accessibleName(), "busy");
}

// The caption is a separate widget, found by its object name (the control name plus "_caption"),
// and it sits above its control.
TEST_F(AttributeTest, LabelIsACaptionThatFollowsItsControl) {
    auto *caption = window->findChild<QWidget *>("NUMValue_caption");
    ASSERT_NE(caption, nullptr);
    QWidget *num = widget(TESTPANEL_NUMValue);
    // QRect::bottom() is top() + height() - 1, so this lets the caption's last row reach the
    // control's first row but no further.
    EXPECT_LE(caption->geometry().bottom(), num->geometry().top());
    // Setting ATTR_LABEL_TEXT changes the caption, the value read back and the control's
    // accessible name together.
    ASSERT_EQ(SetCtrlAttribute(panel, TESTPANEL_NUMValue, ATTR_LABEL_TEXT, "Setpoint"), 0);
    std::string text;
    GetCtrlAttribute(panel, TESTPANEL_NUMValue, ATTR_LABEL_TEXT, &text);
    EXPECT_EQ(text, "Setpoint");
    EXPECT_EQ(num->accessibleName(), "Setpoint");
    // Moving the control moves its caption to the same x, 300.
    SetCtrlAttribute(panel, TESTPANEL_NUMValue, ATTR_LEFT, 300);
    EXPECT_EQ(caption->x(), 300);
    // Hiding the control hides its caption with it.
    SetCtrlAttribute(panel, TESTPANEL_NUMValue, ATTR_VISIBLE, 0);
    EXPECT_FALSE(caption->isVisible());
    // On a button the label is its text.
    SetCtrlAttribute(panel, TESTPANEL_BTNGo, ATTR_LABEL_TEXT, "RUN");
    EXPECT_EQ(static_cast<QAbstractButton *>(widget(TESTPANEL_BTNGo))->text(), "RUN");
}

// Each case sets an integer attribute and reads it back through the int overload. The value must
// come back exactly as set, including colours given as 24-bit numbers, geometry and modes.
TEST_F(AttributeTest, ColoursFontsAndModesReadBackAsSet) {
    struct Case {
        int control, attribute, value;
    };
    const Case cases[] = {
        {TESTPANEL_TEXTStatus, ATTR_TEXT_BGCOLOR, 0x0080FF},
        {TESTPANEL_TEXTStatus, ATTR_TEXT_COLOR, 0xFFFFFF},
        {TESTPANEL_TEXTStatus, ATTR_TEXT_POINT_SIZE, 18},
        {TESTPANEL_TEXTStatus, ATTR_TEXT_BOLD, 1},
        {TESTPANEL_BTNGo, ATTR_TEXT_BGCOLOR, 0xA0DC42},
        {TESTPANEL_NUMValue, ATTR_TEXT_BGCOLOR, 0xE0E0E0},
        {TESTPANEL_NUMValue, ATTR_PRECISION, 1},
        {TESTPANEL_NUMValue, ATTR_CTRL_MODE, VAL_INDICATOR},
        {TESTPANEL_DECOGrow, ATTR_FRAME_COLOR, 0x123456},
        {TESTPANEL_BTNGo, ATTR_DIMMED, 1},
        {TESTPANEL_BTNGo, ATTR_TOP, 50},
        {TESTPANEL_BTNGo, ATTR_WIDTH, 120},
    };
    for (const Case &c : cases) {
        // The attribute number is streamed on failure so that the failing row of the table can be
        // found.
        ASSERT_EQ(SetCtrlAttribute(panel, c.control, c.attribute, c.value), 0) << c.attribute;
        int got = -1;
        ASSERT_EQ(GetCtrlAttribute(panel, c.control, c.attribute, &got), 0) << c.attribute;
        EXPECT_EQ(got, c.value) << "attribute " << c.attribute;
    }
    // An attribute that this kind of control has no use for is refused with TK_ERR_BAD_ATTRIBUTE
    // rather than ignored: a precision on a button, a timer interval on a text message.
    EXPECT_EQ(SetCtrlAttribute(panel, TESTPANEL_BTNGo, ATTR_PRECISION, 2), TK_ERR_BAD_ATTRIBUTE);
    EXPECT_EQ(SetCtrlAttribute(panel, TESTPANEL_TEXTStatus, ATTR_INTERVAL, 1.0),
              TK_ERR_BAD_ATTRIBUTE);
}

// The maximum is set first, so 50 is clamped to 10 as it is entered. A minimum of 20, above both
// the value and the maximum, is still accepted and reads back as 20. None of these changes may
// fire a callback.
TEST_F(AttributeTest, NumericRangeClampsWithoutEvents) {
    ASSERT_EQ(SetCtrlAttribute(panel, TESTPANEL_NUMValue, ATTR_MAX_VALUE, 10.0), 0);
    ASSERT_EQ(SetCtrlVal(panel, TESTPANEL_NUMValue, 50.0), 0);
    double v = 0;
    GetCtrlVal(panel, TESTPANEL_NUMValue, &v);
    EXPECT_DOUBLE_EQ(v, 10.0);
    ASSERT_EQ(SetCtrlAttribute(panel, TESTPANEL_NUMValue, ATTR_MIN_VALUE, 20.0), 0);
    GetCtrlAttribute(panel, TESTPANEL_NUMValue, ATTR_MIN_VALUE, &v);
    EXPECT_DOUBLE_EQ(v, 20.0);
    settle();
    EXPECT_TRUE(g_events.empty());
}

// Replacing items sets both their label and their value. Deleting from index 2 with count -1
// removes every item from there on, and index -1 appends AUTO at the end, so three items remain,
// with AUTO at index 2 carrying value 7.
TEST_F(AttributeTest, RingItemsCanBeRelabelledInsertedAndDeleted) {
    ASSERT_EQ(ReplaceListItem(panel, TESTPANEL_RINGChoice, 0, "LOW GAIN", 0), 0);
    ASSERT_EQ(ReplaceListItem(panel, TESTPANEL_RINGChoice, 1, "HIGH GAIN", 1), 0);
    ASSERT_EQ(DeleteListItem(panel, TESTPANEL_RINGChoice, 2, -1), 0);
    ASSERT_EQ(InsertListItem(panel, TESTPANEL_RINGChoice, -1, "AUTO", 7), 0);
    int n = 0, value = 0, index = 0;
    GetNumListItems(panel, TESTPANEL_RINGChoice, &n);
    EXPECT_EQ(n, 3);
    std::string label;
    GetLabelFromIndex(panel, TESTPANEL_RINGChoice, 1, &label);
    EXPECT_EQ(label, "HIGH GAIN");
    // Values and indexes are separate. Setting value 7 selects index 2, setting index 1 gives
    // value 1, and the string overload of GetCtrlVal returns the label of the selected item.
    ASSERT_EQ(SetCtrlVal(panel, TESTPANEL_RINGChoice, 7), 0);
    GetCtrlIndex(panel, TESTPANEL_RINGChoice, &index);
    EXPECT_EQ(index, 2);
    ASSERT_EQ(SetCtrlIndex(panel, TESTPANEL_RINGChoice, 1), 0);
    GetCtrlVal(panel, TESTPANEL_RINGChoice, &value);
    EXPECT_EQ(value, 1);
    GetCtrlVal(panel, TESTPANEL_RINGChoice, &label);
    EXPECT_EQ(label, "HIGH GAIN");
    // Index 5 lies past the last of the three items, so the replacement is refused with
    // TK_ERR_BAD_VALUE.
    EXPECT_EQ(ReplaceListItem(panel, TESTPANEL_RINGChoice, 5, "x", 0), TK_ERR_BAD_VALUE);
    settle();
    EXPECT_TRUE(g_events.empty());
}

TEST_F(AttributeTest, TextBoxLinesAreReplacedAndAppended) {
    ASSERT_EQ(ReplaceTextBoxLine(panel, TESTPANEL_TBOXLog, 2, "third"), 0);
    int n = 0;
    GetNumTextBoxLines(panel, TESTPANEL_TBOXLog, &n);
    EXPECT_EQ(n, 3);
    ReplaceTextBoxLine(panel, TESTPANEL_TBOXLog, 0, "first");
    // Index -1 appends after the last line.
    InsertTextBoxLine(panel, TESTPANEL_TBOXLog, -1, "fourth");
    std::string all;
    GetCtrlVal(panel, TESTPANEL_TBOXLog, &all);
    EXPECT_EQ(all, "first\n\nthird\nfourth");
    // Resetting to an empty string leaves zero lines, not one empty line.
    ResetTextBox(panel, TESTPANEL_TBOXLog, "");
    GetNumTextBoxLines(panel, TESTPANEL_TBOXLog, &n);
    EXPECT_EQ(n, 0);
    settle();
    EXPECT_TRUE(g_events.empty());
}

TEST_F(AttributeTest, NewTextMessageAppearsWhereAsked) {
    // NewCtrl takes top before left: 26 and 200 come back as top and left from
    // GetCtrlBoundingRect.
    const int id = NewCtrl(panel, CTRL_TEXT_MSG, "", 26, 200);
    ASSERT_GT(id, 0);
    ASSERT_EQ(SetCtrlVal(panel, id, "Version 3.18"), 0);
    SetCtrlAttribute(panel, id, ATTR_TEXT_POINT_SIZE, 11);
    int top = 0, left = 0, height = 0, width = 0;
    ASSERT_EQ(GetCtrlBoundingRect(panel, id, &top, &left, &height, &width), 0);
    EXPECT_EQ(top, 26);
    EXPECT_EQ(left, 200);
    // The width must fit the text in the font set just before, 11 points, which makes the control
    // grow from its empty start.
    EXPECT_GE(width, QFontMetrics(widget(id)->font()).horizontalAdvance("Version 3.18"));
    EXPECT_TRUE(widget(id)->isVisible());
    // A second new control gets an id of its own.
    EXPECT_NE(NewCtrl(panel, CTRL_TEXT_MSG, "", 0, 0), id);
}

TEST_F(AttributeTest, MissingPictureLeavesItEmpty) {
    // A missing image file gives TK_ERR_FILE and leaves the label without a pixmap.
    EXPECT_EQ(DisplayImageFile(panel, TESTPANEL_TEXTStatus, "no-such-image.bmp"), TK_ERR_FILE);
    EXPECT_TRUE(static_cast<QLabel *>(widget(TESTPANEL_TEXTStatus))->pixmap().isNull());
}

using ChildPanelTest = PanelTest;

TEST_F(ChildPanelTest, ChildIsHiddenUntilDisplayedAndPlacedInItsParent) {
    const int child = LoadPanel(panel, TkTestPanelsFile, CHILDPANEL);
    ASSERT_GT(child, 0);
    // The child panel's own widget is reached through a control's parent. It must sit inside the
    // main window and stay hidden until DisplayPanel.
    QWidget *cw = tkControlWidget(child, CHILDPANEL_TEXTInfo)->parentWidget();
    EXPECT_EQ(cw->parentWidget(), window);
    EXPECT_FALSE(cw->isVisible());
    // SetPanelPos takes top before left, so (30, 40) puts the child at x 40, y 30.
    ASSERT_EQ(SetPanelPos(child, 30, 40), 0);
    ASSERT_EQ(DisplayPanel(child), 0);
    EXPECT_TRUE(cw->isVisible());
    EXPECT_EQ(cw->pos(), QPoint(40, 30));
    int v = 0;
    GetPanelAttribute(child, ATTR_PANEL_VISIBLE, &v);
    EXPECT_EQ(v, 1);
    // Its controls belong to it: a click reports the child's handle and its own position.
    QTest::mouseClick(tkControlWidget(child, CHILDPANEL_BTNGo), Qt::LeftButton, {}, QPoint(1, 2));
    const auto clicks = eventsOf(CHILDPANEL_BTNGo, EVENT_LEFT_CLICK);
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].panel, child);
    EXPECT_EQ(clicks[0].data1, 40 + 2);
    // A help note made visible is not hidden behind the shown child panel.
    SetCtrlAttribute(panel, TESTPANEL_TEXTStatus, ATTR_VISIBLE, 0);
    SetCtrlAttribute(panel, TESTPANEL_TEXTStatus, ATTR_LEFT, 45);
    SetCtrlAttribute(panel, TESTPANEL_TEXTStatus, ATTR_TOP, 35);
    SetCtrlAttribute(panel, TESTPANEL_TEXTStatus, ATTR_VISIBLE, 1);
    EXPECT_EQ(window->childAt(50, 40), widget(TESTPANEL_TEXTStatus));
    // Hiding the child hides its widget again.
    ASSERT_EQ(HidePanel(child), 0);
    EXPECT_FALSE(cw->isVisible());
    // Discarding the parent discards the child too.
    DiscardPanel(panel);
    // The child's handle is no longer valid once its parent is gone.
    EXPECT_EQ(DisplayPanel(child), TK_ERR_BAD_PANEL);
    panel = LoadPanel(0, TkTestPanelsFile, TESTPANEL); // for TearDown
}

TEST_F(ChildPanelTest, AnchoredWidgetsFollowThePanelSize) {
    // The child is placed at left 250 so that its x can be followed. g_events is cleared so only
    // events caused by the resizes are examined.
    const int child = LoadPanel(panel, TkTestPanelsFile, CHILDPANEL);
    SetPanelPos(child, 200, 250);
    DisplayPanel(child);
    QWidget *cw = tkControlWidget(child, CHILDPANEL_TEXTInfo)->parentWidget();
    const QRect deco = widget(TESTPANEL_DECOGrow)->geometry();
    g_events.clear();
    // Wider only: the form keeps its scale and the anchors share the room.
    ASSERT_EQ(SetPanelSize(panel, 360, 480 + 100), 0);
    settle();
    // With growX 1.0, DECOGrow takes all 100 extra pixels; with moveX 1.0, the child moves right
    // by all 100.
    EXPECT_EQ(widget(TESTPANEL_DECOGrow)->width(), deco.width() + 100); // growX 1.0
    EXPECT_EQ(widget(TESTPANEL_DECOGrow)->height(), deco.height());
    EXPECT_EQ(cw->x(), 250 + 100); // moveX 1.0
    // The resize reaches the panel callback as EVENT_PANEL_SIZE, which is recorded under control
    // 0.
    EXPECT_FALSE(eventsOf(0, EVENT_PANEL_SIZE).empty());
    // The height grows by 40 while the width returns to 480. With growY 0.5, DECOGrow becomes 20
    // taller.
    ASSERT_EQ(SetPanelSize(panel, 360 + 40, 480), 0);
    settle();
    EXPECT_EQ(widget(TESTPANEL_DECOGrow)->height(), deco.height() + 20); // growY 0.5
    // Back to the form's size: everything where it was.
    SetPanelSize(panel, 360, 480);
    // Checked without settle(): back at the form's size, the geometry must equal the starting
    // geometry exactly, with no rounding left over from the earlier resizes.
    EXPECT_EQ(widget(TESTPANEL_DECOGrow)->geometry(), deco);
    EXPECT_EQ(cw->x(), 250);
}

TEST_F(ChildPanelTest, MaximisedStateAndRestoringSize) {
    // A maximised panel reads back as VAL_MAXIMIZE.
    ASSERT_EQ(SetPanelAttribute(panel, ATTR_WINDOW_ZOOM, VAL_MAXIMIZE), 0);
    int zoom = -1;
    GetPanelAttribute(panel, ATTR_WINDOW_ZOOM, &zoom);
    EXPECT_EQ(zoom, VAL_MAXIMIZE);
    // The right-double-click restore of the main panel: a size and a centred position.
    ASSERT_EQ(SetPanelSize(panel, 534, 777), 0);
    ASSERT_EQ(SetPanelPos(panel, VAL_AUTO_CENTER, VAL_AUTO_CENTER), 0);
    settle();
    GetPanelAttribute(panel, ATTR_WINDOW_ZOOM, &zoom);
    EXPECT_EQ(zoom, VAL_NO_ZOOM);
    int w = 0, h = 0;
    GetPanelAttribute(panel, ATTR_PANEL_WIDTH, &w);
    GetPanelAttribute(panel, ATTR_PANEL_HEIGHT, &h);
    EXPECT_EQ(w, 777);
    EXPECT_EQ(h, 534);
    // The title must read back exactly as set.
    SetPanelAttribute(panel, ATTR_PANEL_TITLE, "K-VEX-HX-MS-Scope");
    std::string title;
    GetPanelAttribute(panel, ATTR_PANEL_TITLE, &title);
    EXPECT_EQ(title, "K-VEX-HX-MS-Scope");
}

} // namespace

// The precision formats the shown text only: a value read back is the value that was set, so
// a display with fewer decimals never rounds what goes back to the sensor.
TEST_F(AttributeTest, PrecisionFormatsTheTextButKeepsTheValue) {
    int precision = 0;
    // NUMValue's precision of 3 comes from the form.
    ASSERT_EQ(GetCtrlAttribute(panel, TESTPANEL_NUMValue, ATTR_PRECISION, &precision), 0);
    EXPECT_EQ(precision, 3); // from the form
    SetCtrlAttribute(panel, TESTPANEL_NUMValue, ATTR_PRECISION, 2);
    // Shown with two decimals, 12.345 appears as "12.35", but GetCtrlVal still returns 12.345.
    SetCtrlVal(panel, TESTPANEL_NUMValue, 12.345);
    double value = 0;
    GetCtrlVal(panel, TESTPANEL_NUMValue, &value);
    EXPECT_DOUBLE_EQ(value, 12.345);
    // qobject_cast to QAbstractSpinBox covers the numeric control whichever spin box class shows
    // it.
    auto *spin = qobject_cast<QAbstractSpinBox *>(widget(TESTPANEL_NUMValue));
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->text(), QStringLiteral("12.35"));
    SetCtrlAttribute(panel, TESTPANEL_NUMValue, ATTR_PRECISION, 1);
    // A change of precision alone rewrites the shown text at once, without a new value, and leaves
    // the stored value as it was.
    EXPECT_EQ(spin->text(), QStringLiteral("12.3"));
    GetCtrlVal(panel, TESTPANEL_NUMValue, &value);
    EXPECT_DOUBLE_EQ(value, 12.345);
}
