// The panels of both front ends at the window sizes an operator meets: the smallest the
// window allows, its resource size, the usual screens, and after shrinking and growing again.
// At every size no two controls of a panel overlap, none leaves its panel, no child panel
// leaves its parent; on the touch-screen front end every tappable control is at least
// 44 × 44 pixels.
#include "shellfixture.h"

#include "connect.h"

#include "core.h"
#include "internal.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QLabel>

#include <map>
#include <set>
#include <sstream>
#include <vector>

namespace {

using namespace shelltest;

struct Box {
    std::string name;
    QRect rect;
    bool button = false; // a command or toggle button: never drawn over another one
};

// What the operator sees of a panel: its shown controls (decorations lie under the others by
// design and timers are never seen), their captions and step buttons, and its shown child
// panels.
std::vector<Box> ShownBoxes(tk::Panel &p) {
    std::vector<Box> boxes;
    for (auto &entry : p.controls) {
        tk::Control &c = entry.second;
        QWidget *w = c.widget;
        if (!w || w->isHidden() || w->parentWidget() != p.widget) continue;
        if (c.kind == tk::Kind::Decoration || c.kind == tk::Kind::Timer) continue;
        const bool button = c.kind == tk::Kind::Command || c.kind == tk::Kind::Toggle;
        boxes.push_back({c.name, w->geometry(), button});
        if (c.caption && !c.caption->isHidden() && !c.caption->text().isEmpty())
            boxes.push_back({c.name + " caption", c.caption->geometry()});
    }
    // The forms' own texts that are no controls: headings, the tolerance words, legends.
    std::set<QWidget *> controls;
    for (auto &entry : p.controls)
        controls.insert(entry.second.widget);
    for (QLabel *label : p.widget->findChildren<QLabel *>(Qt::FindDirectChildrenOnly))
        if (!label->isHidden() && !label->text().isEmpty() &&
            !label->property("tk_caption").toBool() && !controls.count(label))
            boxes.push_back({label->objectName().toStdString(), label->geometry()});
    return boxes;
}

// Pairs that overlap in the forms themselves, on purpose: a marker drawn over its button, a
// caption that is the heading of a group. Kept as the forms have them, found at the resource
// size; at any other size no pair may overlap that does not overlap there.
std::string Overlaps(tk::Panel &p, const std::set<std::string> &allowed) {
    std::ostringstream out;
    const std::vector<Box> boxes = ShownBoxes(p);
    for (std::size_t i = 0; i < boxes.size(); ++i)
        for (std::size_t j = i + 1; j < boxes.size(); ++j) {
            const std::string pair = boxes[i].name + " / " + boxes[j].name;
            if (boxes[i].rect.intersects(boxes[j].rect) && !allowed.count(pair))
                out << pair << "; ";
        }
    return out.str();
}

std::string Outside(tk::Panel &p) {
    std::ostringstream out;
    const QRect inside = p.widget->rect();
    for (const Box &b : ShownBoxes(p))
        if (!inside.contains(b.rect)) out << b.name << "; ";
    for (int handle : tk::panelHandles()) {
        tk::Panel *child = tk::findPanel(handle);
        if (child && child->parentHandle == p.handle &&
            !inside.contains(child->widget->geometry()))
            out << child->resource->name << "; ";
    }
    return out.str();
}

// Two buttons on top of each other are never meant, not even in a form: one would hide the
// other from the mouse.
std::string ButtonsOverButtons(tk::Panel &p) {
    std::ostringstream out;
    const std::vector<Box> boxes = ShownBoxes(p);
    for (std::size_t i = 0; i < boxes.size(); ++i)
        for (std::size_t j = i + 1; j < boxes.size(); ++j)
            if (boxes[i].button && boxes[j].button && boxes[i].rect.intersects(boxes[j].rect))
                out << boxes[i].name << " / " << boxes[j].name << "; ";
    return out.str();
}

std::set<std::string> OverlapsNow(tk::Panel &p) {
    std::set<std::string> pairs;
    const std::vector<Box> boxes = ShownBoxes(p);
    for (std::size_t i = 0; i < boxes.size(); ++i)
        for (std::size_t j = i + 1; j < boxes.size(); ++j)
            if (boxes[i].rect.intersects(boxes[j].rect))
                pairs.insert(boxes[i].name + " / " + boxes[j].name);
    return pairs;
}

bool Tappable(const tk::Control &c) {
    if (c.indicator || !c.widget || c.widget->isHidden()) return false;
    switch (c.kind) {
    case tk::Kind::Command:
    case tk::Kind::Toggle:
    case tk::Kind::Radio:
    case tk::Kind::Switch:
    case tk::Kind::Ring:
    case tk::Kind::Numeric:
    case tk::Kind::Slider:
        return true;
    default: // a decoration or text with a callback is tapped too, unless the mouse passes it
        return c.callback && !c.widget->testAttribute(Qt::WA_TransparentForMouseEvents);
    }
}

// Tappable controls under 44 × 44, the step buttons of numbers included, and numbers that
// still show their small arrows.
std::string SmallTargets(tk::Panel &p) {
    std::ostringstream out;
    const int least = static_cast<int>(44 * p.scale);
    auto check = [&](const std::string &name, QWidget *w) {
        if (w && !w->isHidden() && (w->width() < least || w->height() < least))
            out << name << " " << w->width() << "x" << w->height() << "; ";
    };
    for (auto &entry : p.controls) {
        const tk::Control &c = entry.second;
        if (!Tappable(c)) continue;
        check(c.name, c.widget);
        if (auto *spin = qobject_cast<QAbstractSpinBox *>(c.widget.data())) {
            if (spin->buttonSymbols() != QAbstractSpinBox::NoButtons)
                out << c.name << " arrows; ";
            check(c.name + " -", c.stepDown);
            check(c.name + " +", c.stepUp);
        }
    }
    return out.str();
}

struct Size {
    int width, height;
};

class LayoutTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        startSimulator();
        start();
        // A long device name in both CONNECT popups: it is cut at the popup's edge.
        SetComPortDevice(7, home + "/usb-serial-adapter-with-a-rather-long-name-0123456789");
        ShowComPortDevice(7);
    }
    void TearDown() override {
        SetComPortDevice(7, "");
        ShellTest::TearDown();
    }

    static tk::Panel &P(int handle) { return *tk::findPanel(handle); }

    // Every panel of a front end with the overlaps its form has at the resource size.
    std::map<int, std::set<std::string>> formOverlaps(const std::vector<int> &panels) {
        std::map<int, std::set<std::string>> allowed;
        for (int handle : panels) {
            EXPECT_EQ(ButtonsOverButtons(P(handle)), "") << P(handle).resource->name;
            allowed[handle] = OverlapsNow(P(handle));
        }
        return allowed;
    }

    void resizeTo(Size s) {
        SetPanelSize(MainPanel, s.height, s.width);
        Pump(0.02);
    }

    void expectSound(const std::vector<int> &panels,
                     const std::map<int, std::set<std::string>> &allowed, const char *when) {
        for (int handle : panels) {
            tk::Panel &p = P(handle);
            SCOPED_TRACE(std::string(p.resource->name) + " " + when);
            EXPECT_EQ(Overlaps(p, allowed.at(handle)), "");
            EXPECT_EQ(Outside(p), "");
        }
    }

    // Geometry of every widget on the panels, to compare before and after a detour.
    using Geometries = std::map<std::string, QRect>;
    Geometries geometries(const std::vector<int> &panels) {
        Geometries all;
        for (int handle : panels)
            for (QWidget *w :
                 P(handle).widget->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
                all[std::string(P(handle).resource->name) + ":" + w->objectName().toStdString() +
                    ":" + std::to_string(reinterpret_cast<std::uintptr_t>(w))] = w->geometry();
        return all;
    }
};

std::string Moved(const std::map<std::string, QRect> &before,
                  const std::map<std::string, QRect> &after) {
    std::ostringstream out;
    for (const auto &[name, rect] : before) {
        auto it = after.find(name);
        if (it == after.end() || it->second != rect)
            out << name << " " << rect.x() << "," << rect.y() << " " << rect.width() << "x"
                << rect.height() << " -> "
                << (it == after.end() ? std::string("gone")
                                      : std::to_string(it->second.x()) + "," +
                                            std::to_string(it->second.y()) + " " +
                                            std::to_string(it->second.width()) + "x" +
                                            std::to_string(it->second.height()))
                << "; ";
    }
    return out.str();
}

const std::vector<Size> kSizes = {{777, 534},  {1024, 768}, {1280, 800}, {1920, 1080},
                                  {800, 534},  {777, 900},  {300, 200},  {600, 420}};

std::vector<int> MainPanels() {
    return {MainPanel, Para0Panel, Para1Panel, Para2Panel, CalibPanel, RecorderPanel,
            ConnectPanel};
}
std::vector<int> TouchPanels() {
    return {TsdPanel,      TsdNumPanel,      TsdGraphPanel, TsdValuePanel,
            TsdVideoPanel, TsdRecorderPanel, TsdPara0Panel, TsdPara1Panel,
            TsdPara2Panel, OffsetPanel,      TsdConnectPanel};
}

TEST_F(LayoutTest, MainPanelNeverOverlapsOrCutsAControlFromItsMinimumUp) {
    const auto allowed = formOverlaps(MainPanels());
    // The bars' colour legend shares the row of their captions without touching them.
    for (const std::string &pair : allowed.at(MainPanel))
        EXPECT_EQ(pair.find("legend_Bars"), std::string::npos) << pair;
    QWidget *window = P(MainPanel).widget;
    EXPECT_EQ(window->minimumSize(), QSize(777, 534)); // the resource size is the least
    const auto before = geometries(MainPanels());
    for (Size s : kSizes) {
        resizeTo(s);
        EXPECT_GE(window->width(), 777);
        EXPECT_GE(window->height(), 534);
        const std::string when = std::to_string(s.width) + "x" + std::to_string(s.height);
        expectSound(MainPanels(), allowed, when.c_str());
    }
    // Back at the resource size after shrinking: everything where it was at the start.
    resizeTo({300, 200});
    resizeTo({777, 534});
    EXPECT_EQ(Moved(before, geometries(MainPanels())), "");
}

TEST_F(LayoutTest, MaximisedTheReadoutAndStatusLineGrowWithTheWindow) {
    int valueH = 0, fontPt = 0;
    QWidget *value = tkControlWidget(MainPanel, PANEL_NDISPmmValue);
    QWidget *status = tkControlWidget(MainPanel, PANEL_TEXTStatus);
    ASSERT_TRUE(value && status);
    valueH = value->height();
    EXPECT_LT(status->width(), 800);
    fontPt = value->font().pointSize();
    resizeTo({1920, 1080});
    EXPECT_GE(value->height(), valueH * 19 / 10);
    EXPECT_GE(value->font().pointSize(), fontPt * 19 / 10);
    EXPECT_GE(status->width(), 1800);
    // The program still speaks in the form's coordinates.
    int top = 0, left = 0, height = 0, width = 0;
    GetCtrlBoundingRect(MainPanel, PANEL_NDISPmmValue, &top, &left, &height, &width);
    EXPECT_NEAR(height, valueH, 1);
    EXPECT_EQ(CtrlInt(MainPanel, PANEL_NDISPmmValue, ATTR_TEXT_POINT_SIZE), fontPt);
}

TEST_F(LayoutTest, TouchViewsFillTheScreenWithoutOverlapsAndWithFingerSizedTargets) {
    SetCtrlVal(MainPanel, PANEL_TOGGBTNtouchpanel, 1);
    CallCtrlCallback(MainPanel, PANEL_TOGGBTNtouchpanel, EVENT_VAL_CHANGED, 0, 0);
    Pump(0.05);
    ASSERT_EQ(PanelInt(TsdPanel, ATTR_PANEL_VISIBLE), 1);
    resizeTo({777, 534});
    const auto allowed = formOverlaps(TouchPanels());
    const auto before = geometries(TouchPanels());
    for (Size s : kSizes) {
        resizeTo(s);
        const std::string when = std::to_string(s.width) + "x" + std::to_string(s.height);
        expectSound(TouchPanels(), allowed, when.c_str());
        for (int handle : TouchPanels()) {
            SCOPED_TRACE(std::string(P(handle).resource->name) + " " + when);
            EXPECT_EQ(SmallTargets(P(handle)), "");
        }
    }
    // The views fill the touch-screen panel as it fills the window: at 1920 × 1080 the
    // numeric view is scaled, not left small in the middle.
    resizeTo({1920, 1080});
    EXPECT_GE(P(TsdNumPanel).widget->height(), 387 * 19 / 10);
    EXPECT_GE(P(TsdPanel).widget->width(), 1900);
    resizeTo({300, 200});
    resizeTo({777, 534});
    EXPECT_EQ(Moved(before, geometries(TouchPanels())), "");
}

} // namespace
