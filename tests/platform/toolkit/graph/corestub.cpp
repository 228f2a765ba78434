// Stand-in for the toolkit core's control lookup, used only while the core is not built.
#include "../../../../platform/toolkit/internal.h"

QWidget *tkControlWidget(int, int) {
    return nullptr;
}
