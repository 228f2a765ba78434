// The measurement display of both front ends: the measurement record with its limits and
// tolerance state, the bar graphs with the tolerance window, and the history charts.
#pragma once

#include "bargraph.h"
#include "historychart.h"
#include "measurement.h"
#include "tolwindow.h"
