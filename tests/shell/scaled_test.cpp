// Assistive technology on a scaled screen: every control of both front ends is reported where
// the eye sees it, in the screen's pixels, and a hit test at a reported centre finds the control
// a click there reaches.
#include "shellfixture.h"

#include "core.h"
#include "internal.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>

#include <set>
#include <sstream>

namespace {

using namespace shelltest;

// Every object the tree of assistive technology reaches from the window's interface.
void collect(QAccessibleInterface *iface, std::set<QObject *> &seen,
             std::vector<QAccessibleInterface *> &all) {
    if (!iface || !iface->isValid()) return;
    all.push_back(iface);
    if (QObject *o = iface->object()) seen.insert(o);
    for (int i = 0; i < iface->childCount(); ++i)
        collect(iface->child(i), seen, all);
}

// What a pointer tool finds at a point: the deepest child, asking from the window down.
QAccessibleInterface *hitAt(QAccessibleInterface *root, QPoint device) {
    QAccessibleInterface *at = root;
    while (QAccessibleInterface *child = at->childAt(device.x(), device.y()))
        at = child;
    return at;
}

std::string describe(QObject *o) {
    if (!o) return "(none)";
    return std::string(o->metaObject()->className()) + " " + o->objectName().toStdString();
}

class ScaledScreenTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        startSimulator();
        start();
    }

    // Checks every shown widget of the window; returns what is wrong, one line per widget.
    std::string misreported(QWidget *window) {
        const qreal factor = window->windowHandle()->devicePixelRatio();
        QAccessibleInterface *root = QAccessible::queryAccessibleInterface(window);
        std::set<QObject *> inTree;
        std::vector<QAccessibleInterface *> all;
        collect(root, inTree, all);
        std::ostringstream out;
        for (QAccessibleInterface *iface : all) {
            QObject *o = iface->object();
            if (!o || !o->isWidgetType()) continue;
            auto *w = static_cast<QWidget *>(o);
            if (!w->isVisible() || w->width() < 2 || w->height() < 2) continue;
            const QRect r = iface->rect();
            const QPoint topLeft = w->mapToGlobal(QPoint(0, 0));
            if (std::abs(r.x() - topLeft.x() * factor) > 1 ||
                std::abs(r.y() - topLeft.y() * factor) > 1 ||
                std::abs(r.width() - w->width() * factor) > 1 ||
                std::abs(r.height() - w->height() * factor) > 1) {
                out << describe(w) << " reported at " << r.x() << "," << r.y() << " " << r.width()
                    << "x" << r.height() << "\n";
                continue;
            }
            // What the eye (and a click) finds at the reported centre, as assistive technology
            // knows it: the widget there or the nearest holder it reports.
            const QPoint logical = (QPointF(r.center()) / factor).toPoint();
            const QPoint local = window->mapFromGlobal(logical);
            QWidget *under = window->childAt(local);
            if (!under && window->rect().contains(local)) under = window;
            while (under && !inTree.count(under))
                under = under->parentWidget();
            // A click on the very edge of a widget rounds to either side; only whole pixels count.
            if (under && !QAccessible::queryAccessibleInterface(under)->rect().contains(r.center()))
                continue;
            QObject *hit = hitAt(root, r.center())->object();
            if (hit != under)
                out << describe(w) << ": hit test finds " << describe(hit) << ", a click "
                    << describe(under) << "\n";
        }
        return out.str();
    }
};

TEST_F(ScaledScreenTest, BothFrontEndsAreReportedWhereTheEyeSeesThem) {
    QWidget *window = tk::findPanel(MainPanel)->widget->window();
    ASSERT_DOUBLE_EQ(window->windowHandle()->devicePixelRatio(), 1.5);
    QAccessibleInterface *root = QAccessible::queryAccessibleInterface(window);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->role(), QAccessible::Window);
    EXPECT_EQ(misreported(window), "");

    // RUN, named and pressed as the eye and the mouse find it.
    QWidget *run = tkControlWidget(MainPanel, PANEL_BTNRun);
    QAccessibleInterface *runIface = QAccessible::queryAccessibleInterface(run);
    EXPECT_EQ(hitAt(root, runIface->rect().center())->object(), run);
    EXPECT_EQ(runIface->role(), QAccessible::Button);
    EXPECT_EQ(runIface->text(QAccessible::Name).toStdString(), "RUN");
    ASSERT_NE(runIface->actionInterface(), nullptr);
    EXPECT_TRUE(runIface->actionInterface()->actionNames().contains(
        QAccessibleActionInterface::pressAction()));

    SetCtrlVal(MainPanel, PANEL_TOGGBTNtouchpanel, 1);
    CallCtrlCallback(MainPanel, PANEL_TOGGBTNtouchpanel, EVENT_VAL_CHANGED, 0, 0);
    Pump(0.05);
    ASSERT_EQ(PanelInt(TsdPanel, ATTR_PANEL_VISIBLE), 1);
    EXPECT_EQ(misreported(tk::findPanel(TsdPanel)->widget->window()), "");
}

// A question the program asks: announced with its title and text, and its answers where the
// eye sees them.
TEST_F(ScaledScreenTest, QuestionAndItsAnswersAreReportedWhereTheEyeSeesThem) {
    std::string wrong = "not asked";
    QTimer::singleShot(50, [this, &wrong] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) return;
        QAccessibleInterface *question = QAccessible::queryAccessibleInterface(box);
        wrong = question->role() == QAccessible::AlertMessage &&
                        question->text(QAccessible::Name) == QLatin1String("ATTENTION !") &&
                        question->text(QAccessible::Value) == QLatin1String("Overwrite ?")
                    ? misreported(box)
                    : "announced as something else";
        box->button(QMessageBox::No)->click();
    });
    EXPECT_EQ(ConfirmPopup("ATTENTION !", "Overwrite ?"), 0);
    EXPECT_EQ(wrong, "");
}

} // namespace
