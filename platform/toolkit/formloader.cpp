// Loading a form from the embedded resources. The form classes of our own widgets (graphs,
// strip charts, timers, switches) are made here, so that Designer forms only need their
// class names.
#include "formloader.h"
#include "widgets.h"

#include "core.h"
#include "internal.h"

#include <QFile>
#include <QFrame>
#include <QUiLoader>

namespace {

class TkFormLoader : public QUiLoader {
  public:
    QWidget *createWidget(const QString &className, QWidget *parent, const QString &name) override {
        QWidget *w = nullptr;
        if (className == QLatin1String("TkGraph") || className == QLatin1String("TkStripChart")) {
            w = tkCreatePlotWidget(className.toStdString(), parent);
            if (!w) { // graph widgets not built in: keep the place visible
                auto *frame = new QFrame(parent);
                frame->setFrameShape(QFrame::Box);
                w = frame;
            }
        } else {
            w = tk::createCustomWidget(className, parent);
        }
        if (!w) return QUiLoader::createWidget(className, parent, name);
        w->setObjectName(name);
        w->setProperty("tk_class", className);
        return w;
    }
};

} // namespace

namespace tk {

QWidget *loadForm(const QString &uiPath, QWidget *parent) {
    QFile file(uiPath);
    if (!file.open(QIODevice::ReadOnly)) return nullptr;
    static TkFormLoader *loader = new TkFormLoader; // plugin scan once, not per panel
    QWidget *form = loader->load(&file, parent);
    if (form) {
        // The forms give numeric displays their shown precision as "decimals".
        for (TkDoubleSpinBox *spin : form->findChildren<TkDoubleSpinBox *>())
            spin->adoptFormDecimals();
    }
    return form;
}

} // namespace tk
