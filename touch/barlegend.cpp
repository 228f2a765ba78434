// A tap on a bar graph of the touch-screen panel says what its colours mean, on the status line.
#include "bargraph.h"
#include "com232.h"
#include "toolkit.h"

int CC_TSDBarLegend(int, int, int event, void *, int, int) {
    if (event == EVENT_LEFT_CLICK) ShowStatus(STATUS_TSD, BarLegendLine);
    return 0;
}
