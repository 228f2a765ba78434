// Loading panels from the generated resource, and control values.
#include "fixture.h"

namespace {

TEST(Resource, LoadPanelGivesAHandleOtherThanTheResourceId) {
    const int p = LoadPanel(0, TkTestPanelsFile, TESTPANEL);
    ASSERT_GT(p, 0);
    EXPECT_NE(p, TESTPANEL);
    EXPECT_EQ(LoadPanel(0, "no-such-file.uir", TESTPANEL), TK_ERR_RESOURCE);
    EXPECT_EQ(LoadPanel(0, TkTestPanelsFile, 99), TK_ERR_RESOURCE);
    EXPECT_EQ(LoadPanel(12345, TkTestPanelsFile, CHILDPANEL), TK_ERR_BAD_PANEL);
    // A control id of another panel is no control of this one.
    EXPECT_EQ(SetCtrlVal(p, CHILDPANEL_TEXTInfo, "x"), TK_ERR_BAD_CONTROL);
    EXPECT_EQ(DiscardPanel(p), 0);
    EXPECT_EQ(DisplayPanel(p), TK_ERR_BAD_PANEL);
}

using ValueTest = PanelTest;

TEST_F(ValueTest, SetCtrlValFiresNoCallback) {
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
    char buf[4];
    EXPECT_EQ(GetCtrlVal(panel, TESTPANEL_TEXTStatus, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "run");
}

TEST_F(ValueTest, ValuesOfTheWrongKindAreRefused) {
    EXPECT_EQ(SetCtrlVal(panel, TESTPANEL_RINGChoice, 25), TK_ERR_BAD_VALUE); // no such item
    EXPECT_EQ(SetCtrlVal(panel, TESTPANEL_TEXTStatus, 3), TK_ERR_BAD_VALUE);
    int i = 0;
    EXPECT_EQ(GetCtrlVal(panel, TESTPANEL_TEXTStatus, &i), TK_ERR_BAD_VALUE);
    EXPECT_EQ(SetCtrlVal(panel, 9999, 1), TK_ERR_BAD_CONTROL);
    EXPECT_EQ(SetCtrlVal(9999, TESTPANEL_BTNGo, 1), TK_ERR_BAD_PANEL);
}

} // namespace
